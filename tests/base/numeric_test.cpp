/*
 * Pins the number helpers to exact results: rounding, angle wrapping, and two ways of turning a
 * double into text. The text cases run from tables and compare whole strings, so a sign, a
 * trailing zero or the switch to exponent form counts as much as the digits.
 */
#include "base/numeric.h"

#include <gtest/gtest.h>

#include <cmath>

namespace game {
namespace {

TEST(Numeric, RoundHalfUpSendsHalvesTowardPositiveInfinity) {
  EXPECT_EQ(roundHalfUp(2.5), 3);
  // Rounding halves away from zero would give -3 here, so this line tells the two rules apart.
  EXPECT_EQ(roundHalfUp(-2.5), -2);
  EXPECT_EQ(roundHalfUp(-2.51), -3);
}

TEST(Numeric, WrapBringsAnglesIntoTheHalfOpenCircle) {
  EXPECT_NEAR(wrap(3 * PI / 2), -PI / 2, 1e-12);
  EXPECT_NEAR(wrap(-3 * PI / 2), PI / 2, 1e-12);
  EXPECT_NEAR(wrap(PI), PI, 1e-12);
}

TEST(Numeric, ToFixedMatchesTheBrowser) {
  // Ties are judged on the stored double: 0.5 is exact and goes to 1, while 1.005 is stored
  // slightly below its decimal text and gives 1.00.
  struct Case {
    double value;
    int digits;
    const char* text;
  };
  // Expected texts are what the browser prints for the same calls.
  const Case table[] = {
      {0.5, 0, "1"},          {1.5, 0, "2"},         {2.5, 0, "3"},         {-0.5, 0, "-1"},
      {-1.5, 0, "-2"},        {1.005, 2, "1.00"},    {1.45, 1, "1.4"},      {-1.45, 1, "-1.4"},
      {1e-6, 7, "0.0000010"}, {123.456, 1, "123.5"}, {-0.0001, 2, "-0.00"}, {-0.0, 2, "0.00"},
      {1e21, 2, "1e+21"},     {99.995, 2, "100.00"}, {NAN, 2, "NaN"},
  };
  for (const auto& c : table) EXPECT_EQ(toFixed(c.value, c.digits), c.text) << c.value;
}

}  // namespace
}  // namespace game

namespace game {
namespace {

TEST(Numeric, NumberTextIsTheShortestRoundTrip) {
  const struct {
    double value;
    const char* text;
  } table[] = {{12, "12"},
               {12.5, "12.5"},
               {0.1, "0.1"},
               {1.0 / 3, "0.3333333333333333"},
               {-4, "-4"},
               {0, "0"},
               {NAN, "NaN"},
               {100, "100"},
               {-28, "-28"},
               {1e20, "100000000000000000000"},
               {1e21, "1e+21"},
               {0.000001, "0.000001"},
               {1.5e-7, "1.5e-7"},
               {-0.00012, "-0.00012"},
               {123456.5, "123456.5"},
               {2.5e25, "2.5e+25"}};
  // Comparing text lets the NaN row pass, which a comparison of the values could not.
  for (const auto& c : table) EXPECT_EQ(numberText(c.value), c.text);
}

}  // namespace
}  // namespace game
