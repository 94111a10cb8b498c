/*
 * Chooses the laser's target and tests its beam against a sphere. One eligibility test, with
 * looser limits for a flying target already held, serves both halves of the update: first the held
 * target, then a fresh scan of the candidates. The result goes into the sector's shared lock,
 * complete at once.
 */
#include "weapons/laser_lock.h"

#include <cmath>
#include <limits>
#include <optional>

#include "base/math.h"
#include "base/numeric.h"
#include "combat/vehicle_classes.h"
#include "game/game.h"
#include "weapons/cannon.h"
#include "weapons/sight.h"
#include "world/view.h"

namespace game {

namespace {
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double WALKER_HEIGHT = 3, GROUND_HEIGHT = 1.5;
constexpr double AIR_ERROR = .44, AIR_ERROR_HELD = .83;
constexpr double GROUND_ANGLE_FACTOR = 1.5;

double seenHeight(const Game& g, const AimCandidate& o) {
  if (o.y != 0) return o.y;
  if (o.ref.kind == TargetRef::Kind::Foe)
    for (const Foe& f : g.sector.foes)
      if (f.id == o.ref.id && classFor(f.cls).shape == VehicleShape::Walker) return WALKER_HEIGHT;
  return GROUND_HEIGHT;
}
}  // namespace

bool laserEligible(Game& g, const AimCandidate& o, bool retain) {
  const Player& p = g.sector.p;
  const double eye = LASER_EYE + p.lift;
  const double y = seenHeight(g, o);
  const double d = math::hypot(o.x - p.x, o.z - p.z);
  // Slant range: a target 174 m away and 20 m above the eye is about 175.1 m off and fails.
  if (math::hypot(d, y - eye) > LASER_RANGE) return false;
  const Vec3 c = camera(g, o.x, y, o.z);
  if (!(c.z > NEAR_PLANE)) return false;
  const double err = std::fabs(wrap(math::atan2(o.x - p.x, o.z - p.z) - aimYaw(g)));
  // A ground target gets the same limits whether held or new; the sight test runs last, once the
  // angle has passed.
  if (!o.air) return err < GROUND_ANGLE_FACTOR * aimAngle(g, o, d) && visibleGround(g, o.ref);
  if (!(err < (retain ? AIR_ERROR_HELD : AIR_ERROR))) return false;
  const ScreenPoint s = project(g, c);
  const double W = g.page.W, H = g.page.H;
  // On a page 1000 px wide a new target must lie within 0 to 1000, a held one within -100 to 1100.
  if (retain ? (s.x < -.1 * W || s.x > 1.1 * W) : (s.x < 0 || s.x > W)) return false;
  if (s.y < -.12 * H || s.y > .85 * H) return false;
  return firstFigure(g, {p.x, eye, p.z, o.x, y, o.z}).kind == Blocker::None;
}

void updateLaserLock(Game& g, double) {
  Lock& lock = g.sector.lock;
  // Only a flying target is held; a locked ground target competes again each time and can lose to
  // a nearer one.
  if (const auto held = findCandidate(g, lock.target);
      held && held->air && laserEligible(g, *held, true)) {
    lock.progress = 1;
    return;
  }
  const Player& p = g.sector.p;
  std::optional<AimCandidate> best;
  double bestD = INF;
  for (const AimCandidate& o : aimCandidates(g)) {
    if (!laserEligible(g, o, false)) continue;
    const double d = math::hypot(o.x - p.x, o.z - p.z);
    // A flying target wins over any ground target, then the nearer one.
    const bool better = !best || (o.air && !best->air) || (o.air == best->air && d < bestD);
    if (better) {
      best = o;
      bestD = d;
    }
  }
  lock = best ? Lock{best->ref, 1, lock.next} : Lock{};
}

double beamSphere(const AimCandidate& o, const Vec3& a, const Vec3& b) {
  const double cy = o.y != 0 ? o.y : LASER_EYE;
  const double r = o.r > 0 ? o.r : 1;
  const double fx = a.x - o.x, fy = a.y - cy, fz = a.z - o.z;
  const double c = fx * fx + fy * fy + fz * fz - r * r;
  if (c <= 0) return 0;
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const double A = dx * dx + dy * dy + dz * dz;
  if (!(A > 0)) return INF;
  const double B = 2 * (fx * dx + fy * dy + fz * dz);
  const double disc = B * B - 4 * A * c;
  if (disc < 0) return INF;
  // The smaller root is where the beam enters: a 100 m beam at a 5 m sphere centred 50 m along it
  // gives t = .45. A negative root means the sphere lies behind a.
  const double t = (-B - std::sqrt(disc)) / (2 * A);
  return t >= 0 && t <= 1 ? t : INF;
}

}  // namespace game
