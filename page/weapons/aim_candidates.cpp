/*
 * Brings foes, ships, props, missiles and hazards into one common form, AimCandidate, so that
 * aiming code can treat them alike. aimCandidates gathers all that can be aimed at now, while
 * findCandidate looks a single one up again from its reference and gives its present position. The
 * range, angle and visibility functions then judge a candidate, taking the values that differ by
 * kind from aimRow.
 */
#include "weapons/aim_candidates.h"

#include <algorithm>
#include <cmath>

#include "base/math.h"
#include "combat/collision.h"
#include "combat/ground_targets.h"
#include "combat/shells.h"
#include "game/game.h"
#include "weapons/cannon.h"
#include "world/view.h"

namespace game {

namespace {
constexpr AimRow DEFAULT_ROW{115, .038, 0, 1.05};
constexpr AimRow MISSILE_ROW{125, .115, .22, .65};
constexpr AimRow METEOR_ROW{165, .075, .07, 1.05};
constexpr AimRow UFO_ROW{230, .10, .07, 1.05};
constexpr AimRow LANDER_ROW{165, .085, .07, 1.05};
constexpr AimRow RAIDER_ROW{110, .05, .03, .8};
}  // namespace

// Kinds without a row of their own are listed rather than caught by a default label, so a compiler
// with switch warnings on points here when a kind is added.
const AimRow& aimRow(const AimCandidate& o) {
  switch (o.ref.kind) {
    case TargetRef::Kind::Missile:
      return MISSILE_ROW;
    case TargetRef::Kind::Meteor:
      return METEOR_ROW;
    case TargetRef::Kind::Ufo:
      return UFO_ROW;
    case TargetRef::Kind::Lander:
      return LANDER_ROW;
    case TargetRef::Kind::Raider:
      return RAIDER_ROW;
    case TargetRef::Kind::Prop:
    case TargetRef::Kind::Foe:
    case TargetRef::Kind::Player:
    case TargetRef::Kind::Ghost:
    case TargetRef::Kind::Ship:
    case TargetRef::Kind::None:
      break;
  }
  return DEFAULT_ROW;
}

double centreHeight(const AimCandidate& o) {
  // A y of exactly 0 counts as no height given, and the muzzle height stands in for it.
  return o.y != 0 ? o.y : MUZZLE_HEIGHT;
}

namespace {
// Passes no height and no air flag, so both keep the defaults of AimCandidate.
AimCandidate candidate(const Foe& f) {
  return {foeTarget(f.id), f.x, f.z, f.r};
}
// Shared by the list and the lookup, so both agree on which props count.
bool aimable(const Prop& o) {
  return o.type == PropType::Target || o.type == PropType::Turret;
}
AimCandidate candidate(const Prop& o) {
  return {propTarget(o.id), o.x, o.z, o.r, o.y};
}
AimCandidate candidate(const Missile& m) {
  return {missileTarget(m.id), m.x, m.z, m.r, m.y, true};
}
AimCandidate candidate(const Ship& o) {
  return {shipTarget(o.id), o.x, o.z, o.r, o.y, true};
}
// The reference holds the kind but no id, as the sector has at most one meteor; the same goes for
// the other hazards below.
AimCandidate candidate(const Meteor& m) {
  return {hazardTarget(TargetRef::Kind::Meteor), m.x, m.z, m.r, m.y, true};
}
AimCandidate candidate(const Ufo& o) {
  return {hazardTarget(TargetRef::Kind::Ufo), o.x, o.z, o.r, o.y, true};
}
AimCandidate candidate(const Lander& o) {
  return {hazardTarget(TargetRef::Kind::Lander), o.x, o.z, o.r, o.y, true};
}
// The raider is a ground target seen at its centre.
AimCandidate candidate(const Raider& o) {
  return {hazardTarget(TargetRef::Kind::Raider), o.x, o.z, o.r, o.y};
}
}  // namespace

std::vector<AimCandidate> aimCandidates(const Game& g) {
  std::vector<AimCandidate> out;
  for (const Foe& f : g.sector.foes) out.push_back(candidate(f));
  for (const Ship& o : g.sector.ships) out.push_back(candidate(o));
  for (const Prop& o : g.sector.props)
    if (aimable(o)) out.push_back(candidate(o));
  for (const Missile& m : g.sector.missiles) out.push_back(candidate(m));
  if (g.sector.meteor) out.push_back(candidate(*g.sector.meteor));
  if (g.sector.ufo) out.push_back(candidate(*g.sector.ufo));
  if (g.sector.lander) out.push_back(candidate(*g.sector.lander));
  if (g.sector.raider) out.push_back(candidate(*g.sector.raider));
  return out;
}

std::optional<AimCandidate> findCandidate(const Game& g, TargetRef o) {
  switch (o.kind) {
    case TargetRef::Kind::Foe:
      if (const Foe* f = findFoe(g, o.id)) return candidate(*f);
      break;
    case TargetRef::Kind::Prop:
      // The type is checked again here, so a reference to a prop of any other type finds nothing.
      if (const Prop* q = findProp(g, o.id); q && aimable(*q)) return candidate(*q);
      break;
    case TargetRef::Kind::Missile:
      if (const Missile* m = findMissile(g, o.id)) return candidate(*m);
      break;
    case TargetRef::Kind::Meteor:
      // Matched by kind alone, so a reference kept after its meteor is gone finds the next one.
      if (g.sector.meteor) return candidate(*g.sector.meteor);
      break;
    case TargetRef::Kind::Ufo:
      if (g.sector.ufo) return candidate(*g.sector.ufo);
      break;
    case TargetRef::Kind::Lander:
      if (g.sector.lander) return candidate(*g.sector.lander);
      break;
    case TargetRef::Kind::Raider:
      if (g.sector.raider) return candidate(*g.sector.raider);
      break;
    case TargetRef::Kind::Ship:
      for (const Ship& s : g.sector.ships)
        if (s.id == o.id) return candidate(s);
      break;
    case TargetRef::Kind::Player:
    case TargetRef::Kind::Ghost:
    case TargetRef::Kind::None:
      break;
  }
  return std::nullopt;
}

// Only the cannon's reach depends on the target; laser and rocket have one range for all kinds.
double aimRange(const Game& g, const AimCandidate& o) {
  switch (g.sector.weapon) {
    case Weapon::Laser:
      return LASER_RANGE;
    case Weapon::Rocket:
      return ROCKET_RANGE;
    case Weapon::Cannon:
      break;
  }
  return aimRow(o).cannonReach;
}

double aimAngle(const Game& g, const AimCandidate& o, double d) {
  // The target's radius seen from distance d gives the angle, but never less than the row's base
  // angle. With r 3 the angle is about 0.1 at d 30 and 0.01 at d 300, where a base of 0.05 would
  // take over. Zoom narrows the result by its square root, so a zoom of 4 halves it.
  return std::max(aimRow(o).baseAngle, math::atan2(o.r, d)) / std::sqrt(opticalZoom(g));
}

bool aimVisible(Game& g, const AimCandidate& o) {
  if (!o.air) return visibleGround(g, o.ref);
  const Player& p = g.sector.p;
  // For a target in the air the line runs from the player's muzzle height, raised by the current
  // lift, to the target's centre, and any blocker found on it hides the target.
  const Seg view{p.x, MUZZLE_HEIGHT + p.lift, p.z, o.x, centreHeight(o), o.z};
  return firstFigure(g, view).kind == Blocker::None;
}

}  // namespace game
