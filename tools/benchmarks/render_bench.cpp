// Cost of recording one frame of the combat view for a heavy sector.
#include <benchmark/benchmark.h>

#include "base/numeric.h"
#include "game/game.h"
#include "heavy_sector.h"
#include "render/frame.h"
#include "shell/layout_digest.h"
#include "shell/sector.h"
#include "world/cover.h"
#include "world/layout.h"
#include "world/placement.h"
#include "world/terrain.h"
#include "world/worlds.h"

namespace {

constexpr int HEADINGS = 8;

// The view from the start position, turning through eight headings so the
// figures average over what lies in front of the tank.
void BM_CombatFrame(benchmark::State& state) {
  game::Game g = bench::heavySectorGame();
  game::makeWorld(g);
  double segments = 0, strokes = 0, frames = 0;
  int turn = 0;
  for (auto _ : state) {
    g.sector.p.a = game::TAU * (turn++ % HEADINGS) / HEADINGS;
    g.frame.combat.clear();
    game::renderCombat(g);
    benchmark::DoNotOptimize(g.frame.combat.words().data());
    segments += static_cast<double>(g.frame.combat.countOf(game::DrawOp::LineTo));
    strokes += static_cast<double>(g.frame.combat.countOf(game::DrawOp::Stroke));
    ++frames;
  }
  state.counters["segments"] = segments / frames;
  state.counters["strokes"] = strokes / frames;
  state.counters["props"] = static_cast<double>(g.sector.props.size());
}
BENCHMARK(BM_CombatFrame);

// The one view the page's measured run records (heading 0 from the start), so
// the two can be compared segment for segment.
void BM_CombatFrameAsInThePage(benchmark::State& state) {
  game::Game g = bench::heavySectorGame();
  game::makeWorld(g);
  for (auto _ : state) {
    g.frame.combat.clear();
    game::renderCombat(g);
    benchmark::DoNotOptimize(g.frame.combat.words().data());
  }
  state.counters["segments"] = static_cast<double>(g.frame.combat.countOf(game::DrawOp::LineTo));
}
BENCHMARK(BM_CombatFrameAsInThePage);

// One frame in play on the first sector of a world, for the worlds with the
// costliest weather: Jupiter's bands and eye, Saturn's ring arch, Venus's haze
// and Titan's ground marks.
void BM_CombatFrameOnWorld(benchmark::State& state) {
  game::Game g = bench::heavySectorGame();
  const auto world = static_cast<game::WorldId>(state.range(0));
  for (int i = 0; i < game::TOTAL_LEVELS; ++i)
    if (game::levelWorld(g.page.campaignSeed, i).id == world) {
      g.run.level = i;
      break;
    }
  game::makeWorld(g);
  g.page.mode = game::Mode::Play;
  for (auto _ : state) {
    g.run.clock += 1.0 / 60;
    g.frame.combat.clear();
    game::renderCombat(g);
    benchmark::DoNotOptimize(g.frame.combat.words().data());
  }
  state.SetLabel(game::levelWorld(g.page.campaignSeed, g.run.level).name);
  state.counters["segments"] = static_cast<double>(g.frame.combat.countOf(game::DrawOp::LineTo));
}
BENCHMARK(BM_CombatFrameOnWorld)
    ->Arg(static_cast<int>(game::WorldId::Jupiter))
    ->Arg(static_cast<int>(game::WorldId::Saturn))
    ->Arg(static_cast<int>(game::WorldId::Venus))
    ->Arg(static_cast<int>(game::WorldId::Titan));

}  // namespace
