// The callsign gate: a full-screen dialog that asks for the commander's callsign
// before every mission (and from the menu's callsign button). It cannot be
// closed without a valid callsign; what a confirmation records belongs to the
// ranking.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/ranking_types.h"

namespace game {

struct Game;

inline constexpr std::size_t CALLSIGN_MIN = 5, CALLSIGN_MAX = 8;

// True only for 5 to 8 characters, each A-Z.
bool validCall(std::string_view v);
// What the field keeps of typed text: its letters upper-cased, everything else
// dropped, at most 8 ("ab-c d1ef9gh" keeps "ABCDEFGH").
std::string filterCallsign(std::string_view typed);

// Opens the gate with the mission waiting for it, or none when opened from the
// callsign button: input released, the ranking table hidden, the field filled
// with the current callsign and selected.
void openCommander(Game& g, std::optional<MissionRequest> mission = std::nullopt);
// The field changed: it is rewritten to its filtered text and the buttons follow.
void editCallsign(Game& g, std::string_view typed);
// PLAY LOCAL and PLAY GLOBAL are enabled only while the field holds a valid callsign.
void syncCommanderButtons(Game& g);
// Hides the gate and releases all input.
void closeCommander(Game& g);

}  // namespace game
