// Read-only views of the game for tests and tools. They never change a rule.
#pragma once

#include <string>

#include "world/worlds.h"

namespace game {

struct Game;

std::string probeState(const Game& g);
std::string worldJson(const World& w);

}  // namespace game
