/*
 * Takes one target beacon at a time through a cycle: a random wait, arming, a spin-up during the
 * warning, a burst, then the next wait. The active field holds the armed beacon's id, 0 for none,
 * and next the clock time of the next arming; resetBeaconHazards sets both at sector build and
 * updateBeacons drives the cycle from there. The beacon is looked up by id each step, since it can
 * be destroyed before its time runs out.
 */
#include "hazards/beacons.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/math.h"
#include "base/numeric.h"
#include "combat/explosions.h"
#include "combat/ground_targets.h"
#include "combat/messages.h"
#include "combat/sector_flow.h"
#include "combat/shells.h"
#include "game/audio_types.h"
#include "game/game.h"
#include "game/props.h"

namespace game {

namespace {
constexpr double WARN_REACH = 65;  // m: the player hears of it within this
constexpr double FIRST_MIN = 22, FIRST_MAX = 48;
constexpr double NEXT_MIN = 25, NEXT_MAX = 55;
constexpr double SPIN_BASE = 1.4, HEAD_SPIN_UP = 18, CORE_SPIN_UP = 25;

double keepTurn(double a) {
  while (a >= TAU) a -= TAU;
  while (a < 0) a += TAU;
  return a;
}

Prop* activeBeacon(Game& g) {
  if (!g.sector.beacons.active) return nullptr;
  return findProp(g, g.sector.beacons.active);
}

void scheduleNext(Game& g) {
  g.sector.beacons.active = 0;
  g.sector.beacons.next = g.run.clock + beaconDelay(g, NEXT_MIN, NEXT_MAX);
}

// One of the beacons still standing turns unstable; none left ends the schedule.
void armOne(Game& g) {
  std::vector<Prop*> candidates;
  for (Prop& o : g.sector.props)
    if (o.type == PropType::Target && o.hp > 0) candidates.push_back(&o);
  // Infinity holds off further arming while one beacon is unstable; scheduleNext puts a finite
  // time back once that one is gone.
  g.sector.beacons.next = INFINITY;
  if (candidates.empty()) return;
  const double u = g.page.playRng.next();
  // With 5 candidates a draw of .73 gives 3.65, so index 3; the min keeps a product that reaches
  // the count from indexing past the end.
  const std::size_t pick =
      std::min(candidates.size() - 1, static_cast<std::size_t>(u * candidates.size()));
  Prop& o = *candidates[pick];
  o.armed = true;
  o.beaconWarning = g.run.clock;
  o.beaconEnd = g.run.clock + BEACON_WARNING;
  o.beaconSpin = g.run.clock * SPIN_BASE;
  g.sector.beacons.active = o.id;
  const Player& p = g.sector.p;
  if (math::hypot(o.x - p.x, o.z - p.z) >= WARN_REACH) return;
  notifyDefense(g, "BEACON UNSTABLE • KEEP CLEAR");
  alertTone(g, 620, .14, 0, Wave::Triangle, 0, .6);
  alertTone(g, 880, .18, 0, Wave::Triangle, .19, .6);
}

void explode(Game& g, const Prop& beacon) {
  const Prop o = beacon;  // the beacon leaves the list below
  scheduleNext(g);
  removeProp(g.sector, o.id);
  clearLockOn(g, propTarget(o.id));
  g.sector.beacons.bursts.push_back({o.x, o.z, g.run.clock, g.run.clock + BEACON_BURST_SECONDS});
  const std::size_t before = g.sector.fx.size();
  boom(g, o);
  // boom appends its pieces to fx, so the entries from the old size onward belong to this blast
  // and are retagged.
  for (std::size_t i = before; i < g.sector.fx.size(); ++i)
    g.sector.fx[i].kind = EffectKind::BeaconShard;
  const Player& p = g.sector.p;
  const double d = math::hypot(o.x - p.x, o.z - p.z);
  if (d < BEACON_RADIUS) {
    const double damage = beaconBlastDamage(d);
    notifyDefense(g, "BEACON BLAST • -" + numberText(damage) + "% ARMOR");
    damagePlayer(g, damage, true, {AttackerKind::Beacon, o.id, VehicleKind::Normal, o.x, o.z, o.a},
                 HitCause::BeaconExplosion);
  } else if (d < WARN_REACH) {
    notifyDefense(g, "BEACON EXPLODED");
  }
}
}  // namespace

double beaconDelay(Game& g, double lo, double hi) {
  return lo + g.page.playRng.next() * (hi - lo);
}

void resetBeaconHazards(Game& g) {
  g.sector.beacons = BeaconHazards{};
  g.sector.beacons.next = g.run.clock + beaconDelay(g, FIRST_MIN, FIRST_MAX);
}

double beaconBlastDamage(double d) {
  if (!(d < BEACON_RADIUS)) return 0;
  // Falls off linearly with a floor of 1: at 7 m it is 35 * .5 = 17.5, rounded to 18; at 13.9 m it
  // is .25, raised to 1.
  return std::max(1.0, roundHalfUp(BEACON_DAMAGE * (1 - d / BEACON_RADIUS)));
}

void updateBeacons(Game& g, double dt) {
  if (g.page.mode != Mode::Play || g.run.dead) return;
  BeaconHazards& h = g.sector.beacons;
  std::erase_if(h.bursts, [&g](const BeaconBurst& b) { return g.run.clock >= b.end; });
  // Comes before the arming check, so the fresh wait already applies and no other beacon is armed
  // in the same step.
  if (h.active && !activeBeacon(g)) scheduleNext(g);  // shot or blown away first
  if (!h.active && g.run.clock >= h.next) armOne(g);
  Prop* o = activeBeacon(g);
  if (!o) return;
  // Squaring k makes the spin-up start gently: 2 s into the warning k * k is .25 and the head
  // turns at 1.4 + 4.5 = 5.9 rad/s, against 19.4 at the blast.
  const double k = clamp((g.run.clock - o->beaconWarning) / BEACON_WARNING, 0, 1);
  o->a = keepTurn(o->a + dt * (SPIN_BASE + HEAD_SPIN_UP * k * k));
  o->beaconSpin = keepTurn(o->beaconSpin + dt * (SPIN_BASE + CORE_SPIN_UP * k * k));
  if (g.run.clock < o->beaconEnd) return;
  explode(g, *o);
}

}  // namespace game
