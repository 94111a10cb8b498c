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

// The `count` sectors of a campaign whose first frame at 1280 x 720 holds the
// most draw commands (the canvas's work grows with them), heaviest first: JSON
// rows of level, world, commands, segments, props and vehicles.
std::string heaviestSectors(uint32_t seed, int count);

struct Game;
// Meteors strike `count` times 30 to 120 m around the tank (outside their shock
// wave), each leaving its crater and rim: the field of a long sector.
void strikeMeteorsAround(Game& g, int count);
// Every enemy the rules allow at once: vehicles until the field is full (or the
// reserve empty), a meteor, the UFO, the lander with its raider, and the
// raider's missiles up to the limit in the air.
void crowdAround(Game& g);

}  // namespace game
