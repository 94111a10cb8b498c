#include "shell/bench.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/host.h"
#include "game/game.h"
#include "render/frame.h"
#include "shell/sector.h"

namespace game {

std::string benchSector(uint32_t seed, int level, int iterations) {
  const int n = std::max(1, iterations);
  Game scratch;
  scratch.page.campaignSeed = seed;
  scratch.run.level = level;
  scratch.page.W = 1280;
  scratch.page.H = 720;

  double start = host::nowMs();
  for (int i = 0; i < n; ++i) makeWorld(scratch);
  const double makeWorldMs = (host::nowMs() - start) / n;

  start = host::nowMs();
  for (int i = 0; i < n; ++i) {
    scratch.frame.combat.clear();
    renderCombat(scratch);
  }
  const double frameMs = (host::nowMs() - start) / n;

  const nlohmann::json j = {
      {"makeWorldMs", makeWorldMs},
      {"frameMs", frameMs},
      {"segments", scratch.frame.combat.countOf(DrawOp::LineTo)},
      {"strokes", scratch.frame.combat.countOf(DrawOp::Stroke)},
      {"props", scratch.sector.props.size()},
  };
  return j.dump();
}

}  // namespace game
