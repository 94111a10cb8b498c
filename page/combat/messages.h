// The defense message line: short reports of what the defenses and the
// player's heavy weapons did, shown for a few seconds of play.
#pragma once

#include <string>

#include "game/game.h"

namespace game {

inline constexpr double DEFENSE_MESSAGE_SECONDS = 3.5;

// A new message replaces the one showing at once.
inline void notifyDefense(Game& g, std::string text) {
  g.sector.defenseLine.text = std::move(text);
  g.sector.defenseLine.until = g.run.clock + DEFENSE_MESSAGE_SECONDS;
}

}  // namespace game
