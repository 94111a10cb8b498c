/*
 * Checks the random streams a game draws from: a seeded 32-bit generator held to reference values,
 * and a play stream held to its range and its dependence on the seed. A Game draws from the layout
 * stream while one is set and from the play stream otherwise.
 */
#include "game/random.h"

#include <gtest/gtest.h>

#include "base/rng.h"
#include "game/game.h"

namespace game {
namespace {

struct FirstDraws {
  uint32_t seed;
  double draws[3];
};

// Values produced by the browser's own arithmetic (Math.imul, >>>) for the
// same algorithm, so the 32-bit port is checked against its origin.
TEST(Mulberry32, MatchesTheBrowserDrawForDraw) {
  const FirstDraws table[] = {
      {0, {0.26642920868471265, 0.00032974570058286190, 0.22327202744781971}},
      {1, {0.62707394058816135, 0.0027357211802154779, 0.52744703995995224}},
      {0xDEADBEEF, {0.94136961409822106, 0.26719574979506433, 0.77203335752710700}},
  };
  for (const auto& row : table) {
    Mulberry32 stream = seeded(row.seed);
    for (double expected : row.draws) EXPECT_DOUBLE_EQ(stream.next(), expected) << row.seed;
  }
}

TEST(Mulberry32, SameSeedGivesSameSequenceAndSeedIsTheState) {
  Mulberry32 a = seeded(42), b = seeded(42);
  EXPECT_EQ(a.state, 42u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.next(), b.next());
}

TEST(Random, DrawsFromTheLayoutStreamOnlyWhileItIsSet) {
  Game g;
  g.page.playRng.seed(9);
  g.page.generationRng = seeded(5);
  Mulberry32 reference = seeded(5);
  EXPECT_EQ(random(g), reference.next());
  // This is the second draw on both sides, so the two streams must advance in step. A draw of 0.25
  // would give 12.5.
  EXPECT_EQ(rand(g, 10, 20), 10 + reference.next() * 10);

  g.page.generationRng.reset();
  PlayRng play;
  play.seed(9);
  // Matches a fresh stream only if the layout draws above left playRng untouched.
  EXPECT_EQ(random(g), play.next());
}

TEST(PlayRng, StaysInTheUnitIntervalAndDependsOnItsSeed) {
  PlayRng a, b;
  a.seed(1);
  b.seed(2);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    const double x = a.next();
    ASSERT_GE(x, 0);
    ASSERT_LT(x, 1);
    differs |= x != b.next();
  }
  EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace game
