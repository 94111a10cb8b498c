// Measured runs of the core's hot paths, for the page's benchmark (the native
// benchmarks time the same work with Google Benchmark).
#pragma once

#include <cstdint>
#include <string>

namespace game {

// Builds (seed, level) `iterations` times in a scratch record, then records its
// combat view at 1280 x 720 as many times; JSON with the mean milliseconds of
// each and the segments and strokes of one frame. The running game is untouched.
std::string benchSector(uint32_t seed, int level, int iterations);

}  // namespace game
