// Cost of building a sector and of one simulation step.
#include <benchmark/benchmark.h>

#include "fake_host.h"
#include "shell/game.h"
#include "shell/loop.h"
#include "world/terrain.h"

namespace {

// Sector 400 of this seed lies beyond the first seventeen worlds, with a full
// reserve of vehicles and the larger scaled counts.
constexpr uint32_t HEAVY_SEED = 0xC0FFEE;
constexpr int HEAVY_LEVEL = 400;

void BM_MakeWorld(benchmark::State& state) {
  fakehost::reset();
  game::Game g;
  g.campaignSeed = HEAVY_SEED;
  g.level = HEAVY_LEVEL;
  for (auto _ : state) {
    game::makeWorld(g);
    benchmark::DoNotOptimize(g.props.data());
  }
  state.counters["props"] = static_cast<double>(g.props.size());
}
BENCHMARK(BM_MakeWorld);

void BM_SimulationStep(benchmark::State& state) {
  fakehost::reset();
  game::Game g;
  game::startUp(g, 1);
  g.campaignSeed = HEAVY_SEED;
  game::reset(g, HEAVY_LEVEL);
  for (auto _ : state) {
    game::update(g, 1.0 / 60);
    if (g.clock > 50) g.clock = 0;  // keep the demo run from ending
  }
}
BENCHMARK(BM_SimulationStep);

}  // namespace
