#include "render/frame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/host.h"
#include "base/numeric.h"
#include "game/game.h"
#include "render/effects.h"
#include "render/ground_drawing.h"
#include "render/lines.h"
#include "render/shots.h"
#include "render/terrain_grid.h"
#include "render/text.h"
#include "render/vehicle_drawing.h"
#include "render/view.h"
#include "world/models.h"
#include "world/worlds.h"

namespace game {

namespace {

constexpr double NEAR_REACH = 155;
constexpr double ZOOMED_REACH = 240;
constexpr double LANDMARK_REACH = 220;
constexpr double GRID_STEP = 10;
constexpr double GRID_EXTENT = 110;
constexpr const char* DEFAULT_TEXT_INK = "#91ffa1";

double distanceToPlayer(const Game& g, double x, double z) {
  return std::hypot(x - g.p.x, z - g.p.z);
}

void fillAll(Game& g, const std::string& colour) {
  flushLines(g);
  g.combat.fillStyle(colour);
  g.combat.fillRect(0, 0, g.W, g.H);
}

void screenPolyline(Game& g, std::initializer_list<ScreenPoint> points, const char* colour) {
  flushLines(g);
  DrawList& d = g.combat;
  d.beginPath();
  bool first = true;
  for (const ScreenPoint& p : points) {
    if (first)
      d.moveTo(p.x, p.y);
    else
      d.lineTo(p.x, p.y);
    first = false;
  }
  d.strokeStyle(colour);
  d.lineWidth(1);
  d.stroke();
}

enum class ObjectKind { RidgeRock, Prop, Foe };

struct DrawItem {
  double depth;
  ObjectKind kind;
  std::size_t index;
};

void drawProp(Game& g, const Prop& o) {
  switch (o.type) {
    case PropType::Cover:
      return drawCover(g, o);
    case PropType::Cube:
      return mesh(g, *groundMeshes().cube, o, o.sz, "#37964a");
    case PropType::ImpactRim:
      if (o.model) mesh(g, *o.model, o, 1, "#80c58c");
      return;
    case PropType::Rock:
      if (o.model) mesh(g, *o.model, o, o.sz, "#37964a");
      return;
    case PropType::Turret:  // drawn by the turrets' own module once it exists
    case PropType::Target:  // drawn by the beacons' own module once it exists
      return;
  }
}

// Ridge rocks, then props, then vehicles, culled by distance and drawn far to near;
// objects at equal depth keep that order.
void drawObjects(Game& g) {
  const double reach = objectReach(g);
  std::vector<DrawItem> items;
  const auto consider = [&](double x, double z, ObjectKind kind, std::size_t index) {
    if (distanceToPlayer(g, x, z) >= reach) return;
    items.push_back({camera(g, x, 0, z).z, kind, index});
  };
  for (std::size_t i = 0; i < g.terrain.ridges.size(); ++i)
    consider(g.terrain.ridges[i].x, g.terrain.ridges[i].z, ObjectKind::RidgeRock, i);
  for (std::size_t i = 0; i < g.props.size(); ++i)
    consider(g.props[i].x, g.props[i].z, ObjectKind::Prop, i);
  for (std::size_t i = 0; i < g.foes.size(); ++i)
    consider(g.foes[i].x, g.foes[i].z, ObjectKind::Foe, i);
  std::stable_sort(items.begin(), items.end(),
                   [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
  for (const DrawItem& item : items) {
    switch (item.kind) {
      case ObjectKind::RidgeRock: {
        const RidgeRock& r = g.terrain.ridges[item.index];
        if (r.model) mesh(g, *r.model, Placement{r.x, r.z, r.a, 0}, r.sz, "#246638");
        break;
      }
      case ObjectKind::Prop:
        drawProp(g, g.props[item.index]);
        break;
      case ObjectKind::Foe:
        drawFoe(g, g.foes[item.index]);
        break;
    }
  }
}

std::string bannerTitle(const Game& g) {
  if (g.victory) return "CAMPAIGN COMPLETE";
  if (g.dead) return "MISSION END";
  if (g.paused) return "PAUSED";
  return "PLANET CLEARED";
}

std::string bannerLine(const Game& g) {
  if (g.dead) return "MENU / R — return to menu";
  if (g.paused) return "P / II — resume";
  if (g.level == TOTAL_LEVELS - 1) return "End of campaign...";
  return "Next planet: " + levelWorld(g, g.level + 1).name;
}

void drawBanner(Game& g, double cx) {
  flushLines(g);
  g.combat.fillStyle("#010804cc");
  g.combat.fillRect(0, .36 * g.H, g.W, .28 * g.H);
  text(g, bannerTitle(g), cx, .49 * g.H, std::fmin(25, g.W / 15), TextAlign::Center,
       DEFAULT_TEXT_INK);
  text(g, bannerLine(g), cx, .55 * g.H, 11, TextAlign::Center, DEFAULT_TEXT_INK);
}

}  // namespace

double objectReach(const Game& g) {
  return opticalZoom(g) > 1 ? ZOOMED_REACH : NEAR_REACH;
}

void renderCombat(Game& g) {
  resetLines(g);
  g.combat.setTransform(g.scale, 0, 0, g.scale, 0, 0);
  if (g.mode == Mode::Play && g.impactShake > 0) {
    g.combat.save();
    // Cover the edges the shift uncovers.
    fillAll(g, skyInk(g));
    const double a = .076 * host::nowMs();
    const double amp = std::fmin(18, 13 * g.impactShake);
    g.combat.translate(std::sin(a) * amp, std::cos(1.37 * a) * amp * .7);
    draw(g);
    flushLines(g);
    g.combat.restore();
  } else {
    draw(g);
  }
  flushLines(g);
}

void draw(Game& g) {
  DrawList& d = g.combat;
  const double horizon = g.H * HORIZON_ROW;

  fillAll(g, skyInk(g));
  d.fillStyle(groundInk(g));
  d.fillRect(0, horizon, g.W, g.H - horizon);
  // Later layers of the sky (stars, constellations, bodies, transients, weather,
  // ridge silhouettes) go here, before the horizon line.
  screenPolyline(g, {{0, horizon}, {g.W, horizon}}, "#227139");

  drawTerrainGrid(g, std::floor(g.p.x / GRID_STEP) * GRID_STEP,
                  std::floor(g.p.z / GRID_STEP) * GRID_STEP, GRID_EXTENT, GRID_STEP, "#123c22");
  // Ground weather effects go here.

  if (g.hasTerrain) {
    const View view(g);
    for (const Crater& c : g.terrain.craters)
      if (!c.impact && distanceToPlayer(g, c.x, c.z) <= NEAR_REACH) drawCrater(g, view, c);
    for (const Feature& f : g.terrain.features)
      if (distanceToPlayer(g, f.x, f.z) <= NEAR_REACH) drawFeature(g, f);
    for (const Special& s : g.terrain.specials)
      if (distanceToPlayer(g, s.x, s.z) <= LANDMARK_REACH) drawSpecial(g, s);
  }
  drawObjects(g);
  // Hazards, devices and flying craft go here, between the objects and the shots.
  for (const Shot& s : g.shots) drawShot(g, s);
  drawEffects(g);
  // Air weather effects, then (outside the destruction countdown) the cockpit,
  // reticle, lock display and optics go here.

  const double cx = g.W / 2;  // the sight's column until aiming exists
  screenPolyline(g,
                 {{g.W / 2 - 75, g.H},
                  {g.W / 2 - 31, g.H - 35},
                  {g.W / 2 + 31, g.H - 35},
                  {g.W / 2 + 75, g.H}},
                 "#29813d");
  // Radar, scanner, status panels, messages and weapon labels go here.

  if (g.flash > 0) {
    fillAll(g, "rgba(130,255,130," + toFixed(.6 * g.flash, 3) + ")");
    text(g, "HIT", cx, .72 * g.H, 15, TextAlign::Center, DEFAULT_TEXT_INK);
  }
  if (g.paused || g.dead || g.intermission != 0) drawBanner(g, cx);
  flushLines(g);
}

}  // namespace game
