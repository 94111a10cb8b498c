/*
 * Runs one meteor at a time, held in an optional slot of the sector. updateMeteor spawns it when
 * the clock reaches meteorDue, moves it, and passes it to finishMeteor once it is low enough.
 * finishMeteor is the common end for a kill and an impact: it throws debris, scores or strikes the
 * ground, then empties the slot and sets the next due time. An impact also records a timed shock
 * and adds a crater with rim props, which outlast the meteor.
 */
#include "hazards/meteors.h"

#include <algorithm>
#include <string>

#include "base/math.h"
#include "base/numeric.h"
#include "combat/sector_flow.h"
#include "combat/shells.h"
#include "game/audio_types.h"
#include "game/game.h"
#include "game/props.h"
#include "game/random.h"
#include "hazards/debris.h"
#include "world/models.h"

namespace game {

namespace {
constexpr double SPAWN_NEAR = 58, SPAWN_FAR = 110, SPAWN_LIMIT = 175;
constexpr double SPAWN_LOW = 34, SPAWN_HIGH = 48;
constexpr double DRIFT = 1.25, SPIN = 1.6;
constexpr double STRIKE_HEIGHT = 1.5;
constexpr double NEXT_MIN = 28, NEXT_MAX = 48;
constexpr double SHOCK_DAMAGE = 45, SHOCK_FALL_OFF = .85;
constexpr double SHOCK_SHAKE = 1.3;
constexpr int RIM_SEGMENTS = 18;
constexpr double CRATER_MIN = 11, CRATER_MAX = 15;
constexpr DebrisThrow METEOR_DEBRIS{18, .45, 1.3, .5, 1.4, 3, 14, 8, 6, .5, false};

void say(Game& g, std::string text) {
  g.sector.meteorLine = {std::move(text), g.run.clock + METEOR_MESSAGE_SECONDS};
}

// The two gaps of a rim lie opposite each other.
bool rimGap(int i) {
  // A segment spans 20 degrees, so each pair leaves a 40-degree opening, and the pairs sit nine
  // segments, or 180 degrees, apart.
  return i == 2 || i == 3 || i == 11 || i == 12;
}

Prop rimSegment(Game& g, const Crater& c, int i) {
  const double a = c.phase + i * TAU / RIM_SEGMENTS;
  const double b = c.phase + (i + 1) * TAU / RIM_SEGMENTS;
  const double mid = (a + b) / 2;
  const double cx = c.x + math::sin(mid) * c.r, cz = c.z + math::cos(mid) * c.r;
  // The crest height varies between 2.5 and 4.1 from segment to segment.
  const double crest = 2.5 + 1.6 * (.5 + .5 * math::sin(i * 2.7 + c.phase));
  const struct {
    double radius, height;
  } rings[] = {{c.r - 2, 0}, {c.r - .25, crest}, {c.r + 2, 0}};
  std::vector<Vec3> v;
  double reach = 0;
  for (const auto& ring : rings)
    for (const double bearing : {a, b}) {
      // Vertices are relative to the segment's own centre, and reach, the farthest of them on the
      // ground plane, becomes the prop's radius.
      const Vec3 q{c.x + math::sin(bearing) * ring.radius - cx, ring.height,
                   c.z + math::cos(bearing) * ring.radius - cz};
      reach = std::max(reach, math::hypot(q.x, q.z));
      v.push_back(q);
    }
  Prop o = newProp(g, PropType::ImpactRim, cx, cz, reach);
  // The edge list depends on the push order above: 0 and 1 are the inner foot, 2 and 3 the crest,
  // 4 and 5 the outer foot, with bearing a before b in each pair.
  o.model = makeMesh(
      std::move(v),
      {{0, 1}, {2, 3}, {4, 5}, {0, 2}, {2, 4}, {4, 0}, {1, 3}, {3, 5}, {5, 1}, {0, 3}, {2, 5}});
  o.sz = 1;
  o.a = 0;
  return o;
}

void strikeGround(Game& g, const Meteor& m) {
  say(g, "METEOR SURFACE IMPACT");
  g.sector.meteorShock = MeteorShock{m.x, m.z, g.run.clock};
  addImpactCrater(g, m);
  const Player& p = g.sector.p;
  const double d = math::hypot(p.x - m.x, p.z - m.z);
  if (!(d < METEOR_BLAST_RADIUS)) return;
  const double damage = meteorShockDamage(d);
  damagePlayer(g, damage, true, {AttackerKind::Meteor, 0, VehicleKind::Normal, m.x, m.z, m.a},
               HitCause::MeteorImpact);
  say(g, "METEOR SHOCKWAVE • -" + numberText(damage) + "% ARMOR");
  g.run.impactShake = std::max(g.run.impactShake, SHOCK_SHAKE);
}
}  // namespace

double meteorShockDamage(double d) {
  if (!(d < METEOR_BLAST_RADIUS)) return 0;
  // At 12 m the share is .5 to the power .85, about .555, which gives 25 armour. Near the rim the
  // result would round to 0, so it is raised to 1.
  const double share = math::pow(1 - d / METEOR_BLAST_RADIUS, SHOCK_FALL_OFF);
  return std::max(1.0, roundHalfUp(SHOCK_DAMAGE * share));
}

void spawnMeteor(Game& g) {
  const Player& p = g.sector.p;
  Meteor m;
  const double bearing = rand(g, 0, TAU);
  const double d = rand(g, SPAWN_NEAR, SPAWN_FAR);
  // Near the sector's edge the clamp can bring the meteor closer to the player than SPAWN_NEAR.
  m.x = clamp(p.x + math::sin(bearing) * d, -SPAWN_LIMIT, SPAWN_LIMIT);
  m.z = clamp(p.z + math::cos(bearing) * d, -SPAWN_LIMIT, SPAWN_LIMIT);
  m.y = rand(g, SPAWN_LOW, SPAWN_HIGH);
  const double dir = rand(g, 0, TAU);
  m.vx = math::sin(dir) * DRIFT;
  m.vz = math::cos(dir) * DRIFT;
  m.model = rockMesh(g);
  m.a = rand(g, 0, TAU);
  g.sector.meteor = std::move(m);
  say(g, "METEOR DETECTED • LOCATE ON RADAR");
  alertTone(g, 780, .15);
  alertTone(g, 1120, .22, 0, Wave::Sine, .22);
}

void updateMeteor(Game& g, double dt) {
  std::optional<Meteor>& m = g.sector.meteor;
  // Checked before the early return below, since the shock outlives the meteor that caused it.
  if (g.sector.meteorShock && g.run.clock - g.sector.meteorShock->born > METEOR_SHOCK_SECONDS)
    g.sector.meteorShock.reset();
  if (!m) {
    if (g.run.clock >= g.sector.meteorDue) spawnMeteor(g);
    return;
  }
  m->x += m->vx * dt;
  m->z += m->vz * dt;
  m->y += m->vy * dt;
  m->a += SPIN * dt;
  if (m->y <= STRIKE_HEIGHT) finishMeteor(g, false);
}

void finishMeteor(Game& g, bool hit) {
  if (!g.sector.meteor) return;
  // The copy keeps position and heading usable whatever the calls below do to the slot.
  const Meteor m = *g.sector.meteor;
  throwDebris(g, m.x, std::max(1.0, m.y), m.z, METEOR_DEBRIS);
  soundEffect(g, SoundKind::Boom, m.x, m.z);
  if (hit) {
    g.run.score += METEOR_POINTS;
    say(g, "METEOR DESTROYED +750 PTS");
  } else {
    strikeGround(g, m);
  }
  clearLockOn(g, hazardTarget(TargetRef::Kind::Meteor));
  g.sector.meteor.reset();
  g.sector.meteorDue = g.run.clock + rand(g, NEXT_MIN, NEXT_MAX);
}

void addImpactCrater(Game& g, const Meteor& m) {
  const double r = rand(g, CRATER_MIN, CRATER_MAX);
  const Crater c{m.x, m.z, r, m.a, RIM_SEGMENTS, true};
  g.sector.terrain.craters.push_back(c);
  for (int i = 0; i < RIM_SEGMENTS; ++i)
    if (!rimGap(i)) addProp(g.sector, rimSegment(g, c, i));
}

}  // namespace game
