// Confirming the callsign gate: the commander's identity for the missions that
// follow, and the local or global choice.
#pragma once

#include <optional>

#include "game/ranking_types.h"

namespace game {

struct Game;

// PLAY LOCAL (global false) or PLAY GLOBAL: ignored unless the field holds a
// valid callsign. Otherwise the callsign is taken and stored, the gate closes
// and the ranking follows the choice. Answers the mission that was waiting for
// the gate, if any, for the caller to launch.
std::optional<MissionRequest> confirmCommander(Game& g, bool global);

}  // namespace game
