/*
 * Paints decoys, timed charges, charge blasts, the plasma pulse and the player's own weapon into
 * g.frame.combat. The layer table in frame.cpp calls in at three places: drawTacticalDevices and
 * drawPlasma work on world points through the camera, while drawPlayerBarrel works in page pixels,
 * scaled by the shorter side of the page. Blinks, fades and ring growth are computed afresh from
 * g.run.clock, so no animation state is kept between frames. Code that changes alpha, dash or
 * shadow has to finish the pending strokes before putting the old state back.
 */
#include "render/devices.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/math.h"
#include "base/numeric.h"
#include "base/shapes.h"
#include "combat/field_devices.h"
#include "combat/vehicle_models.h"
#include "game/game.h"
#include "render/lines.h"
#include "render/text.h"
#include "weapons/sight.h"
#include "world/view.h"

namespace game {

namespace {
constexpr double DECOY_DRAW_RANGE = 155;  // m from the player
constexpr double CHARGE_DRAW_DEPTH = 155;
constexpr double PLASMA_RING_GROWTH = .55;  // s until the ring has its full radius
constexpr int PLASMA_RING_SEGMENTS = 36;
constexpr int BOLT_SEGMENTS = 9;
constexpr int CHARGE_RING_SEGMENTS = 24;
constexpr int BLAST_RING_SEGMENTS = 32;
constexpr double POD_FLASH_SECONDS = .2;

// A charge: a flat box on the ground.
const Mesh& chargeModel() {
  // Built on the first call and then shared by every charge; the static pointer keeps the mesh
  // alive, so the returned reference stays valid.
  static const MeshPtr model = makeBox(1.05, .38, .8, .04);
  return *model;
}

// Text centred a few pixels above a world point in front of the camera.
void labelAbove(Game& g, const Vec3& at, const std::string& s, double above, double size,
                Color color) {
  const Vec3 c = camera(g, at);
  // A point at or behind the near plane has no usable screen position. Written as a negation, the
  // test also drops a depth that is NaN.
  if (!(c.z > NEAR_PLANE)) return;
  const ScreenPoint p = project(g, c);
  text(g.frame.combat, s, p.x, p.y - above, size, TextAlign::Center, color);
}

// k is the decoy's overall strength: 1 for a live one, falling to 0 for one that is fading. The
// flicker moves the alpha between .40 and .90 times k, so at k = .5 it runs from .20 to .45.
void drawDecoy(Game& g, const Ghost& d, double k, const char* label) {
  const Player& p = g.sector.p;
  if (math::hypot(d.x - p.x, d.z - p.z) > DECOY_DRAW_RANGE) return;
  DrawList& list = g.frame.combat;
  list.save();
  list.globalAlpha(k * (.65 + .25 * math::sin(g.run.clock * 20)));
  list.lineDash({5, 4});
  const Placement at{d.x, d.z, d.a, d.lift};
  for (const MeshPtr& m : playerParts(d.laserReady)) mesh(g, *m, at, 1, hex(0x73dbff));
  // The outlines have to be stroked while the dash and alpha are still in force; after restore the
  // pending batch would lose both. The label comes later and so keeps its full strength during a
  // fade.
  list.finish();
  list.restore();
  labelAbove(g, {d.x, d.lift + 2.4, d.z}, label, 8, 10, hex(0x8eeeff));
}

// The cull uses depth along the view, not distance from the player, so a charge behind the camera
// is dropped as well as one too far ahead.
void drawCharge(Game& g, const TimedCharge& c) {
  const Vec3 cam = camera(g, c.x, .4, c.z);
  if (cam.z < NEAR_PLANE || cam.z > CHARGE_DRAW_DEPTH) return;
  const double left = c.end - g.run.clock;
  // The ink swaps with the sign of a sine: about 1.4 blinks a second normally and 3.5 in the last
  // second. The countdown text below is held at 0.0 should the end time already have passed.
  const double rate = left <= 1 ? 22 : 9;
  const Color ink = math::sin(g.run.clock * rate) > 0 ? hex(0xff8b55) : hex(0xa76732);
  mesh(g, chargeModel(), Placement{c.x, c.z, c.a, 0}, 1, ink);
  // The ring shows the reach of the coming blast: it uses the same CHARGE_RADIUS that the burst in
  // drawTacticalDevices grows to.
  groundRing(g, c.x, c.z, CHARGE_RADIUS, .08, CHARGE_RING_SEGMENTS, ink, .8, true);
  const ScreenPoint p = project(g, cam);
  text(g.frame.combat, "CHARGE " + toFixed(std::max(0.0, left), 1) + "s", p.x, p.y - 9, 11,
       TextAlign::Center, ink);
}
}  // namespace

void drawTacticalDevices(Game& g) {
  const Devices& d = g.sector.devices;
  // The live decoy and the fading one are separate optionals, so both can be drawn in one frame.
  // The fading one's strength is the share of GHOST_FADE_SECONDS still left, clamped so that a
  // late frame gives 0 and not a negative alpha.
  if (d.ghost) drawDecoy(g, *d.ghost, 1, "GHOST PROJECTION");
  if (d.ghostFade)
    drawDecoy(g, *d.ghostFade, clamp((d.ghostFade->end - g.run.clock) / GHOST_FADE_SECONDS, 0, 1),
              "SIGNAL LOST");
  for (const TimedCharge& c : d.charges) drawCharge(g, c);
  for (const ChargeBurst& b : d.chargeBursts) {
    // The burst's age in seconds serves as both growth and fade: at .25 s the ring has a quarter
    // of CHARGE_RADIUS and an alpha of .75. From 1 s on it is fully transparent, even if the burst
    // is still in the list.
    const double k = clamp(g.run.clock - b.start, 0, 1);
    groundRing(g, b.x, b.z, CHARGE_RADIUS * k, .1, BLAST_RING_SEGMENTS, rgba(255, 154, 83, 1 - k),
               2);
  }
}

void drawPlasma(Game& g) {
  const std::optional<PlasmaEffect>& effect = g.sector.devices.plasma;
  if (!effect) return;
  const double age = g.run.clock - effect->start;
  // An effect that has run out may still be set; leaving here keeps the fade below from going
  // negative.
  if (age >= PLASMA_TIME) return;
  const double fade = 1 - age / PLASMA_TIME;
  // The radius grows linearly and then holds: half of PLASMA_RADIUS at .275 s, all of it from .55
  // s on.
  const double r = PLASMA_RADIUS * std::min(1.0, age / PLASMA_RING_GROWTH);
  const Vec3 o = effect->origin;
  DrawList& d = g.frame.combat;
  d.save();
  d.globalAlpha(fade);
  d.shadowColor(hex(0x69dfff));
  d.shadowBlur(9);
  groundRing(g, o.x, o.z, r, .12, PLASMA_RING_SEGMENTS, hex(0x55cfff), 2);
  // The inner ring trails the outer one by 2; until the outer has grown that far, the radius is
  // held at 0 instead of going negative.
  groundRing(g, o.x, o.z, std::max(0.0, r - 2), .47, PLASMA_RING_SEGMENTS, hex(0xd9fbff), 1);
  const View& view = frameView(g);
  for (std::size_t j = 0; j < effect->targets.size(); ++j) {
    const Vec3 end = effect->targets[j];
    std::vector<Vec3> bolt(BOLT_SEGMENTS + 1);
    for (int i = 0; i <= BOLT_SEGMENTS; ++i) {
      const double t = static_cast<double>(i) / BOLT_SEGMENTS;
      // The jitter is zero at the origin and widest halfway: at i = 4 it is 1.6 * sin(80 degrees),
      // about 1.58. The last point gets a plain 0 because the sine of a rounded PI is not exactly
      // zero, and the bolt has to end on its target.
      const double amp = i == BOLT_SEGMENTS ? 0 : 1.6 * math::sin(t * PI);
      // The clock makes the bolt writhe, j sets the bolts to different targets out of step, and i
      // does the same for neighbouring points. The offsets 2.3 and 4.6 below keep the three axes
      // from swinging together.
      const double phase = g.run.clock * 42 + j * 7 + i * 2.7;
      bolt[i] = {o.x + (end.x - o.x) * t + amp * math::sin(phase),
                 o.y + (end.y - o.y) * t + amp * math::sin(phase + 2.3),
                 o.z + (end.z - o.z) * t + amp * math::sin(phase + 4.6)};
    }
    for (int i = 0; i < BOLT_SEGMENTS; ++i) {
      // The wide blue stroke goes first so that the thin pale one lies over it as a bright core.
      line3(g, view, bolt[i], bolt[i + 1], hex(0x62cfff), 3);
      line3(g, view, bolt[i], bolt[i + 1], hex(0xe6ffff), 1);
    }
  }
  // Strokes the pending rings and bolts while their glow and fade still apply; the lines after
  // this reset both.
  d.finish();
  d.shadowBlur(0);
  // The tint and the border carry the fade in their own colours. With the global alpha left in
  // place it would count twice: at half time the tint would be .025 instead of .05.
  d.globalAlpha(1);
  d.fillStyle(rgba(102, 213, 255, .10 * fade));
  d.fillRect(0, 0, g.page.W, g.page.H);
  d.strokeStyle(rgba(133, 229, 255, fade));
  d.lineWidth(2);
  d.strokeRect(4, 4, g.page.W - 8, g.page.H - 8);
  d.restore();
}

namespace {
// Strokes at once with the ink and width the caller has set on the list; it sets neither itself.
void closedPath(DrawList& d, std::initializer_list<ScreenPoint> points) {
  d.beginPath();
  bool first = true;
  for (const ScreenPoint& p : points) {
    if (first)
      d.moveTo(p.x, p.y);
    else
      d.lineTo(p.x, p.y);
    first = false;
  }
  d.closePath();
  d.stroke();
}

// Leaves its ink and width on the list, so a caller that strokes again afterwards has to set its
// own first.
void strokeLine(DrawList& d, double ax, double ay, double bx, double by, Color ink, double w) {
  d.strokeStyle(ink);
  d.lineWidth(w);
  d.beginPath();
  d.moveTo(ax, ay);
  d.lineTo(bx, by);
  d.stroke();
}

// Only the muzzle takes the aim shift; the foot stays centred on the page, so the barrel leans
// towards the aim. The foot is twice as wide as the muzzle, which gives the perspective. With u =
// 800 and no manual aim, half is 12.8, the muzzle 25.6 px wide and 68 px above the base. Below u =
// 375 the 6 px minimum takes over.
void drawCannon(Game& g, double u, double base, double shiftX, double shiftY) {
  DrawList& d = g.frame.combat;
  const double x = g.page.W / 2;
  const double half = std::max(6.0, u * (manualAimOn(g) ? .021 : .016));
  const double tipX = x + shiftX, tip = base - .085 * u + shiftY;
  d.strokeStyle(hex(0x80ca8f));
  d.lineWidth(1.5);
  closedPath(d,
             {{x - 2 * half, base}, {tipX - half, tip}, {tipX + half, tip}, {x + 2 * half, base}});
  d.strokeStyle(hex(0xb0f3b8));
  d.lineWidth(1.4);
  d.strokeRect(tipX - 1.3 * half, tip + 3, 2.6 * half, 6);
  for (const double s : {-1.0, 1.0})
    strokeLine(d, x + s * 1.2 * half, base, tipX + s * .6 * half, tip + 9, hex(0x49865b), 1);
}

void drawPods(Game& g, double u) {
  DrawList& d = g.frame.combat;
  const RocketPods& pods = g.sector.rockets;
  const bool fresh = g.run.clock - pods.launchAt < POD_FLASH_SECONDS;
  for (const int side : {-1, 1}) {
    const double edge = side < 0 ? 0 : g.page.W;
    // Subtracting side moves inward from either edge, and adding side * ww moves back towards it,
    // so one set of formulas draws both pods. With u = 800 the left pod has xx = 76 and its outer
    // face at 36.8.
    const double xx = edge - side * .095 * u, yy = .49 * g.page.H;
    const double ww = .049 * u, hh = .062 * u;
    // The pod that fired last is the one the next launch does not use.
    const Color ink = fresh && side == -pods.side ? hex(0xe7ffbd) : hex(0x8de6bd);
    d.strokeStyle(ink);
    d.lineWidth(1.6);
    closedPath(d, {{edge, yy - hh},
                   {xx, yy - .7 * hh},
                   {xx + side * ww, yy - .38 * hh},
                   {xx + side * ww, yy + .38 * hh},
                   {xx, yy + .7 * hh},
                   {edge, yy + hh}});
    for (const double s : {-1.0, 1.0}) {
      d.beginPath();
      d.ellipse(xx + side * ww * .75, yy + s * .27 * hh, .28 * ww, .22 * hh, 0, 0, TAU);
      d.stroke();
    }
    strokeLine(d, edge, yy, xx, yy, hex(0x4d9577), 1);
  }
}

// The emitters hang from the top corners. The sign of dx follows the side, so that both lean
// towards the middle of the page as they go down.
void drawEmitters(Game& g, double u) {
  DrawList& d = g.frame.combat;
  for (const int side : {-1, 1}) {
    const double x = side < 0 ? .11 * u : g.page.W - .11 * u, y = .10 * u;
    const double dx = -side * .035 * u, dy = .065 * u;
    d.strokeStyle(hex(0x9c77bd));
    d.lineWidth(2);
    d.beginPath();
    d.moveTo(x - dx, y - dy);
    d.lineTo(x, y);
    d.lineTo(x + dx, y + dy);
    d.stroke();
    d.strokeStyle(hex(0xe4b7ff));
    d.lineWidth(1.6);
    // Two rails flank the lower half of the arm, .010 * u to either side, and spread to .018 * u
    // at their ends.
    for (const double k : {-1.0, 1.0}) {
      d.beginPath();
      d.moveTo(x + k * .010 * u, y);
      d.lineTo(x + dx + k * .010 * u, y + dy);
      d.lineTo(x + dx + k * .018 * u, y + dy + .026 * u);
      d.stroke();
    }
    strokeLine(d, x - .014 * u, y, x + .014 * u, y, hex(0xd9a1ff), 1.4);
  }
}
}  // namespace

double barrelBaseRow(const Game& g) {
  const SlotRect& dock = g.page.actionsSlot;
  const double bottom = g.page.H - 15;
  // A hidden console has no box: the barrel then stands on the bottom edge.
  if (dock.w <= 0 || dock.h <= 0) return bottom;
  // The higher of the two rows wins. With a page 800 high, a dock at 700 gives 697, while a dock
  // at 795 gives 785, so a low dock cannot push the barrel below the bottom margin.
  return std::min(bottom, dock.y - 3);
}

// The save and restore around the switch keep the weapon's inks, widths and line join from
// reaching the cockpit layers that follow. A selected laser that is not ready shows no weapon at
// all.
void drawPlayerBarrel(Game& g) {
  if (g.page.mode != Mode::Play || g.run.dead) return;
  DrawList& d = g.frame.combat;
  const double u = std::min(g.page.W, g.page.H);
  const bool manual = manualAimOn(g);
  const double shiftX = manual ? g.sector.sight.aimX * u * .055 : 0;
  const double shiftY = manual ? g.sector.sight.aimY * u * .017 : 0;
  d.save();
  d.lineJoin(1);
  switch (g.sector.weapon) {
    case Weapon::Cannon:
      drawCannon(g, u, barrelBaseRow(g), shiftX, shiftY);
      break;
    case Weapon::Rocket:
      drawPods(g, u);
      break;
    case Weapon::Laser:
      if (g.sector.p.laserReady) drawEmitters(g, u);
      break;
  }
  d.restore();
}

}  // namespace game
