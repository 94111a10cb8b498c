// The tank's wear on the cockpit view: cracks that grow across the glass as
// the armour falls, and smoke rising from one track, then from both.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/destruction_types.h"

namespace game {

struct Game;

// The run's glass pattern and smoking side, from the campaign and the
// mission's start (the same pattern for the same run).
DamageGlass makeDamageGlass(uint32_t campaignSeed, int runStart);

struct GrownSpot {
  const GlassSpot* spot;
  double growth;  // 0 .. 1
};
struct DamageVisuals {
  std::vector<GrownSpot> glass;       // only spots that have started to grow
  std::array<double, 2> smoke{0, 0};  // left and right track, 0 .. 1
};
// What the armour lost shows: the glass spots with their growth and the
// smoke of each track. Makes the run's pattern on first use.
DamageVisuals damageVisualState(Game& g);

void drawDamageGlass(Game& g);
void drawTrackSmoke(Game& g);

}  // namespace game
