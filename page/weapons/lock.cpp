#include "weapons/lock.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/math.h"
#include "base/numeric.h"
#include "combat/collision.h"
#include "combat/ground_targets.h"
#include "combat/shells.h"
#include "game/audio_types.h"
#include "game/game.h"
#include "weapons/cannon.h"
#include "weapons/laser_lock.h"
#include "weapons/sight.h"
#include "world/view.h"

namespace game {

namespace {
constexpr double TRACK_NEAREST = .8;  // m: closer than this nothing is tracked
constexpr double METRIC_PER_METRE = .0001, MANUAL_METRIC_PER_METRE = .00001;
constexpr double LOCK_REPEAT = 1.5;                     // s between beeps of a held lock
constexpr double THREAT_FAST = .38, THREAT_SLOW = .73;  // s between warnings
constexpr double THREAT_URGENT = .75;                   // aim above which the warning hurries
constexpr double AIR_LOCK_RELEASE_ANGLE = PI / 10;  // rad off the aim that loses a held air lock
constexpr double AIR_SIGHT_SLACK = 12;              // px: least sight radius on a flying object

bool onScreen(const Game& g, const ScreenPoint& s) {
  return s.x >= 0 && s.x <= g.page.W && s.y >= 0 && s.y <= g.page.H;
}

// A flying object the cannon's sight covers: under the hand-steered sight by
// its picture, else by its bearing.
bool cannonCoversAir(Game& g, const AimCandidate& o, double d, double err) {
  if (manualAimOn(g)) {
    const Vec3 c = camera(g, o.x, centreHeight(o), o.z);
    if (!(c.z > NEAR_PLANE)) return false;
    const ScreenPoint at = project(g, c), sight = manualSightPosition(g);
    const double reach = std::max(AIR_SIGHT_SLACK, o.r * focal(g) / c.z);
    if (!(math::hypot(at.x - sight.x, at.y - sight.y) < reach)) return false;
  } else if (!(err < aimAngle(g, o, d))) {
    return false;
  }
  return aimVisible(g, o);
}

// How good a pick an eligible candidate is (smaller is better); nothing when it
// is not eligible. The rocket's track point, costly to find, is found once.
std::optional<double> pickMetric(Game& g, const AimCandidate& o) {
  const Player& p = g.sector.p;
  const double d = math::hypot(o.x - p.x, o.z - p.z);
  const double err = std::fabs(wrap(math::atan2(o.x - p.x, o.z - p.z) - aimYaw(g)));
  if (g.sector.weapon == Weapon::Rocket) {
    const auto track = trackPoint(g, o);
    if (!track) return std::nullopt;
    if (manualAimOn(g)) {
      const ScreenPoint sight = manualSightPosition(g);
      const double off = math::hypot(track->screen.x - sight.x, track->screen.y - sight.y);
      return off / std::max(1.0, focal(g)) + d * MANUAL_METRIC_PER_METRE;
    }
  } else if (d >= aimRange(g, o)) {
    return std::nullopt;
  } else if (o.air ? !cannonCoversAir(g, o, d, err) : !aimedGround(g, o.ref)) {
    return std::nullopt;
  }
  return err + d * METRIC_PER_METRE - aimRow(o).lockBonus;
}

// The still-valid lock target, else the best eligible candidate.
std::optional<AimCandidate> pickTarget(Game& g) {
  if (const auto held = findCandidate(g, g.sector.lock.target); held && pickMetric(g, *held))
    return held;
  std::optional<AimCandidate> best;
  double bestMetric = std::numeric_limits<double>::infinity();
  for (const AimCandidate& o : aimCandidates(g)) {
    const std::optional<double> m = pickMetric(g, o);
    if (m && *m < bestMetric) {
      best = o;
      bestMetric = *m;
    }
  }
  return best;
}

// A cannon that just lost its target keeps the lock for a moment, so a
// target flickering behind the sight does not drop it.
bool holdLostCannonLock(Game& g) {
  Sight& s = g.sector.sight;
  if (g.sector.weapon != Weapon::Cannon || !findCandidate(g, g.sector.lock.target)) return false;
  if (!s.cannonMissSince) s.cannonMissSince = g.run.clock;
  return g.run.clock - *s.cannonMissSince < CANNON_LOCK_GRACE;
}

void buildLock(Game& g, double dt, const AimCandidate& o) {
  Lock& lock = g.sector.lock;
  if (g.sector.weapon == Weapon::Cannon) {
    lock.progress = 1;
    return;
  }
  const bool wasLocked = lock.progress >= 1;
  lock.progress = std::min(1.0, lock.progress + dt / lockTime(o));
  if (lock.progress >= 1 && !wasLocked) {
    alertTone(g, 1250, .12);
    alertTone(g, 1700, .23, 0, Wave::Sine, .13);
    lock.next = g.run.clock + LOCK_REPEAT;
  } else if (g.run.clock >= lock.next) {
    const bool locked = lock.progress >= 1;
    alertTone(g, locked ? 1500 : 620 + lock.progress * 480, .075);
    lock.next = g.run.clock + (locked ? LOCK_REPEAT : .38 - .23 * lock.progress);
  }
}
}  // namespace

double lockTime(const AimCandidate& o) {
  return aimRow(o).lockTime;
}

std::optional<TrackPoint> rocketTrackPoint(Game& g, const AimCandidate& o) {
  const Player& p = g.sector.p;
  const double eye = MUZZLE_HEIGHT + p.lift;
  const double cy = centreHeight(o);
  const double d = math::hypot(o.x - p.x, o.z - p.z);
  const double straight = math::hypot(d, cy - eye);
  if (straight < TRACK_NEAREST || straight > ROCKET_RANGE) return std::nullopt;
  const Vec3 centre = camera(g, o.x, cy, o.z);
  if (!(centre.z > NEAR_PLANE)) return std::nullopt;
  const ScreenPoint sight = manualSightPosition(g);
  const double reach = ROCKET_RETICLE_RADIUS + focal(g) * std::max(7.0, o.r) / centre.z;
  if (std::fabs(project(g, centre).x - sight.x) > reach) return std::nullopt;
  const auto point = exposedPoint(g, playerViewpoint(g), o.ref);
  if (!point) return std::nullopt;
  const Vec3 c = camera(g, *point);
  if (!(c.z > NEAR_PLANE)) return std::nullopt;
  const ScreenPoint s = project(g, c);
  if (!onScreen(g, s)) return std::nullopt;
  const double off =
      manualAimOn(g) ? math::hypot(s.x - sight.x, s.y - sight.y) : std::fabs(s.x - g.page.W / 2);
  if (off > ROCKET_RETICLE_RADIUS) return std::nullopt;
  const Seg view{p.x, eye, p.z, point->x, point->y, point->z};
  if (firstFigure(g, view).kind != Blocker::None) return std::nullopt;
  return TrackPoint{*point, s};
}

std::optional<TrackPoint> airRocketTrackPoint(const Game& g, const AimCandidate& o) {
  const Player& p = g.sector.p;
  const double eye = MUZZLE_HEIGHT + p.lift;
  const Vec3 centre{o.x, centreHeight(o), o.z};
  const double straight = math::hypot(math::hypot(o.x - p.x, o.z - p.z), centre.y - eye);
  if (straight < TRACK_NEAREST || straight > ROCKET_RANGE) return std::nullopt;
  const Vec3 c = viewOf(g)(centre);
  if (!(c.z > NEAR_PLANE)) return std::nullopt;
  const ScreenPoint s = project(g, c);
  if (!onScreen(g, s)) return std::nullopt;
  if (g.sector.lock.target == o.ref) {
    // A held lock no longer needs the reticle, only the bearing.
    const double err = std::fabs(wrap(math::atan2(o.x - p.x, o.z - p.z) - aimYaw(g)));
    if (err > AIR_LOCK_RELEASE_ANGLE) return std::nullopt;
  } else {
    // A UFO is taken by its sideways offset alone, even under the hand-steered sight.
    const ScreenPoint sight = manualSightPosition(g);
    const bool sideways = !manualAimOn(g) || o.ref.kind == TargetRef::Kind::Ufo;
    const double off =
        sideways ? std::fabs(s.x - sight.x) : math::hypot(s.x - sight.x, s.y - sight.y);
    if (off > ROCKET_RETICLE_RADIUS) return std::nullopt;
  }
  const Seg view{p.x, eye, p.z, centre.x, centre.y, centre.z};
  if (firstFigure(g, view).kind != Blocker::None) return std::nullopt;
  return TrackPoint{centre, s};
}

std::optional<TrackPoint> trackPoint(Game& g, const AimCandidate& o) {
  return o.air ? airRocketTrackPoint(g, o) : rocketTrackPoint(g, o);
}

void updateLock(Game& g, double dt) {
  if (g.sector.weapon == Weapon::Laser && g.sector.p.laserReady) {
    updateLaserLock(g, dt);
    return;
  }
  const std::optional<AimCandidate> winner = pickTarget(g);
  if (!winner && holdLostCannonLock(g)) return;
  g.sector.sight.cannonMissSince.reset();
  Lock& lock = g.sector.lock;
  const TargetRef ref = winner ? winner->ref : TargetRef{};
  if (!(ref == lock.target)) lock = {ref, 0, g.run.clock};
  if (winner) buildLock(g, dt, *winner);
}

void updateThreat(Game& g, double) {
  Threat& t = g.sector.threat;
  t.list.clear();
  // Whatever aims, aims at the decoy while it stands: no warning.
  if (g.sector.devices.ghost) {
    t.active = false;
    return;
  }
  double strongest = -1, bearing = 0;
  const auto consider = [&](TargetRef ref, double aim, double x, double z) {
    if (aim <= AIMING_ABOVE) return;
    t.list.push_back(ref);
    if (aim < strongest) return;  // equal aims: the later one sets the pan
    strongest = aim;
    bearing = math::atan2(x - g.sector.p.x, z - g.sector.p.z);
  };
  for (const Foe& f : g.sector.foes) consider(foeTarget(f.id), f.aim, f.x, f.z);
  for (const Ship& o : g.sector.ships) consider(shipTarget(o.id), o.aim, o.x, o.z);
  for (const Prop& o : g.sector.props)
    if (o.type == PropType::Turret) consider(propTarget(o.id), o.aim, o.x, o.z);
  if (const std::optional<Raider>& r = g.sector.raider)
    consider(hazardTarget(TargetRef::Kind::Raider), r->aim, r->x, r->z);
  if (t.list.empty()) {
    t.active = false;
    t.next = g.run.clock;
    return;
  }
  if (!t.active || g.run.clock >= t.next) {
    const double pan = clamp(math::sin(bearing - g.sector.p.a), -1, 1);
    alertTone(g, 420, .12, pan, Wave::Triangle);
    alertTone(g, 315, .15, pan, Wave::Triangle, .15);
    t.next = g.run.clock + (strongest > THREAT_URGENT ? THREAT_FAST : THREAT_SLOW);
  }
  t.active = true;
}

}  // namespace game
