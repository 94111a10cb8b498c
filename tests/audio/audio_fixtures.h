// A game with sound: an open field in play, the fake browser's audio context
// opened and running, and helpers to move the audio clock on a frame at a time.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "../combat/combat_fixtures.h"
#include "audio/engine.h"
#include "audio/sound.h"
#include "audio_graph.h"
#include "fake_host.h"
#include "game/game.h"

namespace game::testing {

inline constexpr double START_TIME = 10;  // the audio clock when the context opens

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override { fakehost::reset(); }

  // In play on this world with sound on and the context running.
  std::unique_ptr<Game> playing(WorldId world = WorldId::Earth) {
    auto g = std::make_unique<Game>(openField(world));
    g->page.mode = Mode::Play;
    audio().time = START_TIME;
    EXPECT_TRUE(initAudio(*g));
    updateSound(*g);  // the graph's first batch goes out
    return g;
  }

  static fakehost::Audio& audio() { return fakehost::state().audio; }

  // One frame's sound after the audio clock moved on by dt.
  static void frameAfter(Game& g, double dt) {
    audio().time += dt;
    updateSound(g);
  }
};

}  // namespace game::testing
