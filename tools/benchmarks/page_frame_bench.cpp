// The page's start-up with its first frame, and the page's whole frame (the
// simulation step and every canvas's draw list, as game::frame runs them) on
// the campaign's heaviest sector, with and without a long sector's crater
// field and every enemy at once: the native side of the page's measured runs.
#include <benchmark/benchmark.h>

#include "game/game.h"
#include "heavy_sector.h"
#include "shell/bench.h"
#include "shell/loop.h"
#include "shell/sequences.h"

namespace {

// The heaviest first frame of the bench seed's campaign (the first that
// `corecli heaviest 0xC0FFEE 3` names: off-screen strokes no longer count).
constexpr int HEAVIEST_LEVEL = 100;

void BM_PageFrameOnHeaviestSector(benchmark::State& state) {
  game::Game g = bench::heavySectorGame();
  game::startUp(g, 1);
  g.page.campaignSeed = bench::HEAVY_SEED;
  g.page.ranking.callsign = "BENCH";
  if (!game::launchMission(g, HEAVIEST_LEVEL)) {
    state.SkipWithError("the mission did not launch");
    return;
  }
  game::endLanding(g);
  game::strikeMeteorsAround(g, static_cast<int>(state.range(0)));
  if (state.range(1)) game::crowdAround(g);
  double t = 0;
  for (auto _ : state) {
    g.sector.p.hp = 100;  // play's frames, never the destruction sequence's
    t += 1000.0 / 60;
    game::frame(g, t);
  }
  if (g.run.dead) state.SkipWithError("the tank was destroyed during the run");
  state.counters["props"] = static_cast<double>(g.sector.props.size());
  state.counters["foes"] = static_cast<double>(g.sector.foes.size());
  state.counters["missiles"] = static_cast<double>(g.sector.missiles.size());
}
// Arguments: meteor strikes, and whether every enemy comes in at once.
BENCHMARK(BM_PageFrameOnHeaviestSector)->Args({0, 0})->Args({30, 0})->Args({30, 1});

// The page's start: the core's start-up and the attract mode's first frame, on
// a fresh game each time. In the page the same work also compiles the code it
// runs for the first time; this is the rest of it.
void BM_StartUpToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    game::Game g;
    game::startUp(g, 1);
    game::frame(g, 1000.0 / 60);
    benchmark::DoNotOptimize(g.page.mode);
  }
}
BENCHMARK(BM_StartUpToFirstFrame);

}  // namespace
