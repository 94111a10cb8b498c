// The program's ordinary random draws: from the sector layout stream while a
// sector is being built, from the play-time source at every other time.
// Draw once per statement: C++ leaves the order of argument evaluation open,
// and a reordered draw silently changes every sector.
#pragma once

#include "game/game.h"

namespace game {

inline double random(Game& g) {
  return g.page.generationRng ? g.page.generationRng->next() : g.page.playRng.next();
}

inline double rand(Game& g, double a, double b) {
  return a + random(g) * (b - a);
}

// Seeds of the campaign's derived streams.
inline uint32_t worldChoiceSeed(uint32_t campaign, int index) {
  return campaign ^ imul(static_cast<uint32_t>(index + 1), 0x9E3779B1u);
}
inline uint32_t worldOrderSeed(uint32_t campaign) {
  return campaign ^ 0x51ab82d1u;
}
inline uint32_t layoutSeed(uint32_t campaign, int level) {
  return campaign ^ imul(static_cast<uint32_t>(level + 1), 0x85ebca6bu);
}
inline uint32_t hillSeed(uint32_t campaign, int level, bool centauri) {
  return campaign ^ imul(static_cast<uint32_t>(level + 1), 0x327b23c6u) ^ (centauri ? 0xa9d3u : 0u);
}
inline uint32_t skyBodySeed(uint32_t campaign, int level, int body) {
  return campaign ^ imul(static_cast<uint32_t>(level + 3), 0x45d9f3bu) ^
         imul(static_cast<uint32_t>(body + 7), 0x9e3779b1u);
}
inline uint32_t glassSeed(uint32_t campaign, int runStart) {
  return campaign ^ imul(static_cast<uint32_t>(runStart + 13), 0x71a19d3bu);
}
inline uint32_t crackSeed(uint32_t campaign, int level) {
  return campaign ^ imul(static_cast<uint32_t>(level + 3), 0x6d2b79f5u);
}

}  // namespace game
