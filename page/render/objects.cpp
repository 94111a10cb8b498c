/*
 * Gathers the ridge rocks, props and foes within reach of g.sector.p into one list, sorts it by
 * depth in the frame's view and draws the farthest first, so nearer objects go over farther ones.
 * drawProp then picks the routine by prop type.
 */
#include "render/objects.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/math.h"
#include "combat/turret_model.h"
#include "game/game.h"
#include "render/ground_drawing.h"
#include "render/hazard_drawing.h"
#include "render/lines.h"
#include "render/vehicle_drawing.h"
#include "world/models.h"
#include "world/view.h"

namespace game {

namespace {

constexpr double NEAR_REACH = 155;
constexpr double ZOOMED_REACH = 240;

enum class ObjectKind { RidgeRock, Prop, Foe };

// Holds an index into the vector that kind selects, not the object itself, so the sector's vectors
// must not change between gathering and drawing.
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
      return mesh(g, *groundMeshes().cube, o, o.sz, hex(0x37964a));
    case PropType::ImpactRim:
      if (o.model) mesh(g, *o.model, o, 1, hex(0x80c58c));
      return;
    case PropType::Rock:
      if (o.model) mesh(g, *o.model, o, o.sz, hex(0x37964a));
      return;
    case PropType::Turret:
      return drawTurret(g, o);
    case PropType::Target:
      return drawBeacon(g, o);
  }
}

}  // namespace

// The base warms to orange while the turret aims; head and barrel follow its aim.
void drawTurret(Game& g, const Prop& o) {
  const TurretParts& parts = turretParts();
  mesh(g, *parts.base, o, 1, o.aim > 0 ? hex(0xff9b65) : hex(0x91ff83));
  // The copy lets head and barrel take ta as their a, while the base and the caller's prop keep
  // the original.
  Prop head = o;
  head.a = o.ta;
  mesh(g, *parts.head, head, 1, hex(0xbaff9d));
  mesh(g, *parts.barrel, head, 1, hex(0xbaff9d));
}

double objectReach(const Game& g) {
  // The reach jumps once zoom passes 1 instead of growing with it; a zoom of exactly 1 still gets
  // 155.
  return opticalZoom(g) > 1 ? ZOOMED_REACH : NEAR_REACH;
}

void drawObjects(Game& g) {
  const double reach = objectReach(g);
  const View& view = frameView(g);
  std::vector<DrawItem> items;
  const auto consider = [&](double x, double z, ObjectKind kind, std::size_t index) {
    // Height plays no part, and an object exactly at the reach is dropped.
    if (math::hypot(x - g.sector.p.x, z - g.sector.p.z) >= reach) return;
    // Depth is taken at the object's ground point, so its height and size do not affect the order.
    items.push_back({view({x, 0, z}).z, kind, index});
  };
  for (std::size_t i = 0; i < g.sector.terrain.ridges.size(); ++i)
    consider(g.sector.terrain.ridges[i].x, g.sector.terrain.ridges[i].z, ObjectKind::RidgeRock, i);
  for (std::size_t i = 0; i < g.sector.props.size(); ++i) {
    const Prop& o = g.sector.props[i];
    // A crater rim wholly behind the eye draws nothing: a long sector gathers many.
    if (o.type == PropType::ImpactRim && !view.replay && view({o.x, 0, o.z}).z + o.r < NEAR_PLANE)
      continue;
    consider(o.x, o.z, ObjectKind::Prop, i);
  }
  for (std::size_t i = 0; i < g.sector.foes.size(); ++i)
    consider(g.sector.foes[i].x, g.sector.foes[i].z, ObjectKind::Foe, i);
  // The sort must be stable: ties keep the order of the three loops above, which std::sort would
  // not promise.
  std::stable_sort(items.begin(), items.end(),
                   [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
  for (const DrawItem& item : items) {
    switch (item.kind) {
      case ObjectKind::RidgeRock: {
        const RidgeRock& r = g.sector.terrain.ridges[item.index];
        if (r.model) mesh(g, *r.model, Placement{r.x, r.z, r.a, 0}, r.sz, hex(0x246638));
        break;
      }
      case ObjectKind::Prop:
        drawProp(g, g.sector.props[item.index]);
        break;
      case ObjectKind::Foe:
        drawFoe(g, g.sector.foes[item.index]);
        break;
    }
  }
}

}  // namespace game
