/*
 * Checks that a simulation's digest repeats for equal arguments and changes with either seed or
 * the frame count, and that a headless game leaves the page untouched.
 */
#include "shell/headless.h"

#include <gtest/gtest.h>

#include <memory>

#include "fake_host.h"
#include "game/game.h"

namespace game {
namespace {

TEST(Headless, ASimulationRepeatsExactlyAndDependsOnBothSeeds) {
  const std::string a = simulateDigest(1, 7, 600);
  EXPECT_EQ(a, simulateDigest(1, 7, 600));
  EXPECT_NE(a, simulateDigest(2, 7, 600));
  EXPECT_NE(a, simulateDigest(1, 8, 600));
  EXPECT_NE(a, simulateDigest(1, 7, 601));
}

TEST(Headless, AScratchGameWritesNothingToThePage) {
  fakehost::reset();
  auto g = std::make_unique<Game>();
  startHeadless(*g, 1, 7);
  for (int i = 0; i < 120; ++i) headlessFrame(*g);
  EXPECT_TRUE(fakehost::state().domWrites.empty());
  EXPECT_TRUE(fakehost::state().canvases.empty());
  EXPECT_EQ(g->page.mode, Mode::Demo);
  // Shows that the game really ran, without which the empty write lists would prove little.
  EXPECT_GT(g->run.clock, 1.9);
}

}  // namespace
}  // namespace game
