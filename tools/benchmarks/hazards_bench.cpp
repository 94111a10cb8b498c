// A long sector: thirty meteors have struck around the player, each leaving
// its crater and rim segments. The step and the frame must stay cheap.
#include <benchmark/benchmark.h>

#include "base/numeric.h"
#include "game/game.h"
#include "heavy_sector.h"
#include "render/frame.h"
#include "shell/bench.h"
#include "shell/loop.h"

namespace {

constexpr int STRIKES = 30;
constexpr int HEADINGS = 8;

game::Game struckSector(int strikes) {
  game::Game g = bench::heavySectorGame();
  game::startUp(g, 1);
  g.page.campaignSeed = bench::HEAVY_SEED;
  game::reset(g, bench::HEAVY_LEVEL);
  game::strikeMeteorsAround(g, strikes);
  g.sector.fx.clear();  // the rubble settles within seconds; the rims stay
  return g;
}

void BM_StepAfterMeteorStrikes(benchmark::State& state) {
  game::Game g = struckSector(static_cast<int>(state.range(0)));
  const auto props = g.sector.props.size();
  for (auto _ : state) {
    game::update(g, 1.0 / 60);
    bench::keepRunning(g);
  }
  state.counters["props"] = static_cast<double>(props);
}
BENCHMARK(BM_StepAfterMeteorStrikes)->Arg(0)->Arg(STRIKES);

void BM_FrameAfterMeteorStrikes(benchmark::State& state) {
  game::Game g = struckSector(static_cast<int>(state.range(0)));
  int turn = 0;
  for (auto _ : state) {
    g.sector.p.a = game::TAU * (turn++ % HEADINGS) / HEADINGS;
    g.frame.combat.clear();
    game::renderCombat(g);
    benchmark::DoNotOptimize(g.frame.combat.words().data());
  }
  state.counters["props"] = static_cast<double>(g.sector.props.size());
}
BENCHMARK(BM_FrameAfterMeteorStrikes)->Arg(0)->Arg(STRIKES);

}  // namespace
