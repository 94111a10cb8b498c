// The flow of a run: hits on the player's armour and its destruction, the
// points of each kill, and what follows a cleared sector.
#pragma once

#include <optional>

#include "game/combat_types.h"

namespace game {

struct Game;
struct Prop;

inline constexpr double BEACON_POINTS = 100;
inline constexpr double TURRET_POINTS = 350;
inline constexpr double CENTAURI_BONUS = 6000;
inline constexpr double VICTORY_BONUS = 2000;
inline constexpr double CLEAR_PAUSE = 3;  // seconds a sector stays clear before the next one

// Every hit on the player: the kick, the armour, the flash and shake, and at
// zero armour the end of the run. heavy marks meteor impacts, missiles, beacon
// bursts and charges. Nothing happens once the player is destroyed.
void damagePlayer(Game& g, double amount, bool heavy = false, const Attacker& source = {},
                  HitCause cause = HitCause::HostileFire);

// Armour back by amount, never past full.
void repair(Game& g, double amount);

// Points for a kill by the player.
double killPoints(const Prop& o);
double killPoints(VehicleKind cls);

// Nothing left to fight: no vehicle on the field or in reserve, no beacon, no turret.
bool sectorClear(const Game& g);

// What a cleared sector hands to the next one once it is built.
struct Handover {
  bool fromCentauri = false;
  int rockets = 0;  // rockets held when the Centauri sector was left
};
// Each step: counts the time the sector has stood clear; past the pause it
// leaves the sector (bonus, armour, next index) and returns what the next
// sector keeps, or nothing when there is no next sector (still fighting, or
// the campaign is won).
std::optional<Handover> updateSectorFlow(Game& g, double dt);
// After the next sector is built: the rockets and the notice of a completed
// Centauri sector.
void arriveInSector(Game& g, const Handover& h);

}  // namespace game
