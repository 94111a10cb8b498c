/*
 * Resolves a TargetRef, a kind plus an id, to the object now on the field and answers three
 * questions about it: its mesh parts, where a segment hits it, and its position. Each query looks
 * the object up afresh, so a reference may outlive its target; it then yields an empty list,
 * NO_HIT or false. Kinds that have no parts here get the same empty answers from targetParts and
 * groundHit, though targetPosition can still locate them.
 */
#include "combat/ground_targets.h"

#include <algorithm>

#include "base/numeric.h"
#include "base/shapes.h"
#include "game/game.h"

namespace game {

namespace {
// A linear search giving null when the id is absent. The pointer leads into the list itself, so do
// not keep it across additions or removals.
template <class List>
auto* findById(List& list, uint32_t id) {
  const auto it =
      std::find_if(list.begin(), list.end(), [id](const auto& o) { return o.id == id; });
  return it == list.end() ? nullptr : &*it;
}

// The raider collides as one box standing on the ground under it.
std::vector<TargetPart> raiderParts(const Raider& o) {
  // Built on the first call and shared by all later ones.
  static const MeshPtr box = makeBox(1, 2.1, 1, .22);
  // Subtracting RAIDER_HEIGHT turns the raider's own height into that of the ground under it,
  // where the box stands.
  return {{box, Pose{o.x, o.z, o.a, o.y - RAIDER_HEIGHT, 1}}};
}
double raiderHit(const Raider& o, const Seg& s) {
  // A cheap horizontal distance test that spares the mesh test when the segment passes well clear.
  if (segFartherThan(o.x, o.z, s.ax, s.az, s.bx, s.bz, groundReach(o.r))) return NO_HIT;
  const TargetPart part = raiderParts(o)[0];
  return meshHit(*part.mesh, part.at, s);
}
}  // namespace

const Prop* findProp(const Game& g, uint32_t id) {
  return findById(g.sector.props, id);
}
const Foe* findFoe(const Game& g, uint32_t id) {
  return findById(g.sector.foes, id);
}
Prop* findProp(Game& g, uint32_t id) {
  return findById(g.sector.props, id);
}
Foe* findFoe(Game& g, uint32_t id) {
  return findById(g.sector.foes, id);
}
const Missile* findMissile(const Game& g, uint32_t id) {
  return findById(g.sector.missiles, id);
}

namespace {
// The standing decoy with this id; none once it has collapsed.
const Ghost* findGhost(const Game& g, uint32_t id) {
  const std::optional<Ghost>& d = g.sector.devices.ghost;
  // The id must match too, so a reference to an earlier decoy does not pick up a newer one.
  return d && d->id == id ? &*d : nullptr;
}
}  // namespace

// An empty list means the target is gone or its kind has no parts here; callers must allow for
// that before taking the first element.
std::vector<TargetPart> targetParts(const Game& g, TargetRef o) {
  switch (o.kind) {
    case TargetRef::Kind::Prop:
      if (const Prop* q = findProp(g, o.id)) return targetParts(*q);
      break;
    case TargetRef::Kind::Foe:
      if (const Foe* f = findFoe(g, o.id)) return targetParts(g, *f);
      break;
    case TargetRef::Kind::Player:
      return targetParts(g.sector.p);
    case TargetRef::Kind::Ghost:
      if (const Ghost* d = findGhost(g, o.id)) return targetParts(*d);
      break;
    case TargetRef::Kind::Raider:
      if (g.sector.raider) return raiderParts(*g.sector.raider);
      break;
    case TargetRef::Kind::Missile:  // flies; hit as a sphere, never by parts
    case TargetRef::Kind::Meteor:
    case TargetRef::Kind::Ufo:
    case TargetRef::Kind::Lander:
    case TargetRef::Kind::Ship:
    case TargetRef::Kind::None:
      break;
  }
  return {};
}

// Follows the same lookups as targetParts, so a kind added to one usually belongs in the other.
double groundHit(const Game& g, TargetRef o, const Seg& s) {
  switch (o.kind) {
    case TargetRef::Kind::Prop:
      if (const Prop* q = findProp(g, o.id)) return groundHit(*q, s);
      break;
    case TargetRef::Kind::Foe:
      if (const Foe* f = findFoe(g, o.id)) return groundHit(g, *f, s);
      break;
    case TargetRef::Kind::Player:
      return groundHit(g.sector.p, s);
    case TargetRef::Kind::Ghost:
      if (const Ghost* d = findGhost(g, o.id)) return groundHit(*d, s);
      break;
    case TargetRef::Kind::Raider:
      if (g.sector.raider) return raiderHit(*g.sector.raider, s);
      break;
    case TargetRef::Kind::Missile:
    case TargetRef::Kind::Meteor:
    case TargetRef::Kind::Ufo:
    case TargetRef::Kind::Lander:
    case TargetRef::Kind::Ship:
    case TargetRef::Kind::None:
      break;
  }
  return NO_HIT;
}

// Writes x and z only when it returns true; otherwise the caller's values stay as they were.
bool targetPosition(const Game& g, TargetRef o, double& x, double& z) {
  // Generic, so one lambda serves every object type that has x and z.
  const auto take = [&](const auto& q) {
    x = q.x;
    z = q.z;
    return true;
  };
  switch (o.kind) {
    case TargetRef::Kind::Prop:
      if (const Prop* q = findProp(g, o.id)) return take(*q);
      break;
    case TargetRef::Kind::Foe:
      if (const Foe* f = findFoe(g, o.id)) return take(*f);
      break;
    case TargetRef::Kind::Player:
      return take(g.sector.p);
    case TargetRef::Kind::Ghost:
      if (const Ghost* d = findGhost(g, o.id)) return take(*d);
      break;
    case TargetRef::Kind::Missile:
      if (const Missile* m = findMissile(g, o.id)) return take(*m);
      break;
    case TargetRef::Kind::Meteor:
      // The meteor, like the ufo, lander and raider, has a single slot, so its presence decides
      // and the id is not compared.
      if (g.sector.meteor) return take(*g.sector.meteor);
      break;
    case TargetRef::Kind::Ufo:
      if (g.sector.ufo) return take(*g.sector.ufo);
      break;
    case TargetRef::Kind::Lander:
      if (g.sector.lander) return take(*g.sector.lander);
      break;
    case TargetRef::Kind::Raider:
      if (g.sector.raider) return take(*g.sector.raider);
      break;
    case TargetRef::Kind::Ship:
      // Ships form a list, so here the id picks the right one.
      for (const Ship& s : g.sector.ships)
        if (s.id == o.id) return take(s);
      break;
    case TargetRef::Kind::None:
      break;
  }
  return false;
}

}  // namespace game
