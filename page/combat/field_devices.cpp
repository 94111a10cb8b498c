/*
 * Runs the field devices off the run clock. maybeDropCharge leaves a charge carrying an absolute
 * end time; updateTacticalDevices later takes it off the list and passes it to explode, which adds
 * a blast ring and debris and hurts the player according to distance. The decoy goes through
 * collapseGhost, whether hit or timed out, and lives on briefly as ghostFade. All of this state
 * sits in g.sector.devices.
 */
#include "combat/field_devices.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/math.h"
#include "base/numeric.h"
#include "combat/explosions.h"
#include "combat/messages.h"
#include "combat/sector_flow.h"
#include "game/audio_types.h"
#include "game/game.h"
#include "game/random.h"

namespace game {

namespace {
constexpr double CHARGE_BEHIND = 2.8;                   // m behind the vehicle
constexpr double DROP_NEAREST = 5, DROP_FARTHEST = 25;  // m from the player
constexpr double DROP_SPACING = 8;                      // m: no second charge this near it
constexpr double FIRST_DROP_AFTER = 9;                  // s after the vehicle arrived
constexpr double NEXT_DROP_MIN = 20, NEXT_DROP_MAX = 32;
constexpr double BLAST_HEIGHT = .35;
constexpr double BLAST_RING_SECONDS = 1;

bool dropsCharges(VehicleKind k) {
  switch (k) {
    case VehicleKind::Heavy:
    case VehicleKind::Siege:
    case VehicleKind::Mammoth:
    case VehicleKind::Hunter:
    case VehicleKind::Hammer:
      return true;
    default:
      return false;
  }
}

void explode(Game& g, const TimedCharge& c) {
  const double now = g.run.clock;
  g.sector.devices.chargeBursts.push_back({c.x, c.z, now, now + BLAST_RING_SECONDS});
  missileBurst(g, {c.x, BLAST_HEIGHT, c.z});
  const Player& p = g.sector.p;
  const double damage = chargeDamage(math::hypot(p.x - c.x, p.z - c.z));
  // The ring and debris above appear even when the player is out of reach or already dead.
  if (damage <= 0 || g.run.dead) return;
  damagePlayer(g, damage, true, c.source, HitCause::TimedCharge);
  notifyDefense(g, "CHARGE BLAST • -" + numberText(damage) + "%");
}
}  // namespace

void collapseGhost(Game& g, bool hit) {
  Devices& d = g.sector.devices;
  if (!d.ghost) return;
  // Copied before the reset, and given a new end time so that only the fading copy remains.
  d.ghostFade = *d.ghost;
  d.ghostFade->end = g.run.clock + GHOST_FADE_SECONDS;
  d.ghost.reset();
  notifyDefense(g, hit ? "GHOST DECOY HIT • ESCAPE NOW" : "GHOST PROJECTION EXPIRED");
  alertTone(g, 410, .18);
}

double chargeDamage(double d) {
  // Written as a negated test so that a NaN distance also gives 0.
  if (!(d < CHARGE_RADIUS)) return 0;
  // Falls off linearly: 30 at the centre, 15 at 6 m. At 11.9 m the result rounds to 0, and the
  // minimum of 1 applies.
  return std::max(1.0, roundHalfUp(CHARGE_DAMAGE * (1 - d / CHARGE_RADIUS)));
}

bool maybeDropCharge(Game& g, Foe& o) {
  std::vector<TimedCharge>& charges = g.sector.devices.charges;
  if (!dropsCharges(o.cls) || static_cast<int>(charges.size()) >= MAX_CHARGES) return false;
  const Player& p = g.sector.p;  // charges are left for the tank itself, never the decoy
  const double d = math::hypot(o.x - p.x, o.z - p.z);
  if (d < DROP_NEAREST || d > DROP_FARTHEST) return false;
  // Until the first drop nextCharge is empty, and the delay counts from the vehicle's arrival.
  if (g.run.clock < o.nextCharge.value_or(o.spawned + FIRST_DROP_AFTER)) return false;
  const bool crowded = std::any_of(charges.begin(), charges.end(), [&o](const TimedCharge& c) {
    return math::hypot(c.x - o.x, c.z - o.z) < DROP_SPACING;
  });
  if (crowded) return false;
  // Set only once every check has passed, so a refused drop costs no waiting time and no random
  // draw.
  o.nextCharge = g.run.clock + rand(g, NEXT_DROP_MIN, NEXT_DROP_MAX);
  TimedCharge c;
  c.id = g.page.nextId++;
  // Records the vehicle as it is now, so the blast can name its source even if the vehicle is gone
  // by then.
  c.source = {AttackerKind::Vehicle, o.id, o.cls, o.x, o.z, o.a};
  c.x = o.x - math::sin(o.a) * CHARGE_BEHIND;
  c.z = o.z - math::cos(o.a) * CHARGE_BEHIND;
  c.a = o.a;
  c.end = g.run.clock + CHARGE_SECONDS;
  charges.push_back(c);
  notifyDefense(g, "WARNING • TIMED CHARGE DETECTED");
  alertTone(g, 540, .11);
  return true;
}

void updateTacticalDevices(Game& g, double) {
  Devices& d = g.sector.devices;
  const double now = g.run.clock;
  if (d.ghost && now >= d.ghost->end) collapseGhost(g, false);
  if (d.ghostFade && now >= d.ghostFade->end) d.ghostFade.reset();
  if (d.plasma && now - d.plasma->start >= PLASMA_TIME) d.plasma.reset();
  // A blast may end the run; the others still go off (the damage then does nothing).
  std::vector<TimedCharge> due;
  // Due charges are collected first and set off afterwards, so the list is not being walked while
  // a blast changes the game.
  std::erase_if(d.charges, [&](const TimedCharge& c) {
    if (now < c.end) return false;
    due.push_back(c);
    return true;
  });
  for (const TimedCharge& c : due) explode(g, c);
  std::erase_if(d.chargeBursts, [now](const ChargeBurst& b) { return now >= b.end; });
}

}  // namespace game
