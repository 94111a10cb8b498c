// Enemy vehicles' arrival: the first vehicles of a sector, reinforcements from
// the reserve, and the sector's target beacons.
#pragma once

namespace game {

struct Game;

// How many vehicles may be on the field at once: 3 in the Centauri sector, else 2.
int maxVehicles(const Game& g);
// Sector start: the reserve, the first vehicles, the first arrival time and the beacons.
void spawn(Game& g);
// One arrival from the reserve; true when a vehicle arrived.
bool spawnVehicle(Game& g);
// Each step: brings in the next vehicle once its time has come and a slot is free.
void updateReinforcements(Game& g);
// The next arrival attempt after an arrival or a kill: 2 to 4 s from now in
// the Centauri sector, 4 to 7 s elsewhere.
void retimeReinforcement(Game& g);

}  // namespace game
