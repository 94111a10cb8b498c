/*
 * Brings three enemy craft into the sector and steps them: a UFO that crosses in a straight line,
 * a lander that comes down, sets out a raider and climbs away, and the raider, which walks toward
 * its aim point and launches missiles. The sector has one optional slot for each. When the UFO or
 * the lander goes, its slot is emptied and the clock time of its next visit is drawn; the raider
 * has no schedule and comes from a landing. updateLander steps the raider as well, so it carries
 * on after its lander has left or been destroyed.
 */
#include "hazards/craft.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/math.h"
#include "base/numeric.h"
#include "combat/aim.h"
#include "combat/collision.h"
#include "combat/drive.h"
#include "combat/explosions.h"
#include "combat/messages.h"
#include "combat/missiles.h"
#include "combat/shells.h"
#include "game/audio_types.h"
#include "game/game.h"
#include "game/random.h"
#include "hazards/debris.h"
#include "hazards/turrets.h"
#include "world/terrain.h"

namespace game {

namespace {
// UFO
constexpr double UFO_NEAR = 115, UFO_FAR = 150, UFO_LOW = 8, UFO_HIGH = 16;
constexpr double UFO_SPEED = 5.5, UFO_SPIN = 2.7, UFO_LEAVES_BEYOND = 225;
constexpr double UFO_NEXT_MIN = 20, UFO_NEXT_MAX = 35;
constexpr double UFO_SHOT_NEXT_MIN = 22, UFO_SHOT_NEXT_MAX = 38;
constexpr DebrisThrow UFO_DEBRIS{22, .7, 2, .6, 1.7, 4, 14, 8, 6, .6, true};
// Lander
constexpr double LANDER_NEAR = 46, LANDER_FAR = 88, LANDER_LIMIT = 170;
constexpr double LANDER_START = 22, LANDER_LEGS = 4.2, LANDER_TOP = 24;
constexpr double LANDER_SPIN = 1.4, LANDER_SINK = 5.5, LANDER_CLIMB = 6.2;
constexpr double LANDER_DROP_DELAY = 2.8, LANDER_STAY = 18;
constexpr double LANDING_BEEP_FIRST = .28, LANDING_BEEP_EVERY = .29;
constexpr double LANDER_NEXT_MIN = 36, LANDER_NEXT_MAX = 54;
constexpr double LANDER_SHOT_NEXT_MIN = 34, LANDER_SHOT_NEXT_MAX = 50;
constexpr DebrisThrow LANDER_DEBRIS{28, .9, 2.6, .6, 1.9, 4, 16, 10, 7, .65, true};
// Raider
constexpr double RAIDER_EXIT = 5.2;  // m from the lander's centre along its heading
constexpr double RAIDER_TURN = 2.2;  // rad/s
constexpr double RAIDER_STANDS_WITHIN = 22;
constexpr double RAIDER_AIM_MAX = 1.4, RAIDER_AIM_DECAY = 2;
constexpr double RAIDER_COOL_MIN = 3.5, RAIDER_COOL_MAX = 6;
constexpr double RAIDER_RELOAD_MIN = 5, RAIDER_RELOAD_MAX = 9;
constexpr double GAIT_PER_METRE = 3.1, BLEND_RATE = 10;
constexpr double MISSILE_AHEAD = 1.8, MISSILE_HEIGHT = 1.55, MISSILE_RADIUS = .95;
constexpr double MISSILE_LIFE = 22, MISSILE_EXTRA_SPEED = .8;
constexpr double SIGHT_ABOVE_BASE = 1.6;

void sayUfo(Game& g, std::string text, double seconds) {
  g.sector.ufoLine = {std::move(text), g.run.clock + seconds};
}

double distanceToPlayer(const Game& g, double x, double z) {
  return math::hypot(x - g.sector.p.x, z - g.sector.p.z);
}

// Empties the slot, so a reference to the craft itself is dead after this call; the lock is
// cleared too, so that no weapon stays locked on a missing target.
void ufoGone(Game& g, double nextMin, double nextMax) {
  clearLockOn(g, hazardTarget(TargetRef::Kind::Ufo));
  g.sector.ufo.reset();
  g.sector.ufoDue = g.run.clock + rand(g, nextMin, nextMax);
}

void landerGone(Game& g, double nextMin, double nextMax) {
  clearLockOn(g, hazardTarget(TargetRef::Kind::Lander));
  g.sector.lander.reset();
  g.sector.landerDue = g.run.clock + rand(g, nextMin, nextMax);
}

void landingBeep(Game& g, const Lander& o) {
  const Player& p = g.sector.p;
  const double d = distanceToPlayer(g, o.x, o.z);
  // The sine of the bearing relative to the heading: 0 straight ahead or behind, 1 directly to the
  // right, -1 to the left. The tone's last argument shrinks with distance, from .68 right beside
  // the craft to .34 at 100 m.
  const double pan = math::sin(math::atan2(o.x - p.x, o.z - p.z) - p.a);
  alertTone(g, 1175, .085, pan, Wave::Triangle, 0, .68 / (1 + d / 100));
}

// Moves the lander one way through Descending, Landed and Ascending. From 22 m above the ground it
// sinks 17.8 m in about 3.2 s, waits 2.8 s to drop the raider, stays 18 s more and climbs, unless
// ttl runs out first.
void stepLander(Game& g, Lander& o, double dt) {
  o.spin += LANDER_SPIN * dt;
  o.ttl -= dt;
  switch (o.state) {
    case LanderState::Descending:
      if (g.run.clock >= o.nextLandingBeep) {
        landingBeep(g, o);
        o.nextLandingBeep = g.run.clock + LANDING_BEEP_EVERY;
      }
      // The max stops a long step from sinking it below its resting height, and the .1 m tolerance
      // below counts it as landed just before it gets there.
      o.y = std::max(o.groundY, o.y - LANDER_SINK * dt);
      if (o.y <= o.groundY + .1) {
        o.state = LanderState::Landed;
        o.timer = g.run.clock + LANDER_DROP_DELAY;
      }
      break;
    case LanderState::Landed:
      if (g.run.clock < o.timer) break;
      if (!o.dropDone) {
        // Does nothing if an earlier raider is still alive; dropDone is set all the same, so this
        // landing makes no second attempt.
        spawnRaider(g);
        o.dropDone = true;
        o.timer = g.run.clock + LANDER_STAY;
      } else {
        o.state = LanderState::Ascending;
      }
      break;
    case LanderState::Ascending:
      o.y += LANDER_CLIMB * dt;
      // groundY includes the legs, so they are taken off to measure from the terrain: over ground
      // at 5 m, groundY is 9.2 and the craft leaves above 29.
      if (o.y > o.groundY - LANDER_LEGS + LANDER_TOP || o.ttl <= 0) {
        landerGone(g, LANDER_NEXT_MIN, LANDER_NEXT_MAX);
        sayUfo(g, "UFO LANDER DEPARTED", UFO_LEFT_SECONDS);
        // landerGone has destroyed the lander that o refers to, so the lifetime check after the
        // switch must not run.
        return;
      }
      break;
  }
  // Lifetime spent in the air or on the ground forces the climb; the next step then finds ttl used
  // up and removes the craft after a single step upward.
  if (o.ttl <= 0 && o.state != LanderState::Ascending) o.state = LanderState::Ascending;
}

// One step of the raider; false when it is gone.
bool stepRaider(Game& g, Raider& o, double dt) {
  const AimPoint t = enemyAimPoint(g);  // the decoy, once it exists, or the player
  o.cool -= dt;
  const double bearing = math::atan2(t.x - o.x, t.z - o.z);
  // Turns toward the target at a limited rate: a step of .05 s allows at most .11 rad either way.
  o.a += clamp(wrap(bearing - o.a), -RAIDER_TURN * dt, RAIDER_TURN * dt);
  const double d = math::hypot(t.x - o.x, t.z - o.z);
  if (d > RAIDER_STANDS_WITHIN) {
    const double step = o.speed * dt;
    // moved is the distance really covered, so the gait and walk blend follow it: a raider that
    // gets only a quarter of its step heads for a blend of .25. The .001 avoids dividing by zero
    // when the step is 0.
    const double moved = move(g, o, math::sin(o.a) * step, math::cos(o.a) * step, o.r);
    o.y = groundHeight(g, o.x, o.z) + RAIDER_HEIGHT;
    o.gait += moved * GAIT_PER_METRE;
    const double goal = std::min(1.0, moved / std::max(.001, step));
    // Capping the factor at 1 keeps a step longer than .1 s from overshooting the goal.
    o.walkBlend += (goal - o.walkBlend) * std::min(1.0, BLEND_RATE * dt);
  } else {
    o.walkBlend *= std::max(0.0, 1 - BLEND_RATE * dt);
  }
  const Vec3 eye{o.x, o.y, o.z};
  if (d < RAIDER_FIRE_RANGE && clearSight(g, eye, {t.x, SIGHT_ABOVE_BASE + t.lift, t.z})) {
    // Aim builds up in seconds of clear sight within range and drains twice as fast otherwise, so
    // half a second behind cover costs a full second of aim.
    o.aim = std::min(RAIDER_AIM_MAX, o.aim + dt);
    if (o.cool <= 0 && static_cast<int>(g.sector.missiles.size()) < MAX_MISSILES &&
        o.aim > RAIDER_FIRE_AIM) {
      launchRaiderMissile(g, o);
      o.cool = rand(g, RAIDER_RELOAD_MIN, RAIDER_RELOAD_MAX);
      // Both the reload and the aim start over, so the next launch needs a spent cooldown and a
      // fresh spell of clear sight.
      o.aim = 0;
      soundEffect(g, SoundKind::Rocket, o.x, o.z);
      notifyDefense(g, "CYCLOBOT LAUNCHED A MISSILE");
    }
  } else {
    o.aim = std::max(0.0, o.aim - RAIDER_AIM_DECAY * dt);
  }
  o.ttl -= dt;
  if (o.ttl > 0) return true;
  removeRaider(g);  // it vanishes without a word
  // removeRaider has emptied the slot o refers to; nothing may read o from here on.
  return false;
}
}  // namespace

void launchRaiderMissile(Game& g, Raider& o) {
  const Attacker from{AttackerKind::Raider, o.id, VehicleKind::Normal, o.x, o.z, o.a};
  // o.y stands RAIDER_HEIGHT above the terrain, so taking that off first puts the launch 1.55 m
  // above the ground under the raider.
  Missile m = launchedMissile(g, from, MISSILE_AHEAD, o.y - RAIDER_HEIGHT + MISSILE_HEIGHT,
                              TURRET_SPEED + MISSILE_EXTRA_SPEED);
  m.r = MISSILE_RADIUS;
  m.ttl = MISSILE_LIFE;
  g.sector.missiles.push_back(m);
}

void spawnUfo(Game& g) {
  const Player& p = g.sector.p;
  Ufo o;
  const double a = rand(g, 0, TAU);
  const double d = rand(g, UFO_NEAR, UFO_FAR);
  o.x = p.x + math::sin(a) * d;
  o.z = p.z + math::cos(a) * d;
  o.y = rand(g, UFO_LOW, UFO_HIGH);
  const double side = random(g) < .5 ? -1 : 1;
  // The course is at right angles to the line from the player: at a = 0 the craft appears straight
  // along z and flies along x. Its distance from a standing player therefore only grows; starting
  // 115 m away it passes 225 m after about 35 s, if ttl lasts that long.
  o.vx = math::cos(a) * UFO_SPEED * side;
  o.vz = -math::sin(a) * UFO_SPEED * side;
  g.sector.ufo = o;
  sayUfo(g, "UFO IN SECTOR • LOCK AND FIRE ROCKET", UFO_MESSAGE_SECONDS);
  alertTone(g, 490, .16);
  alertTone(g, 910, .22, 0, Wave::Sine, .22);
}

void updateUfo(Game& g, double dt) {
  std::optional<Ufo>& o = g.sector.ufo;
  if (!o) {
    if (g.run.clock >= g.sector.ufoDue) spawnUfo(g);
    return;
  }
  o->x += o->vx * dt;
  o->z += o->vz * dt;
  o->spin += UFO_SPIN * dt;
  o->ttl -= dt;
  // Measured from where the player is now, so driving away from the craft can also end its visit.
  if (o->ttl > 0 && distanceToPlayer(g, o->x, o->z) <= UFO_LEAVES_BEYOND) return;
  ufoGone(g, UFO_NEXT_MIN, UFO_NEXT_MAX);
  sayUfo(g, "UFO LEFT SECTOR", UFO_LEFT_SECONDS);
}

namespace {
// A craft shot down: its debris and blast, the reward and the message.
template <class Craft>
void shotDown(Game& g, const Craft& o, const DebrisThrow& debris, double points, int rockets,
              const char* text) {
  throwDebris(g, o.x, o.y, o.z, debris);
  soundEffect(g, SoundKind::Boom, o.x, o.z);
  g.run.score += points;
  g.sector.p.ammo += rockets;
  sayUfo(g, text, UFO_MESSAGE_SECONDS);
}
}  // namespace

void finishUfo(Game& g) {
  if (!g.sector.ufo) return;
  // shotDown reads the craft through a reference into the slot, so it has to run before ufoGone
  // empties it.
  shotDown(g, *g.sector.ufo, UFO_DEBRIS, UFO_POINTS, UFO_ROCKETS,
           "UFO DESTROYED • +1500 PTS • +2 ROCKETS");
  ufoGone(g, UFO_SHOT_NEXT_MIN, UFO_SHOT_NEXT_MAX);
}

void spawnLander(Game& g) {
  const Player& p = g.sector.p;
  Lander o;
  const double a = rand(g, 0, TAU);
  const double d = rand(g, LANDER_NEAR, LANDER_FAR);
  // Clamping to the limit can bring it closer than the 46 m minimum: with the player at x = 160,
  // an offset of 60 ends at 170, only 10 m away along x.
  o.x = clamp(p.x + math::sin(a) * d, -LANDER_LIMIT, LANDER_LIMIT);
  o.z = clamp(p.z + math::cos(a) * d, -LANDER_LIMIT, LANDER_LIMIT);
  // Heights count from the ground under it, so it never lands inside a hill.
  const double ground = groundHeight(g, o.x, o.z);
  o.y = ground + LANDER_START;
  o.groundY = ground + LANDER_LEGS;
  o.a = rand(g, 0, TAU);
  o.nextLandingBeep = g.run.clock + LANDING_BEEP_FIRST;
  g.sector.lander = o;
  sayUfo(g, "LARGE UFO LANDER! ROCKET ONLY", UFO_MESSAGE_SECONDS);
  alertTone(g, 360, .22);
  alertTone(g, 690, .3, 0, Wave::Triangle, .16);
}

void updateLander(Game& g, double dt) {
  if (!g.sector.lander) {
    if (g.run.clock >= g.sector.landerDue) spawnLander(g);
  } else {
    stepLander(g, *g.sector.lander, dt);
  }
  // Checked after the lander's step, so a raider dropped in this step also takes its first step
  // now.
  if (g.sector.raider) stepRaider(g, *g.sector.raider, dt);
}

void finishLander(Game& g) {
  if (!g.sector.lander) return;
  shotDown(g, *g.sector.lander, LANDER_DEBRIS, LANDER_POINTS, LANDER_ROCKETS,
           "UFO LANDER DESTROYED • +5 ROCKETS");
  landerGone(g, LANDER_SHOT_NEXT_MIN, LANDER_SHOT_NEXT_MAX);
}

void spawnRaider(Game& g) {
  // Needs a lander to come out of and allows one raider at a time.
  if (!g.sector.lander || g.sector.raider) return;
  const Lander& l = *g.sector.lander;
  Raider o;
  o.id = g.page.nextId++;
  o.x = l.x + math::sin(l.a) * RAIDER_EXIT;
  o.z = l.z + math::cos(l.a) * RAIDER_EXIT;
  o.y = groundHeight(g, o.x, o.z) + RAIDER_HEIGHT;
  o.a = l.a;
  o.cool = rand(g, RAIDER_COOL_MIN, RAIDER_COOL_MAX);
  g.sector.raider = o;
  notifyDefense(g, "LANDING • ELIMINATE CYCLOBOT");
}

void removeRaider(Game& g, bool killed) {
  if (!g.sector.raider) return;
  const uint32_t id = g.sector.raider->id;
  // The ids are gathered first because removeMissile changes the list being walked. The raider's
  // missiles in flight go with it, whether it was killed or its time ran out.
  std::vector<uint32_t> own;
  for (const Missile& m : g.sector.missiles)
    if (m.launcher == id) own.push_back(m.id);
  for (const uint32_t m : own) removeMissile(g, m);
  clearLockOn(g, hazardTarget(TargetRef::Kind::Raider));
  g.sector.raider.reset();
  if (!killed) return;
  g.run.score += RAIDER_POINTS;
  notifyDefense(g, "CYCLOBOT DISABLED +900 PTS");
}

void hitRaider(Game& g, bool rocket) {
  if (!g.sector.raider) return;
  Raider& o = *g.sector.raider;
  // A rocket counts double; hp may fall below 0, which destroys it just the same.
  o.hp -= rocket ? 2 : 1;
  if (o.hp > 0) {
    soundEffect(g, SoundKind::Impact, o.x, o.z);
    return;
  }
  destroyRaider(g);
}

void destroyRaider(Game& g) {
  if (!g.sector.raider) return;
  const Raider& o = *g.sector.raider;
  // It bursts like a beacon.
  Prop wreck;
  wreck.type = PropType::Target;
  wreck.x = o.x;
  wreck.z = o.z;
  wreck.a = o.a;
  // The wreck is a local prop that only tells boom what burst and where; it never joins the
  // sector's props. The blast comes before removeRaider, which ends the life of the raider o
  // refers to.
  boom(g, wreck);
  removeRaider(g, true);
}

}  // namespace game
