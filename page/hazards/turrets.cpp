#include "hazards/turrets.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "base/math.h"
#include "base/numeric.h"
#include "combat/aim.h"
#include "combat/collision.h"
#include "combat/explosions.h"
#include "combat/field_devices.h"
#include "combat/messages.h"
#include "combat/missiles.h"
#include "combat/sector_flow.h"
#include "game/audio_types.h"
#include "game/game.h"
#include "game/random.h"
#include "world/worlds.h"

namespace game {

namespace {
constexpr double HEAD_TURN = 1.55;  // rad/s
constexpr double ON_TARGET = .12;   // rad
constexpr double RELOAD_MIN = 18, RELOAD_MAX = 28;
constexpr double LAUNCH_AHEAD = 3, LAUNCH_HEIGHT = 2.5;
constexpr double HOMING = 1.35;            // of the way per second the direction turns
constexpr double AIM_ABOVE_BASE = 1.6;     // m: missiles home on this height over the base
constexpr double TURRET_BLOCKS_BELOW = 3;  // m: a missile this low bursts over a turret
constexpr double TURRET_BLOCK_SHARE = .85;
constexpr double PLAYER_HIT = 1.8;  // m from the aim point
constexpr double DECOY_HIT = 2.1;   // m from the decoy's aim point
constexpr double ALARM_MIN = .28, ALARM_MAX = 1.8, ALARM_PER_METRE = 1.0 / 55;

bool ownMissileInAir(const Game& g, uint32_t turret) {
  return std::any_of(g.sector.missiles.begin(), g.sector.missiles.end(),
                     [turret](const Missile& m) { return m.launcher == turret; });
}

void launch(Game& g, Prop& t) {
  const Attacker from{AttackerKind::Turret, t.id, VehicleKind::Normal, t.x, t.z, t.ta};
  g.sector.missiles.push_back(launchedMissile(g, from, LAUNCH_AHEAD, LAUNCH_HEIGHT, TURRET_SPEED));
  soundEffect(g, SoundKind::Rocket, t.x, t.z);
  notifyDefense(g, "WARNING! INCOMING MISSILE");
}

void updateTurret(Game& g, Prop& t, double dt) {
  const AimPoint target = enemyAimPoint(g);
  const double d = math::hypot(target.x - t.x, target.z - t.z);
  const double a = math::atan2(target.x - t.x, target.z - t.z);
  t.ta += clamp(wrap(a - t.ta), -HEAD_TURN * dt, HEAD_TURN * dt);
  t.cool -= dt;
  const bool ready =
      d > TURRET_NEAREST && d < TURRET_RANGE && std::fabs(wrap(a - t.ta)) < ON_TARGET &&
      t.cool <= 0 && static_cast<int>(g.sector.missiles.size()) < MAX_MISSILES &&
      !ownMissileInAir(g, t.id) &&
      clearSight(g, {t.x, t.y, t.z}, {target.x, AIM_ABOVE_BASE + target.lift, target.z});
  if (!ready) {
    t.aim = 0;  // any break starts the count again
    return;
  }
  t.aim += dt;
  if (t.aim < TURRET_AIM_TIME) return;
  launch(g, t);
  t.cool = rand(g, RELOAD_MIN, RELOAD_MAX);
  t.aim = 0;
}

// Turns the missile toward (x, y, z) by a share of the way and renormalises.
void steer(Missile& m, double x, double y, double z, double dt) {
  const double k = std::min(1.0, HOMING * dt);
  const double ux = x - m.x, uy = y - m.y, uz = z - m.z;
  const double len = std::sqrt(ux * ux + uy * uy + uz * uz);
  if (len > 0) {
    m.dx += (ux / len - m.dx) * k;
    m.dy += (uy / len - m.dy) * k;
    m.dz += (uz / len - m.dz) * k;
  }
  const double n = std::sqrt(m.dx * m.dx + m.dy * m.dy + m.dz * m.dz);
  if (n > 0) {
    m.dx /= n;
    m.dy /= n;
    m.dz /= n;
  }
}

bool overAnotherTurret(const Game& g, const Missile& m, const Seg& s) {
  if (m.y >= TURRET_BLOCKS_BELOW) return false;
  for (const Prop& o : g.sector.props)
    if (o.type == PropType::Turret && o.id != m.launcher &&
        segDist(o.x, o.z, s.ax, s.az, s.bx, s.bz) < TURRET_BLOCK_SHARE * m.r)
      return true;
  return false;
}

// One missile's step; true when it is gone.
bool flyMissile(Game& g, Missile& m, double dt) {
  // A missile that took the decoy keeps to its place after it collapsed; one
  // launched before it stood takes it now.
  if (!m.decoy) m.decoy = activeDecoy(g);
  const Player& p = g.sector.p;
  const double aimY = AIM_ABOVE_BASE + p.lift;
  const std::optional<DecoyPoint> decoy = m.decoy;
  const double decoyY = decoy ? AIM_ABOVE_BASE + decoy->lift : aimY;
  if (decoy)
    steer(m, decoy->x, decoyY, decoy->z, dt);
  else
    steer(m, p.x, aimY, p.z, dt);
  Seg seg{m.x, m.y, m.z, 0, 0, 0};
  const double step = m.spd * dt * phys(g).projectile;
  m.x += m.dx * step;
  m.y += m.dy * step;
  m.z += m.dz * step;
  m.ttl -= dt;
  seg.bx = m.x;
  seg.by = m.y;
  seg.bz = m.z;
  const uint32_t id = m.id;
  if (m.ttl <= 0) {
    removeMissile(g, id);
    return true;
  }
  const Blocking hit = firstFigure(g, seg);
  if (hit.kind != Blocker::None) {
    if (hit.kind == Blocker::Prop) destroyFigure(g, g.sector.props[hit.index].id);
    removeMissile(g, id);
    return true;
  }
  if (overAnotherTurret(g, m, seg)) {
    removeMissile(g, id);
    return true;
  }
  if (decoy && hitAir({decoy->x, decoyY, decoy->z, DECOY_HIT}, seg)) {
    removeMissile(g, id);
    const std::optional<Ghost>& standing = g.sector.devices.ghost;
    if (standing && standing->id == decoy->id) collapseGhost(g, true);
    return true;
  }
  if (hitAir({p.x, aimY, p.z, PLAYER_HIT}, seg)) {
    const Attacker source = m.source;
    removeMissile(g, id);
    damagePlayer(g, MISSILE_DAMAGE, true, source, HitCause::GuidedMissile);
    notifyDefense(g, "MISSILE HIT • -18%");
    return true;
  }
  return false;
}

void soundAlarm(Game& g) {
  const Player& p = g.sector.p;
  if (g.sector.missiles.empty() || g.run.clock < g.sector.nextMissileAlarm) return;
  const Missile* nearest = nullptr;
  double best = 0;
  for (const Missile& m : g.sector.missiles) {
    const double d = math::hypot(m.x - p.x, m.z - p.z);
    if (!nearest || d <= best) {  // equal distances: the later one
      nearest = &m;
      best = d;
    }
  }
  const double pan = math::sin(math::atan2(nearest->x - p.x, nearest->z - p.z) - p.a);
  alertTone(g, 900, .1, pan, Wave::Triangle);
  alertTone(g, 480, .12, pan, Wave::Triangle, .13);
  g.sector.nextMissileAlarm = g.run.clock + clamp(best * ALARM_PER_METRE, ALARM_MIN, ALARM_MAX);
}
}  // namespace

void updateTurrets(Game& g, double dt) {
  for (Prop& o : g.sector.props)
    if (o.type == PropType::Turret) updateTurret(g, o, dt);
}

void updateMissiles(Game& g, double dt) {
  // Missiles leave the list on the way: walk the ids as they stood, and a
  // missile gone in its own step takes no further part this step.
  std::vector<uint32_t> ids;
  for (const Missile& m : g.sector.missiles) ids.push_back(m.id);
  for (const uint32_t id : ids) {
    const auto it = std::find_if(g.sector.missiles.begin(), g.sector.missiles.end(),
                                 [id](const Missile& m) { return m.id == id; });
    if (it == g.sector.missiles.end()) continue;
    flyMissile(g, *it, dt);
  }
  soundAlarm(g);
}

}  // namespace game
