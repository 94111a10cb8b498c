// Colours with an alpha: the thousandths must be those the browser prints with
// toFixed(3), including the near-ties where only the exact binary value decides.
#include "base/color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/numeric.h"
#include "base/rng.h"

namespace game {
namespace {

// The thousandths read back from the browser-exact text.
int viaText(double alpha) {
  const double a = clamp(std::isnan(alpha) ? 0 : alpha, 0, 1);
  int n = 0;
  for (char ch : toFixed(a, 3))
    if (ch >= '0' && ch <= '9') n = n * 10 + (ch - '0');
  return n;
}

TEST(AlphaThousandths, NearTiesRoundAsTheBrowserPrintsThem) {
  // Printed by the browser: 0.0125 and 0.0005 lie just above their tie,
  // 0.1235 and 0.5005 just below.
  const struct {
    double alpha;
    int thousandths;
  } cases[] = {{0.0005, 1},   {0.0125, 13},   {0.1235, 123},
               {0.5005, 500}, {0.9995, 1000}, {0.3335, 334},
               {0.5, 500},    {1, 1000},      {0, 0},
               {-0.2, 0},     {7, 1000},      {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(alphaThousandths(c.alpha), c.thousandths) << c.alpha;
    EXPECT_EQ(viaText(c.alpha), c.thousandths) << c.alpha;
  }
}

TEST(AlphaThousandths, AgreeWithTheExactTextEverywhereInRange) {
  // Every tie k + 0.5 thousandths and its neighbours a few units away, then
  // values spread at random.
  for (int k = 0; k < 1000; ++k) {
    double tie = (k + .5) / 1000;
    for (int step = 0; step < 4; ++step) tie = std::nextafter(tie, 0.0);
    for (int step = 0; step < 8; ++step, tie = std::nextafter(tie, 1.0))
      ASSERT_EQ(alphaThousandths(tie), viaText(tie)) << tie;
  }
  Mulberry32 rng = seeded(7);
  for (int n = 0; n < 20000; ++n) {
    const double a = rng.next();
    ASSERT_EQ(alphaThousandths(a), viaText(a)) << a;
  }
}

TEST(AlphaThousandths, TheColourTextCarriesThem) {
  EXPECT_EQ(cssColor(rgba(300, -4, 17, 0.0125)), "rgba(255,0,17,0.013)");
  EXPECT_EQ(cssColor(rgba(1, 2, 3, 0.9995)), "rgba(1,2,3,1.000)");
}

}  // namespace
}  // namespace game
