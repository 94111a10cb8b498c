// Random sources: the seeded Mulberry32 streams that make a campaign reproducible,
// and the play-time source used for everything that need not repeat.
#pragma once

#include <cstdint>

namespace game {

// Mulberry32, draw for draw as the campaign has always generated sectors.
struct Mulberry32 {
  uint32_t state;
  double next();
};

inline Mulberry32 seeded(uint32_t seed) {
  return Mulberry32{seed};
}

// The play-time source: xoshiro128**, seeded from the browser's crypto at
// start-up and from a fixed value in tests and the simulator.
struct PlayRng {
  uint32_t s[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x6A09E667u};
  void seed(uint64_t value);
  uint32_t nextWord();
  double next() { return nextWord() / 4294967296.0; }
};

// JavaScript's Math.imul: the low 32 bits of the product.
inline uint32_t imul(uint32_t a, uint32_t b) {
  return a * b;
}

}  // namespace game
