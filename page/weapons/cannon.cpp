#include "weapons/cannon.h"

#include <algorithm>
#include <cmath>

#include "base/math.h"
#include "base/numeric.h"
#include "combat/collision.h"
#include "combat/ground_targets.h"
#include "combat/shells.h"
#include "game/game.h"
#include "weapons/aim_candidates.h"
#include "weapons/sight.h"
#include "world/terrain.h"
#include "world/view.h"
#include "world/worlds.h"

namespace game {

namespace {

constexpr double REACH_WIDTH = 7;   // m either side of the aim a target may stand
constexpr double REACH_BEYOND = 7;  // m past the target the path is followed
constexpr double PATH_STEP = 5;     // m of horizontal distance per tested piece of path
constexpr double SPENT_BELOW = .03;
constexpr double EDGE_PENALTY = .007;  // a part's centre is preferred to its edges
constexpr double HEIGHT_WEIGHT = .001;
constexpr double PLAYER_SHELL_DAMAGE = 1;
constexpr int INTERCEPT_PASSES = 8;
constexpr double INTERCEPT_LIFE = 12, INTERCEPT_SPARE = 1.5;  // s

struct Candidate {
  Vec3 at;
  bool centre;
};

Vec3 place(const Pose& at, const Vec3& v) {
  const double c = math::cos(at.angle), s = math::sin(at.angle);
  return {at.x + (v.x * c + v.z * s) * at.scale, v.y * at.scale + at.lift,
          at.z + (-v.x * s + v.z * c) * at.scale};
}

// Each part's centre, then every other vertex pulled a quarter of the way in.
std::vector<Candidate> candidates(const Game& g, TargetRef o) {
  std::vector<Candidate> out;
  for (const TargetPart& part : targetParts(g, o)) {
    if (!part.mesh || part.mesh->v.empty()) continue;
    const std::vector<Vec3>& v = part.mesh->v;
    Vec3 c;
    for (const Vec3& q : v) c = {c.x + q.x, c.y + q.y, c.z + q.z};
    const double n = static_cast<double>(v.size());
    c = {c.x / n, c.y / n, c.z / n};
    out.push_back({place(part.at, c), true});
    for (std::size_t i = 0; i < v.size(); i += 2) {
      const Vec3 q{v[i].x + (c.x - v[i].x) / 4, v[i].y + (c.y - v[i].y) / 4,
                   v[i].z + (c.z - v[i].z) / 4};
      out.push_back({place(part.at, q), false});
    }
  }
  return out;
}

double aimError(const Viewpoint& from, const Candidate& k) {
  const double bearing = math::atan2(k.at.x - from.x, k.at.z - from.z);
  return std::fabs(wrap(bearing - from.heading)) + std::fabs(k.at.y - from.eye) * HEIGHT_WEIGHT +
         (k.centre ? 0 : EDGE_PENALTY);
}

// One piece of the shell path: the target is met before any cover, or the
// cover or the ground comes first.
enum class Reach { Unknown, Hit, Miss };
Reach pathPiece(const Game& g, TargetRef o, const Vec3& a, const Vec3& b) {
  const Seg seg{a.x, a.y, a.z, b.x, b.y, b.z};
  const double t = groundHit(g, o, seg);
  const double cover =
      std::min(firstObstacle(g, seg).t, surfaceRayHit(g, a.x, a.y, a.z, b.x, b.y, b.z));
  if (std::isfinite(cover) && cover <= t) return Reach::Miss;
  if (std::isfinite(t)) return Reach::Hit;
  return b.y < SPENT_BELOW ? Reach::Miss : Reach::Unknown;
}

// The meteor under the cannon's lock, seen and (under the hand-steered sight)
// covered by the sight: the shell is sent to meet it.
bool interceptingMeteor(Game& g) {
  const std::optional<Meteor>& m = g.sector.meteor;
  if (!m || g.sector.weapon != Weapon::Cannon ||
      !(g.sector.lock.target == hazardTarget(TargetRef::Kind::Meteor)))
    return false;
  const auto o = findCandidate(g, g.sector.lock.target);
  if (!o || !aimVisible(g, *o)) return false;
  if (!manualAimOn(g)) return true;
  const Vec3 c = camera(g, m->x, m->y, m->z);
  if (!(c.z > 0)) return false;
  const ScreenPoint at = project(g, c), sight = sightPosition(g);
  const double reach = std::max(12.0, m->r * focal(g) / std::max(NEAR_PLANE, c.z));
  return math::hypot(at.x - sight.x, at.y - sight.y) <= reach;
}

// Aims the shell from its muzzle at where the meteor will be when it gets there.
void aimAtMeteor(const Game& g, Shot& s) {
  const Meteor& m = *g.sector.meteor;
  const Player& p = g.sector.p;
  const Vec3 from{s.x, s.y, s.z};
  double t = math::hypot(m.x - p.x, m.z - p.z) / s.spd;
  Vec3 at{};
  for (int i = 0; i < INTERCEPT_PASSES; ++i) {
    at = {m.x + m.vx * t, m.y + m.vy * t, m.z + m.vz * t};
    t = math::hypot(math::hypot(at.x - from.x, at.y - from.y), at.z - from.z) / s.spd;
  }
  at = {m.x + m.vx * t, m.y + m.vy * t, m.z + m.vz * t};
  const double len = math::hypot(math::hypot(at.x - from.x, at.y - from.y), at.z - from.z);
  if (len > 0) {
    s.dx = (at.x - from.x) / len;
    s.dy = (at.y - from.y) / len;
    s.dz = (at.z - from.z) / len;
  }
  s.air = true;
  s.ttl = std::min(INTERCEPT_LIFE, t + INTERCEPT_SPARE);
}

// The player's shell along the aim: level unless the sight is steered by hand,
// then pitched to pass the sighted point at the zeroing range.
void shoot(Game& g) {
  const Player& p = g.sector.p;
  Shot s = newShot(g, p.x, p.z, aimYaw(g));
  s.spd = PLAYER_SPEED * phys(g).projectile;
  s.ttl = PLAYER_RANGE / s.spd;
  s.owner = true;
  s.damage = PLAYER_SHELL_DAMAGE;
  s.y = MUZZLE_HEIGHT + p.lift;
  if (interceptingMeteor(g)) {
    aimAtMeteor(g, s);
  } else if (manualAimOn(g)) {
    const double pitch = aimPitch(g);
    s.dx *= math::cos(pitch);
    s.dz *= math::cos(pitch);
    s.dy = math::sin(pitch);
  }
  g.sector.shots.push_back(s);
}

}  // namespace

bool fireCannon(Game& g) {
  Player& p = g.sector.p;
  if (p.cool > 0) return false;
  shoot(g);
  soundEffect(g, SoundKind::Shot);
  p.cool = RELOAD;
  return true;
}

Vec3 cannonPathPoint(const Game& g, double d, bool useAim) {
  const Player& p = g.sector.p;
  const double a = useAim ? aimYaw(g) : p.a;
  const double pitch = useAim ? aimPitch(g) : 0;
  const double h = d - MUZZLE_AHEAD;
  const double t = h / (PLAYER_SPEED * phys(g).projectile * math::cos(pitch));
  const double y =
      MUZZLE_HEIGHT + p.lift + h * math::tan(pitch) - SHELL_GRAVITY / 2 * phys(g).gravity * t * t;
  return {p.x + math::sin(a) * d, y, p.z + math::cos(a) * d};
}

bool aimedGround(const Game& g, TargetRef o) {
  double ox = 0, oz = 0;
  if (!targetPosition(g, o, ox, oz)) return false;
  const Player& p = g.sector.p;
  const double aim = aimYaw(g);
  const double d = math::hypot(ox - p.x, oz - p.z);
  const double ahead = (ox - p.x) * math::sin(aim) + (oz - p.z) * math::cos(aim);
  if (ahead < 0) return false;
  const double off = std::fabs(wrap(math::atan2(ox - p.x, oz - p.z) - aim));
  if (off > math::atan2(REACH_WIDTH, std::max(1.0, d))) return false;
  const double end = std::min(PLAYER_RANGE, ahead + REACH_BEYOND);
  const int pieces = std::max(1, static_cast<int>(std::ceil((end - MUZZLE_AHEAD) / PATH_STEP)));
  Vec3 a = cannonPathPoint(g, MUZZLE_AHEAD);
  for (int i = 1; i <= pieces; ++i) {
    const Vec3 b = cannonPathPoint(g, MUZZLE_AHEAD + (end - MUZZLE_AHEAD) * i / pieces);
    const Reach r = pathPiece(g, o, a, b);
    if (r != Reach::Unknown) return r == Reach::Hit;
    a = b;
  }
  return false;
}

Viewpoint playerViewpoint(const Game& g) {
  const Player& p = g.sector.p;
  return {p.x, p.z, MUZZLE_HEIGHT + p.lift, aimYaw(g), true};
}

std::optional<Vec3> exposedPoint(const Game& g, const Viewpoint& from, TargetRef o) {
  // Under the player's hand the point nearest the sight on screen is wanted.
  const bool bySight = from.player && manualAimOn(g);
  const ScreenPoint sight =
      g.sector.weapon == Weapon::Rocket ? manualSightPosition(g) : sightPosition(g);
  const View eye = viewOf(g);
  std::optional<Vec3> best;
  double bestError = 0;
  for (const Candidate& k : candidates(g, o)) {
    double error = 0;
    if (bySight) {
      const Vec3 c = eye(k.at);
      if (c.z <= NEAR_PLANE) continue;
      const ScreenPoint at = project(g, c);
      error =
          math::hypot(at.x - sight.x, at.y - sight.y) / focal(g) + (k.centre ? 0 : EDGE_PENALTY);
    } else {
      error = aimError(from, k);
    }
    if (best && error >= bestError) continue;
    const Seg view{from.x, from.eye, from.z, k.at.x, k.at.y, k.at.z};
    if (firstFigure(g, view).kind != Blocker::None) continue;
    best = k.at;
    bestError = error;
  }
  return best;
}

bool visibleGround(Game& g, TargetRef o) {
  VisibilityCache& cache = g.sector.visibility;
  if (cache.step != g.run.steps || cache.clock != g.run.clock || cache.heading != g.sector.p.a) {
    cache = {g.run.steps, g.run.clock, g.sector.p.a, {}};
  }
  for (const auto& [ref, seen] : cache.seen)
    if (ref == o) return seen;
  const bool seen = exposedPoint(g, playerViewpoint(g), o).has_value();
  cache.seen.push_back({o, seen});
  return seen;
}

void fireHeld(Game& g, double) {
  if (g.input.keys.has(HeldKey::Space) || g.input.keys.has(HeldKey::CannonFire)) fireCannon(g);
}

}  // namespace game
