// Cost of building a sector and of one simulation step.
#include <benchmark/benchmark.h>

#include "game/game.h"
#include "heavy_sector.h"
#include "shell/layout_digest.h"
#include "shell/loop.h"
#include "shell/sector.h"
#include "world/cover.h"
#include "world/layout.h"
#include "world/placement.h"
#include "world/terrain.h"

namespace {

// Each pass builds over the sector left by the previous one, so the time includes replacing an
// already filled world. The props counter reads the last build.
void BM_MakeWorld(benchmark::State& state) {
  game::Game g = bench::heavySectorGame();
  for (auto _ : state) {
    game::makeWorld(g);
    benchmark::DoNotOptimize(g.sector.props.data());
  }
  state.counters["props"] = static_cast<double>(g.sector.props.size());
}
BENCHMARK(BM_MakeWorld);

void BM_SimulationStep(benchmark::State& state) {
  game::Game g = bench::heavySectorGame();
  game::startUp(g, 1);
  // The campaign seed is set after startUp and before reset, so it is in place when reset is
  // called for the heavy level.
  g.page.campaignSeed = bench::HEAVY_SEED;
  game::reset(g, bench::HEAVY_LEVEL);
  for (auto _ : state) {
    game::update(g, 1.0 / 60);
    bench::keepRunning(g);
  }
  state.counters["foes"] = static_cast<double>(g.sector.foes.size());
}
BENCHMARK(BM_SimulationStep);

}  // namespace
