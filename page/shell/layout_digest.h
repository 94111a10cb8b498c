// A hash of a built sector's layout (positions to the millimetre, kinds, sizes,
// mesh vertex counts), for comparing builds across platforms.
#pragma once

#include <cstdint>
#include <string>

namespace game {

struct Game;

std::string layoutDigest(const Game& g);
// Builds (seed, level, centauri) in a scratch record and digests it.
std::string layoutDigestFor(uint32_t seed, int level, bool centauri);

}  // namespace game
