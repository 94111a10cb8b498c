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
#include "weapons/sight.h"
#include "world/view.h"

namespace game {

namespace {
constexpr double TRACK_NEAREST = .8;  // m: closer than this nothing is tracked
constexpr double METRIC_PER_METRE = .0001, MANUAL_METRIC_PER_METRE = .00001;
constexpr double LOCK_REPEAT = 1.5;                     // s between beeps of a held lock
constexpr double THREAT_FAST = .38, THREAT_SLOW = .73;  // s between warnings
constexpr double THREAT_URGENT = .75;                   // aim above which the warning hurries

// The height an object is seen at: its own, else 1.6 m over the ground plane.
double centreHeight(const Game& g, TargetRef o) {
  if (o.kind == TargetRef::Kind::Prop)
    if (const Prop* p = findProp(g, o.id); p && p->y != 0) return p->y;
  return MUZZLE_HEIGHT;
}

bool onScreen(const Game& g, const ScreenPoint& s) {
  return s.x >= 0 && s.x <= g.page.W && s.y >= 0 && s.y <= g.page.H;
}

// How good a pick an eligible candidate is (smaller is better); nothing when it
// is not eligible. The rocket's track point, costly to find, is found once.
std::optional<double> pickMetric(Game& g, const AimCandidate& o) {
  const Player& p = g.sector.p;
  const double d = math::hypot(o.x - p.x, o.z - p.z);
  if (g.sector.weapon == Weapon::Rocket) {
    const auto track = rocketTrackPoint(g, o);
    if (!track) return std::nullopt;
    if (manualAimOn(g)) {
      const ScreenPoint sight = manualSightPosition(g);
      const double off = math::hypot(track->screen.x - sight.x, track->screen.y - sight.y);
      return off / std::max(1.0, focal(g)) + d * MANUAL_METRIC_PER_METRE;
    }
  } else if (d >= aimRange(g, o) || !aimedGround(g, o.ref)) {
    return std::nullopt;
  }
  // The per-kind bonus joins with the flying kinds.
  const double err = std::fabs(wrap(math::atan2(o.x - p.x, o.z - p.z) - aimYaw(g)));
  return err + d * METRIC_PER_METRE;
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

std::optional<AimCandidate> findCandidate(const Game& g, TargetRef o) {
  if (o.kind == TargetRef::Kind::None) return std::nullopt;
  for (const AimCandidate& c : aimCandidates(g))
    if (c.ref == o) return c;
  return std::nullopt;
}

double lockTime(const AimCandidate&) {
  // Missiles (.65 s) and the raider (.8 s) bring their own times.
  return 1.05;
}

std::optional<TrackPoint> rocketTrackPoint(Game& g, const AimCandidate& o) {
  const Player& p = g.sector.p;
  const double eye = MUZZLE_HEIGHT + p.lift;
  const double cy = centreHeight(g, o.ref);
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

void updateLock(Game& g, double dt) {
  // The laser's own lock takes over here once the laser exists.
  const std::optional<AimCandidate> winner = pickTarget(g);
  if (!winner && holdLostCannonLock(g)) return;
  g.sector.sight.cannonMissSince.reset();
  Lock& lock = g.sector.lock;
  const TargetRef ref = winner ? winner->ref : TargetRef{};
  if (!(ref == lock.target)) lock = {ref, 0, g.run.clock};
  if (winner) buildLock(g, dt, *winner);
}

void updateThreat(Game& g, double) {
  // The ghost decoy silences the warning once it exists.
  Threat& t = g.sector.threat;
  t.list.clear();
  double strongest = -1, bearing = 0;
  const auto consider = [&](TargetRef ref, double aim, double x, double z) {
    if (aim <= AIMING_ABOVE) return;
    t.list.push_back(ref);
    if (aim < strongest) return;  // equal aims: the later one sets the pan
    strongest = aim;
    bearing = math::atan2(x - g.sector.p.x, z - g.sector.p.z);
  };
  for (const Foe& f : g.sector.foes) consider(foeTarget(f.id), f.aim, f.x, f.z);
  for (const Prop& o : g.sector.props)
    if (o.type == PropType::Turret) consider(propTarget(o.id), o.aim, o.x, o.z);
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
