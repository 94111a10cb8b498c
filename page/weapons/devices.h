// The player's one-shot devices of a sector: the plasma pulse that wipes out
// everything hostile around the tank, and the ghost decoy the enemy side
// takes for the tank. The key and button that fire them check that fire
// input is allowed; these check only that the device is still there.
#pragma once

#include "game/combat_types.h"

namespace game {

struct Game;

// Finishes a flying target the pulse reached (the meteor, the UFO, the
// lander, the raider); the hazards layer owns their removal.
using SkyVictim = void (*)(Game& g, TargetRef o);

// The pulse: every hostile thing within PLASMA_RADIUS of the tank is
// destroyed, no line of sight needed. False when it was already used.
bool firePlasma(Game& g, SkyVictim finishSky);
// The decoy where the tank stands, for GHOST_SECONDS. False when it was
// already used.
bool deployGhost(Game& g);

}  // namespace game
