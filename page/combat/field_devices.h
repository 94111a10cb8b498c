// The devices as the enemy side meets them: the ghost decoy's end, and the
// timed charges heavy vehicles leave near the player, their count-down and
// blast.
#pragma once

namespace game {

struct Foe;
struct Game;

inline constexpr double GHOST_SECONDS = 12;
inline constexpr double GHOST_FADE_SECONDS = .8;
inline constexpr double CHARGE_SECONDS = 4.5;
inline constexpr double CHARGE_RADIUS = 12;  // m: blast reach and warning circle
inline constexpr double CHARGE_DAMAGE = 30;  // armour at the centre

// Ends the decoy, leaving a fading copy; hit when enemy fire or a missile
// struck it. Nothing without a decoy.
void collapseGhost(Game& g, bool hit);

// Armour a blast takes at horizontal distance d; 0 at and beyond its reach.
double chargeDamage(double d);
// At the end of a vehicle's step: a heavy class close to the player, past its
// own delay and with no charge near it leaves one behind. True when it did.
bool maybeDropCharge(Game& g, Foe& o);

// Each step first thing after the clock: the decoy's time, charges that
// blow, and blast rings and the pulse's display once they have faded.
void updateTacticalDevices(Game& g, double dt);

}  // namespace game
