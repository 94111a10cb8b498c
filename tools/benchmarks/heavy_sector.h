// The sector every benchmark measures: index 400 of this seed lies beyond the
// first seventeen worlds, with a full reserve of vehicles and the larger scaled
// counts, seen on a 1280 x 720 canvas.
#pragma once

#include <cstdint>

#include "fake_host.h"
#include "game/game.h"

namespace bench {

inline constexpr uint32_t HEAVY_SEED = 0xC0FFEE;
inline constexpr int HEAVY_LEVEL = 400;

// A fresh game record aimed at the heavy sector (not yet built).
inline game::Game heavySectorGame() {
  fakehost::reset();
  game::Game g;
  g.page.campaignSeed = HEAVY_SEED;
  g.run.level = HEAVY_LEVEL;
  g.page.W = 1280;
  g.page.H = 720;
  return g;
}

// Keeps a measured run stepping: the demo's run ends after 55 s and a dead tank
// steps nothing, either of which would leave a benchmark timing an empty step.
inline void keepRunning(game::Game& g) {
  if (g.run.clock > 50) g.run.clock = 0;
  if (g.run.dead) {
    g.run.dead = false;
    g.sector.p.hp = 100;
  }
}

}  // namespace bench
