#include "simulate.h"

#include <chrono>
#include <cmath>

#include "game/game.h"
#include "shell/campaign.h"
#include "shell/loop.h"

namespace sim {

namespace {
constexpr double FRAME_MS = 1000.0 / 60;
constexpr std::size_t LIST_LIMIT = 4096;  // far beyond anything a sector holds

bool finite(double v) {
  return std::isfinite(v);
}
}  // namespace

std::vector<std::string> checkInvariants(const game::Game& g) {
  std::vector<std::string> out;
  const auto& p = g.sector.p;
  if (!finite(p.x) || !finite(p.z) || !finite(p.a) || !finite(p.speed) || !finite(p.lift))
    out.push_back("player state is not finite");
  if (std::fabs(p.x) > game::FIELD_WALL || std::fabs(p.z) > game::FIELD_WALL)
    out.push_back("player left the field");
  if (!finite(g.run.clock) || g.run.clock < 0) out.push_back("clock is not a time");
  for (const auto& f : g.sector.foes)
    if (!finite(f.x) || !finite(f.z) || !finite(f.a)) out.push_back("vehicle state is not finite");
  if (g.sector.foes.size() > LIST_LIMIT || g.sector.props.size() > LIST_LIMIT ||
      g.sector.shots.size() > LIST_LIMIT || g.sector.fx.size() > LIST_LIMIT)
    out.push_back("a list grew without bound");
  if (g.page.generationRng) out.push_back("the layout stream outlived sector building");
  return out;
}

Report run(game::Game& g, uint32_t campaignSeed, uint64_t playSeed, uint64_t frames) {
  Report report;
  game::startUp(g, playSeed);
  g.page.campaignSeed = campaignSeed;
  game::reset(g, 0);
  const auto start = std::chrono::steady_clock::now();
  double t = 0;
  for (uint64_t i = 0; i < frames; ++i) {
    const double before = g.run.clock;
    t += FRAME_MS;
    game::frame(g, t);
    if (g.run.clock < before) ++report.sectors;  // a new run restarted the clock
    ++report.steps;
    for (auto& v : checkInvariants(g))
      report.violations.push_back("frame " + std::to_string(i) + ": " + v);
    if (report.violations.size() > 20) break;
  }
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return report;
}

}  // namespace sim
