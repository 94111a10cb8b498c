/*
 * Paints one frame of the combat view. renderCombat sets the page scale and then either hands over
 * to the drone replay or calls draw, shifted by the impact shake if there is one, and lays the
 * destruction overlay on top. draw walks the LAYERS table, whose order alone decides what covers
 * what. The small functions before the table wrap painters with other parameters so that each row
 * has the same signature.
 */
#include "render/frame.h"

#include <cmath>

#include "base/host.h"
#include "base/math.h"
#include "combat/destruction.h"
#include "game/game.h"
#include "render/damage.h"
#include "render/destruction_drawing.h"
#include "render/devices.h"
#include "render/effects.h"
#include "render/ground_drawing.h"
#include "render/hazard_drawing.h"
#include "render/hud.h"
#include "render/lines.h"
#include "render/objects.h"
#include "render/overlays.h"
#include "render/radar.h"
#include "render/scanner.h"
#include "render/screen.h"
#include "render/shots.h"
#include "render/sky.h"
#include "render/special_drawing.h"
#include "render/terrain_grid.h"
#include "render/weather_fx.h"
#include "world/view.h"
#include "world/worlds.h"

namespace game {

namespace {

constexpr double GROUND_REACH = 155;
// Landmarks stay in view beyond the reach of craters and features. Both limits are measured to the
// centre, so a large object goes as soon as its centre is past the limit.
constexpr double LANDMARK_REACH = 220;
constexpr double GRID_STEP = 10;
constexpr double GRID_EXTENT = 110;

double distanceToPlayer(const Game& g, double x, double z) {
  return math::hypot(x - g.sector.p.x, z - g.sector.p.z);
}

// The sky and the ground below the horizon.
void drawBackdrop(Game& g) {
  DrawList& d = g.frame.combat;
  const double horizon = g.page.H * HORIZON_ROW;
  // The sky covers the whole screen first, and the ground is then painted over the part below the
  // horizon.
  fillScreen(g, skyInk(g));
  d.fillStyle(groundInk(g));
  d.fillRect(0, horizon, g.page.W, g.page.H - horizon);
}

void drawHorizon(Game& g) {
  const double horizon = g.page.H * HORIZON_ROW;
  screenPolyline(g.frame.combat, {{0, horizon}, {g.page.W, horizon}}, hex(0x227139));
}

void drawSkyWeather(Game& g) {
  planetSkyFX(g.frame.combat, g.sector.terrain.world, g.page.W, g.page.H, g.page.H * HORIZON_ROW,
              viewOf(g).heading, g.run.clock);
}

void drawGroundWeather(Game& g) {
  // The weather painter works in world coordinates and hands its segments back here, where line3
  // puts them into the view. The lambda holds g by reference and lives only for this call.
  const SegmentPainter onGround = [&g](const Vec3& a, const Vec3& b, Color c, double width) {
    line3(g, a, b, c, width);
  };
  planetGroundFX(onGround, g.sector.terrain.world, g.sector.p.x, g.sector.p.z, g.run.clock);
}

void drawAirWeather(Game& g) {
  planetAirFX(g.frame.combat, g.sector.terrain.world, g.page.W, g.page.H, g.page.H * HORIZON_ROW,
              viewOf(g).heading, g.run.clock);
}

void drawGround(Game& g) {
  // The grid's centre snaps to whole steps, so its lines stay put on the ground while the player
  // moves. floor keeps this even across zero: x = 37 gives 30, x = -3 gives -10.
  drawTerrainGrid(g, std::floor(g.sector.p.x / GRID_STEP) * GRID_STEP,
                  std::floor(g.sector.p.z / GRID_STEP) * GRID_STEP, GRID_EXTENT, GRID_STEP,
                  hex(0x123c22));
}

// Craters, terrain features and landmarks.
void drawGroundMarks(Game& g) {
  // Until the sector is built, its craters, features and landmarks are left undrawn.
  if (!g.sector.built) return;
  const View& view = frameView(g);
  for (const Crater& c : g.sector.terrain.craters) {
    if (distanceToPlayer(g, c.x, c.z) > GROUND_REACH) continue;
    if (c.impact) {
      drawImpactBowl(g, c);
    } else {
      drawCrater(g, view, c);
    }
  }
  for (const Feature& f : g.sector.terrain.features)
    if (distanceToPlayer(g, f.x, f.z) <= GROUND_REACH) drawFeature(g, f);
  for (const Special& s : g.sector.terrain.specials)
    if (distanceToPlayer(g, s.x, s.z) <= LANDMARK_REACH) drawSpecial(g, s);
}

void drawShots(Game& g) {
  for (const Shot& s : g.sector.shots) drawShot(g, s);
}

void drawMissiles(Game& g) {
  for (const Missile& m : g.sector.missiles) drawIncoming(g, m);
}

// One row of the table. A null draw marks a cut instead of a painter, so it has to be tested
// before the call.
struct Layer {
  const char* name;
  void (*draw)(Game&);
};

// Where the world view ends during the destruction sequence: the cockpit,
// instruments and texts after it make way for the sequence's own overlay.
constexpr Layer COCKPIT_CUT = {"cockpit cut", nullptr};

// The mode is part of the test: outside play the full table is drawn, cockpit included, even if a
// destruction is under way.
bool sequenceRunning(const Game& g) {
  return g.page.mode == Mode::Play && destructionRunning(g);
}

// Back to front. A new kind of thing on the view adds one row in its place:
// hazards, devices and craft between the objects and the shots; the cockpit,
// reticle, lock and optics after the air; radar, scanner, panels and messages
// before the flash.
constexpr Layer LAYERS[] = {
    {"backdrop", drawBackdrop},
    {"gas bands", drawGasBands},
    {"stars", drawStars},
    {"constellations", drawConstellations},
    {"sky bodies", drawPlanets},
    {"sky transients", drawSkyTransients},
    {"sky weather", drawSkyWeather},
    {"ridges", drawRidges},
    {"horizon", drawHorizon},
    {"ground", drawGround},
    {"ground weather", drawGroundWeather},
    {"ground marks", drawGroundMarks},
    {"objects", drawObjects},
    {"beacon bursts", drawBeaconBursts},
    {"devices", drawTacticalDevices},
    {"plasma", drawPlasma},
    {"meteor ground", drawMeteorGround},
    {"starfighters", drawShips},
    {"laser beam", drawLaserBeam},
    {"meteor", drawMeteor},
    {"ufo", drawUfo},
    {"lander", drawLander},
    {"raider", drawRaider},
    {"portal", drawPortal},
    {"supply", drawSupport},
    {"shots", drawShots},
    {"missiles", drawMissiles},
    {"effects", drawEffects},
    {"air weather", drawAirWeather},
    COCKPIT_CUT,
    {"cockpit frame", drawCockpitFrame},
    {"tracks", drawPlayerTracks},
    {"player weapon", drawPlayerBarrel},
    {"track smoke", drawTrackSmoke},
    {"damage glass", drawDamageGlass},
    {"aiming band", drawAimBand},
    {"reticle", drawReticle},
    {"lock", drawLock},
    {"optics", drawOptics},
    {"radar", drawRadar},
    {"scanner", drawScanner},
    {"status panel", drawLeftStatus},
    {"messages", drawMessages},
    {"laser power-up", drawLaserPowerUp},
    {"weapon buttons", showWeaponStatus},
    {"device buttons", showDeviceStatus},
    {"hit flash", drawHitFlash},
    {"banner", drawBanner},
};

}  // namespace

void renderCombat(Game& g) {
  DrawList& d = g.frame.combat;
  // Lets the layers work in page units, whatever the pixel scale of the backing store.
  d.setTransform(g.page.scale, 0, 0, g.page.scale, 0, 0);
  // The age is read only after sequenceRunning has said yes; keep the tests in this order. This
  // branch leaves early, so it closes the stroke batch itself.
  if (sequenceRunning(g) && g.run.destruction->age >= REPLAY_START) {
    drawDroneReplay(g);
    d.finish();
    return;
  }
  if (g.page.mode == Mode::Play && g.run.impactShake > 0) {
    d.save();
    // Cover the edges the shift uncovers.
    fillScreen(g, skyInk(g));
    // The shake runs on host time, at about 12 swings a second sideways. The vertical swing is
    // 1.37 times as fast and .7 as large, so the view does not simply slide along one line. An
    // impactShake of .5 asks for 6.5, subject to the cap.
    const double a = .076 * host::nowMs();
    const double amp = std::fmin(MAX_SHAKE_SHIFT, 13 * g.run.impactShake);
    d.translate(math::sin(a) * amp, math::cos(1.37 * a) * amp * .7);
    draw(g);
    d.restore();
  } else {
    draw(g);
  }
  // Drawn after the restore, so the warning, countdown and blast hold still while the world
  // shakes.
  if (g.page.mode == Mode::Play) drawDestruction(g);
  d.finish();
}

void draw(Game& g) {
  startHudText(g);
  for (const Layer& layer : LAYERS) {
    // During the sequence the cut ends the walk and leaves out every later row; otherwise it is
    // skipped.
    if (!layer.draw) {
      if (sequenceRunning(g)) break;
      continue;
    }
    layer.draw(g);
  }
  // Reached after a cut as well. Closing the batch here strokes the last lines before renderCombat
  // takes the shake shift away.
  g.frame.combat.finish();
}

}  // namespace game
