// Headless play: runs the game's frame loop at fixed steps from a given seed
// and checks the invariants every step must keep.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace game {
struct Game;
}

namespace sim {

struct Report {
  uint64_t steps = 0;
  int sectors = 0;  // sectors built (demo restarts included)
  double seconds = 0;
  std::vector<std::string> violations;
};

// Plays `frames` frames of 1/60 s from the given seeds.
Report run(game::Game& g, uint32_t campaignSeed, uint64_t playSeed, uint64_t frames);
// Invariant violations of the current state, empty when all hold.
std::vector<std::string> checkInvariants(const game::Game& g);

}  // namespace sim
