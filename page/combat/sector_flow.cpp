#include "combat/sector_flow.h"

#include <algorithm>

#include "combat/destruction.h"
#include "combat/drive.h"
#include "combat/explosions.h"
#include "combat/ground_targets.h"
#include "combat/vehicle_classes.h"
#include "game/game.h"

namespace game {

namespace {

constexpr double HIT_FLASH = .22;
constexpr double HEAVY_SHAKE = 1, LIGHT_SHAKE = .65;
constexpr double FULL_ARMOUR = 100;
constexpr double CLEAR_REPAIR = 25, CENTAURI_REPAIR = 35;
constexpr int SECTOR_ROCKETS = 5;
constexpr double CENTAURI_NOTICE_SECONDS = 7;

// The attacker as it stands now, if it is still on the field.
Attacker current(const Game& g, Attacker a) {
  if (a.kind == AttackerKind::Vehicle)
    if (const Foe* f = findFoe(g, a.id)) {
      a.x = f->x;
      a.z = f->z;
      a.a = f->a;
    }
  return a;
}

// The player is out of the fight: nothing stays held, the tank stops, the
// optics close and the clear-sector pause starts over.
void endPlay(Game& g, const Attacker& source, HitCause cause) {
  g.input = Input{};
  g.sector.p.speed = 0;
  g.run.driveLoad = 0;
  g.sector.zoomTarget = 1;
  g.sector.zoomOn = false;
  g.sector.intermission = 0;
  g.sector.lock = Lock{};
  g.sector.threat = Threat{};
  g.run.deathCause = cause;
  g.run.killer = current(g, source);
}

bool propsLeftToFight(const Game& g) {
  return std::any_of(g.sector.props.begin(), g.sector.props.end(), [](const Prop& o) {
    return o.type == PropType::Target || o.type == PropType::Turret;
  });
}

std::optional<Handover> leaveCentauri(Game& g) {
  g.run.premium = false;
  g.run.score += CENTAURI_BONUS;
  repair(g, CENTAURI_REPAIR);
  const Handover h{true, g.sector.p.ammo};
  if (g.run.level < TOTAL_LEVELS - 1) ++g.run.level;
  return h;
}

}  // namespace

void repair(Game& g, double amount) {
  g.sector.p.hp = std::min(FULL_ARMOUR, g.sector.p.hp + amount);
}

void damagePlayer(Game& g, double amount, bool heavy, const Attacker& source, HitCause cause) {
  if (g.run.dead) return;
  kickTank(g, heavy);
  Player& p = g.sector.p;
  p.hp = std::max(0.0, p.hp - amount);
  g.run.flash = HIT_FLASH;
  g.run.impactShake = std::max(g.run.impactShake, heavy ? HEAVY_SHAKE : LIGHT_SHAKE);
  soundEffect(g, SoundKind::Impact, p.x, p.z);
  if (p.hp > 0) return;
  g.run.dead = true;
  // The demo just blows up; the next frame starts a new demo run.
  if (g.page.mode != Mode::Play) {
    boom(g, p);
    return;
  }
  endPlay(g, source, cause);
  startDestruction(g, g.run.killer, cause);
}

double killPoints(const Prop& o) {
  return o.type == PropType::Turret ? TURRET_POINTS : BEACON_POINTS;
}

double killPoints(VehicleKind cls) {
  return classFor(cls).reward;
}

bool sectorClear(const Game& g) {
  // A falling meteor does not count.
  return g.sector.reserve == 0 && g.sector.foes.empty() && g.sector.ships.empty() &&
         g.sector.shipReserve == 0 && !propsLeftToFight(g) && g.sector.missiles.empty() &&
         !g.sector.ufo && !g.sector.lander && !g.sector.raider;
}

std::optional<Handover> updateSectorFlow(Game& g, double dt) {
  if (!sectorClear(g)) return std::nullopt;
  // Not reset while something passes through, so a pause that was broken
  // continues where it stood.
  g.sector.intermission += dt;
  if (g.sector.intermission <= CLEAR_PAUSE) return std::nullopt;
  if (g.run.premium) return leaveCentauri(g);
  if (g.run.level >= TOTAL_LEVELS - 1) {
    g.run.victory = true;
    g.run.dead = true;
    g.run.score += VICTORY_BONUS;
    return std::nullopt;
  }
  ++g.run.level;
  repair(g, CLEAR_REPAIR);
  return Handover{};
}

void arriveInSector(Game& g, const Handover& h) {
  if (!h.fromCentauri) return;
  g.sector.p.ammo = std::max(SECTOR_ROCKETS, h.rockets);
  g.sector.specialLine.text = "CENTAURI COMPLETED • BONUS +6000 PTS";
  g.sector.specialLine.until = g.run.clock + CENTAURI_NOTICE_SECONDS;
}

}  // namespace game
