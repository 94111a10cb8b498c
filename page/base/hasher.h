// FNV-1a over the exact bits of every value, so the smallest difference
// shows: the state digests and the run key of a replay.
#pragma once

#include <cstddef>
#include <cstdint>

namespace game {

inline constexpr uint64_t FNV_OFFSET = 0xcbf29ce484222325ull;

struct Hasher {
  uint64_t h = FNV_OFFSET;
  void bytes(const void* data, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
  }
  void num(double v) { bytes(&v, sizeof v); }
  void word(uint64_t v) { bytes(&v, sizeof v); }
};

}  // namespace game
