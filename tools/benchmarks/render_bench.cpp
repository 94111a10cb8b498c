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
    g.p.a = game::TAU * (turn++ % HEADINGS) / HEADINGS;
    g.combat.clear();
    game::renderCombat(g);
    benchmark::DoNotOptimize(g.combat.words().data());
    segments += static_cast<double>(g.combat.countOf(game::DrawOp::LineTo));
    strokes += static_cast<double>(g.combat.countOf(game::DrawOp::Stroke));
    ++frames;
  }
  state.counters["segments"] = segments / frames;
  state.counters["strokes"] = strokes / frames;
  state.counters["props"] = static_cast<double>(g.props.size());
}
BENCHMARK(BM_CombatFrame);

}  // namespace
