#include "weapons/aim_candidates.h"

#include <algorithm>
#include <cmath>

#include "base/math.h"
#include "game/game.h"
#include "weapons/cannon.h"
#include "world/view.h"

namespace game {

namespace {
// Ground targets of every kind built so far share the default row of the
// per-kind table; the sky's kinds bring their own rows.
constexpr double CANNON_REACH = 115;  // m
constexpr double BASE_ANGLE = .038;   // rad
}  // namespace

std::vector<AimCandidate> aimCandidates(const Game& g) {
  std::vector<AimCandidate> out;
  for (const Foe& f : g.sector.foes) out.push_back({foeTarget(f.id), f.x, f.z, f.r});
  for (const Prop& o : g.sector.props)
    if (o.type == PropType::Target || o.type == PropType::Turret)
      out.push_back({propTarget(o.id), o.x, o.z, o.r});
  return out;
}

double aimRange(const Game& g, const AimCandidate&) {
  switch (g.sector.weapon) {
    case Weapon::Laser:
      return LASER_RANGE;
    case Weapon::Rocket:
      return ROCKET_RANGE;
    case Weapon::Cannon:
      break;
  }
  return CANNON_REACH;
}

double aimAngle(const Game& g, const AimCandidate& o, double d) {
  return std::max(BASE_ANGLE, math::atan2(o.r, d)) / std::sqrt(opticalZoom(g));
}

bool aimVisible(Game& g, const AimCandidate& o) {
  return visibleGround(g, o.ref);
}

}  // namespace game
