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

}  // namespace
