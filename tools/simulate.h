// Headless play: the demo pilot fights sector after sector at fixed steps
// while every step is checked against the invariants the game must keep.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace game {
struct Game;
}

namespace sim {

struct Limits {
  uint64_t frames = 0;  // stop after this many frames (0: no limit)
  int sectors = 0;      // or once this many sectors were built (0: no limit)
  bool play = false;    // fly missions (every hazard in force) instead of the attract mode
  // Play into the Centauri sector: a rare portal opens under the tank whenever
  // a run is outside it; the simulation stops once the sector is completed.
  bool centauri = false;
};

struct Report {
  uint64_t steps = 0;
  int sectors = 0;         // sectors built (demo restarts and advances included)
  double scoreGained = 0;  // summed over the runs: the pilot fought
  double seconds = 0;
  std::string digest;  // of the final state
  // Hazards that appeared: meteors, UFOs, landers, raiders, beacons turned unstable.
  int meteors = 0, ufos = 0, landers = 0, raiders = 0, unstableBeacons = 0;
  int portals = 0, carriers = 0, starfighters = 0;
  int centauriReached = 0, centauriCompleted = 0;
  std::vector<std::string> violations;
};

Report run(game::Game& g, uint32_t campaignSeed, uint64_t playSeed, Limits limits);

// What a step must never break, judged against the state before it.
struct Watch {
  double clock = 0, score = 0;
  bool premium = false;
};
std::vector<std::string> checkInvariants(const game::Game& g, const Watch& before);

}  // namespace sim
