// The target scanner drawn into its console slot: what is ahead (or locked),
// its distance, armour and status, an echo graph and three bars.
#pragma once

#include <optional>
#include <string>

#include "game/combat_types.h"

namespace game {

struct Game;

// The object the scanner shows: the lock target, else the nearest object in
// clear sight close to the line of view.
struct Scanned {
  TargetRef ref;
  std::string name;
  double x = 0, z = 0;
  std::optional<double> hp;
  bool coverOff = false;
};
std::optional<Scanned> scanObject(Game& g);

void drawScanner(Game& g);

}  // namespace game
