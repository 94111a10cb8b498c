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
}  // namespace

const AimRow& aimRow(const AimCandidate& o) {
  return o.ref.kind == TargetRef::Kind::Missile ? MISSILE_ROW : DEFAULT_ROW;
}

double centreHeight(const AimCandidate& o) {
  return o.y != 0 ? o.y : MUZZLE_HEIGHT;
}

namespace {
AimCandidate candidate(const Foe& f) {
  return {foeTarget(f.id), f.x, f.z, f.r};
}
bool aimable(const Prop& o) {
  return o.type == PropType::Target || o.type == PropType::Turret;
}
AimCandidate candidate(const Prop& o) {
  return {propTarget(o.id), o.x, o.z, o.r, o.y};
}
AimCandidate candidate(const Missile& m) {
  return {missileTarget(m.id), m.x, m.z, m.r, m.y, true};
}
}  // namespace

std::vector<AimCandidate> aimCandidates(const Game& g) {
  std::vector<AimCandidate> out;
  for (const Foe& f : g.sector.foes) out.push_back(candidate(f));
  for (const Prop& o : g.sector.props)
    if (aimable(o)) out.push_back(candidate(o));
  for (const Missile& m : g.sector.missiles) out.push_back(candidate(m));
  return out;
}

std::optional<AimCandidate> findCandidate(const Game& g, TargetRef o) {
  switch (o.kind) {
    case TargetRef::Kind::Foe:
      if (const Foe* f = findFoe(g, o.id)) return candidate(*f);
      break;
    case TargetRef::Kind::Prop:
      if (const Prop* q = findProp(g, o.id); q && aimable(*q)) return candidate(*q);
      break;
    case TargetRef::Kind::Missile:
      if (const Missile* m = findMissile(g, o.id)) return candidate(*m);
      break;
    case TargetRef::Kind::Player:
    case TargetRef::Kind::None:
      break;
  }
  return std::nullopt;
}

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
  return std::max(aimRow(o).baseAngle, math::atan2(o.r, d)) / std::sqrt(opticalZoom(g));
}

bool aimVisible(Game& g, const AimCandidate& o) {
  if (!o.air) return visibleGround(g, o.ref);
  const Player& p = g.sector.p;
  const Seg view{p.x, MUZZLE_HEIGHT + p.lift, p.z, o.x, centreHeight(o), o.z};
  return firstFigure(g, view).kind == Blocker::None;
}

}  // namespace game
