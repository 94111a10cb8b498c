// Unstable beacons: from time to time one of the sector's target beacons
// spins up, counts down and bursts, hurting the player within its radius.
#pragma once

namespace game {

struct Game;

inline constexpr double BEACON_WARNING = 4;  // s from unstable to the blast
inline constexpr double BEACON_RADIUS = 14;  // m: blast reach and danger circle
inline constexpr double BEACON_DAMAGE = 35;  // armour at the centre
inline constexpr double BEACON_BURST_SECONDS = 1.15;

// A delay between lo and hi seconds from the play-time source, never the
// sector's layout stream.
double beaconDelay(Game& g, double lo, double hi);
// At sector build: nothing unstable, the first hazard 22 to 48 s away.
void resetBeaconHazards(Game& g);
// Armour a blast takes at horizontal distance d; 0 at and beyond the radius.
double beaconBlastDamage(double d);
// Each step, in play only, right after the devices.
void updateBeacons(Game& g, double dt);

}  // namespace game
