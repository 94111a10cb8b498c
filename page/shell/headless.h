// Play without a page: a scratch game that the demo pilot drives at fixed
// steps, for the simulator and for checking that the page and the native build
// compute the same game bit for bit.
#pragma once

#include <cstdint>
#include <string>

namespace game {

struct Game;

inline constexpr double HEADLESS_STEP = 1.0 / 60;  // s per frame

// Makes g a detached attract-mode game (its page writes go nowhere) on these seeds.
void startHeadless(Game& g, uint32_t campaignSeed, uint64_t playSeed);
// Turns a headless game into a mission the demo pilot flies: play mode, so
// every hazard of a mission is in force; a lost run starts over on a random sector.
void headlessPlay(Game& g);
// One frame of HEADLESS_STEP: the demo pilot, one step, a restart when due.
void headlessFrame(Game& g);
// A hash of the simulated state: run, tank, vehicles, props, shells, effects
// and the play-time source. Equal digests mean the same game.
uint64_t stateDigest(const Game& g);
std::string digestText(uint64_t digest);
// A fresh headless game played for this many frames; the digest of its end.
std::string simulateDigest(uint32_t campaignSeed, uint64_t playSeed, uint64_t frames);

}  // namespace game
