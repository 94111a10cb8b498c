/*
 * Turns a generator's integer state into the next draw by wrapping 32-bit and 64-bit steps, so
 * equal states give equal sequences.
 */
#include "base/rng.h"

namespace game {

double Mulberry32::next() {
  state += 0x6D2B79F5u;
  uint32_t t = state;
  t = imul(t ^ (t >> 15), t | 1u);
  t ^= t + imul(t ^ (t >> 7), t | 61u);
  return static_cast<double>(t ^ (t >> 14)) / 4294967296.0;
}

namespace {
// k must stay within 1 to 31, since shifting a 32-bit value by 32 is undefined.
uint32_t rotl(uint32_t x, int k) {
  return (x << k) | (x >> (32 - k));
}

uint64_t splitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void PlayRng::seed(uint64_t value) {
  uint64_t x = value;
  const uint64_t a = splitMix(x);
  const uint64_t b = splitMix(x);
  s[0] = static_cast<uint32_t>(a);
  s[1] = static_cast<uint32_t>(a >> 32);
  s[2] = static_cast<uint32_t>(b);
  s[3] = static_cast<uint32_t>(b >> 32);
  if ((s[0] | s[1] | s[2] | s[3]) == 0) s[0] = 1;  // the all-zero state never leaves zero
}

uint32_t PlayRng::nextWord() {
  const uint32_t result = rotl(s[1] * 5, 7) * 9;
  // Taken before s[1] changes below; the xors also use words already updated, so their order is
  // part of the sequence.
  const uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = rotl(s[3], 11);
  return result;
}

}  // namespace game
