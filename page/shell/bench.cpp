/*
 * Measures and stress-tests the game by running its real world building and drawing. benchSector
 * and heaviestSectors work on a scratch Game of their own and return JSON, while
 * strikeMeteorsAround and crowdAround change the Game they are given to load it with craters,
 * vehicles and missiles.
 */
#include "shell/bench.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/host.h"
#include "base/math.h"
#include "base/numeric.h"
#include "combat/vehicles.h"
#include "game/game.h"
#include "game/random.h"
#include "hazards/craft.h"
#include "hazards/meteors.h"
#include "hazards/turrets.h"
#include "render/frame.h"
#include "shell/sector.h"
#include "world/worlds.h"

namespace game {

std::string benchSector(uint32_t seed, int level, int iterations) {
  // At least one pass, so the averages below never divide by zero and there is a world to draw.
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
    // The list is emptied before each frame, so the counts reported below are those of the last
    // frame and not a sum.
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

std::string heaviestSectors(uint32_t seed, int count) {
  Game scratch;
  scratch.page.campaignSeed = seed;
  scratch.page.W = 1280;
  scratch.page.H = 720;
  std::vector<nlohmann::json> rows;
  for (int level = 0; level < TOTAL_LEVELS; ++level) {
    scratch.run.level = level;
    makeWorld(scratch);
    scratch.frame.combat.clear();
    renderCombat(scratch);
    rows.push_back({
        {"level", level},
        {"world", scratch.sector.terrain.world.name},
        {"commands", scratch.frame.combat.commandCount()},
        {"segments", scratch.frame.combat.countOf(DrawOp::LineTo)},
        {"props", scratch.sector.props.size()},
        {"vehicles", scratch.sector.foes.size() + static_cast<std::size_t>(scratch.sector.reserve)},
    });
  }
  // The max comes before the cast, since a negative count would turn into a huge size. A count of
  // 0 gives one row, and one above the number of levels gives all rows.
  const std::size_t n = std::min(rows.size(), static_cast<std::size_t>(std::max(1, count)));
  // Puts just the n largest command counts in order at the front; the resize then drops the
  // unsorted rest.
  std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(n), rows.end(),
                    [](const nlohmann::json& a, const nlohmann::json& b) {
                      return a["commands"].get<std::size_t>() > b["commands"].get<std::size_t>();
                    });
  rows.resize(n);
  return nlohmann::json(rows).dump();
}

void strikeMeteorsAround(Game& g, int count) {
  for (int i = 0; i < count; ++i) {
    const double a = rand(g, 0, TAU);
    const double d = rand(g, 30, 120);
    Meteor m;
    m.x = g.sector.p.x + math::sin(a) * d;
    m.z = g.sector.p.z + math::cos(a) * d;
    m.y = 1;
    m.a = a;
    // Replaces any meteor already in flight, then finishes this one at once, so each pass is a
    // complete strike.
    g.sector.meteor = m;
    finishMeteor(g, false);
  }
}

void crowdAround(Game& g) {
  // Goes on until spawnVehicle reports that it placed none.
  while (spawnVehicle(g)) {
  }
  if (!g.sector.meteor) spawnMeteor(g);
  if (!g.sector.ufo) spawnUfo(g);
  if (!g.sector.lander) spawnLander(g);
  spawnRaider(g);
  // spawnRaider may leave the slot empty, and the launches below dereference it.
  if (!g.sector.raider) return;
  // Ends once the list holds MAX_MISSILES, so it relies on each launch adding to it.
  while (g.sector.missiles.size() < static_cast<std::size_t>(MAX_MISSILES))
    launchRaiderMissile(g, *g.sector.raider);
}

}  // namespace game
