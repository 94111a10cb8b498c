// The core's math (base/math.h) natively is musl's, the library the page uses.
#include "base/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "shell/math_table.h"

namespace {

namespace gm = game::math;

constexpr double PI = 3.14159265358979323846;
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

uint64_t bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Doubles mapped onto integers that count representable values in order.
int64_t ordinal(double v) {
  const auto b = static_cast<int64_t>(bits(v));
  return b < 0 ? std::numeric_limits<int64_t>::min() - b : b;
}

struct Pinned {
  const char* what;
  double result;
  uint64_t expected;
};

// Arguments where glibc rounds the other way (by one unit in the last place); the
// expected bits are what the page printed for the same calls.
TEST(Math, GivesThePagesBitsWhereGlibcDiffers) {
  const Pinned cases[] = {
      {"sin(0.117)", gm::sin(0.117), 0x3fbde23ae6d763c7},
      {"sin(1000.01)", gm::sin(1000.01), 0x3feaa3872033799e},
      {"cos(0.24)", gm::cos(0.24), 0x3fef1533606b4659},
      {"tan(0.082)", gm::tan(0.082), 0x3fb50a0780545225},
      {"asin(0.0316)", gm::asin(0.0316), 0x3fa02e9098984ea9},
      {"acos(0.0308)", gm::acos(0.0308), 0x3ff8a3ce14778b3e},
      {"atan(0.044)", gm::atan(0.044), 0x3fa6837358a6ba44},
      {"atan2(6, 994)", gm::atan2(6, 994), 0x3f78b95b10c0590f},
      {"exp(0.529)", gm::exp(0.529), 0x3ffb27df13424f30},
      {"exp(-0.052)", gm::exp(-0.052), 0x3fee60e6ee87a57a},
      {"log(339.48)", gm::log(339.48), 0x40174f45e30feb0b},
      {"pow(10, 5.73)", gm::pow(10, 5.73), 0x4120638f97bdd782},
      {"pow(3.706, 1.5)", gm::pow(3.706, 1.5), 0x401c89a30729c642},
      {"hypot(0.002, 1)", gm::hypot(0.002, 1), 0x3ff0000218ded0e7},
  };
  for (const Pinned& c : cases) EXPECT_EQ(bits(c.result), c.expected) << c.what;
}

TEST(Math, ExactAndEdgeValues) {
  const Pinned cases[] = {
      {"sin(0)", gm::sin(0), bits(0.0)},
      {"sin(-0)", gm::sin(-0.0), bits(-0.0)},
      {"cos(0)", gm::cos(0), bits(1.0)},
      {"tan(-0)", gm::tan(-0.0), bits(-0.0)},
      {"asin(1)", gm::asin(1), bits(PI / 2)},
      {"acos(-1)", gm::acos(-1), bits(PI)},
      {"atan(inf)", gm::atan(INF), bits(PI / 2)},
      {"atan2(0, -1)", gm::atan2(0, -1), bits(PI)},
      {"atan2(-0, -1)", gm::atan2(-0.0, -1), bits(-PI)},
      {"atan2(1, 0)", gm::atan2(1, 0), bits(PI / 2)},
      {"atan2(-1, 0)", gm::atan2(-1, 0), bits(-PI / 2)},
      {"exp(0)", gm::exp(0), bits(1.0)},
      {"exp(-inf)", gm::exp(-INF), bits(0.0)},
      {"exp(710)", gm::exp(710), bits(INF)},
      {"log(1)", gm::log(1), bits(0.0)},
      {"log(0)", gm::log(0), bits(-INF)},
      {"pow(2, 10)", gm::pow(2, 10), bits(1024.0)},
      {"pow(-2, 3)", gm::pow(-2, 3), bits(-8.0)},
      {"pow(nan, 0)", gm::pow(NOT_A_NUMBER, 0), bits(1.0)},
      {"hypot(3, 4)", gm::hypot(3, 4), bits(5.0)},
      {"hypot(-inf, nan)", gm::hypot(-INF, NOT_A_NUMBER), bits(INF)},
  };
  for (const Pinned& c : cases) EXPECT_EQ(bits(c.result), c.expected) << c.what;
  EXPECT_TRUE(std::isnan(gm::log(-1)));
  EXPECT_TRUE(std::isnan(gm::asin(1.5)));
  EXPECT_TRUE(std::isnan(gm::sin(INF)));
}

// musl and glibc are both accurate to within an ulp, so over the whole table they
// may differ by one unit in the last place and no more: a larger gap means a call
// reached the wrong routine or passed its arguments the wrong way round.
TEST(Math, StaysWithinOneUlpOfTheHostLibrary) {
  const std::map<std::string, double (*)(double, double)> host = {
      {"sin", [](double x, double) { return std::sin(x); }},
      {"cos", [](double x, double) { return std::cos(x); }},
      {"tan", [](double x, double) { return std::tan(x); }},
      {"asin", [](double x, double) { return std::asin(x); }},
      {"acos", [](double x, double) { return std::acos(x); }},
      {"atan", [](double x, double) { return std::atan(x); }},
      {"atan2", [](double y, double x) { return std::atan2(y, x); }},
      {"exp", [](double x, double) { return std::exp(x); }},
      {"log", [](double x, double) { return std::log(x); }},
      {"pow", [](double x, double y) { return std::pow(x, y); }},
      {"hypot", [](double x, double y) { return std::hypot(x, y); }},
  };
  const auto cases = game::mathCases();
  ASSERT_EQ(cases.size(), host.size());
  for (const game::MathCases& f : cases) {
    const auto reference = host.at(f.name);
    for (const auto& a : f.args) {
      const double ours = f.eval(a[0], a[1]);
      const double theirs = reference(a[0], a[1]);
      if (std::isnan(ours) || std::isnan(theirs)) {
        EXPECT_EQ(std::isnan(ours), std::isnan(theirs))
            << f.name << "(" << a[0] << ", " << a[1] << ") = " << ours << " vs " << theirs;
        continue;
      }
      const int64_t p = ordinal(ours), q = ordinal(theirs);
      const uint64_t apart = p > q ? uint64_t(p) - uint64_t(q) : uint64_t(q) - uint64_t(p);
      EXPECT_LE(apart, 1u) << f.name << "(" << a[0] << ", " << a[1] << ") = " << ours << " vs "
                           << theirs;
    }
  }
}

// Digests of the table as the page's build printed it (Emscripten's musl). When
// the arguments change on purpose, take the new digests from the page, never from
// here.
TEST(MathTable, MatchesTheDigestsThePagePrinted) {
  struct Row {
    const char* name;
    int count;
    const char* arguments;
    const char* digest;
  };
  const Row rows[] = {
      {"sin", 3915, "080e09b5d1994d7d", "3572ea1a4d23e4ec"},
      {"cos", 3915, "ae35a7dca0fcabc8", "f06cc40f0e6fcf1c"},
      {"tan", 3915, "0a53f6a01d480a0b", "5770d275e9706a63"},
      {"asin", 4010, "d040ba14db0a91b7", "81d7b2375d715db9"},
      {"acos", 4010, "0e11403604ca5170", "aa88f4710158d6e5"},
      {"atan", 4009, "042fc82c31408227", "4ec257ea646238d5"},
      {"atan2", 3581, "f1c4190e36064975", "77607afe1f5fb8f3"},
      {"exp", 4013, "b5a053ac1cb5164c", "09c115f26c8dd1b2"},
      {"log", 4012, "2ebe1f0d7e0a3b84", "7ec42955ac4aacdf"},
      {"pow", 3620, "42666129c41bee39", "8c25efc25ac217db"},
      {"hypot", 3581, "0467345b7b4fa98f", "c56a5f8ca9afecf9"},
  };
  const auto table = nlohmann::json::parse(game::mathTable(), nullptr, false);
  ASSERT_TRUE(table.is_object());
  EXPECT_EQ(table.size(), std::size(rows));
  for (const Row& r : rows) {
    ASSERT_TRUE(table.contains(r.name)) << r.name;
    const auto& entry = table[r.name];
    EXPECT_EQ(entry.value("count", 0), r.count) << r.name;
    EXPECT_EQ(entry.value("arguments", ""), r.arguments) << r.name;
    EXPECT_EQ(entry.value("digest", ""), r.digest) << r.name;
    EXPECT_EQ(entry.value("sample", nlohmann::json::array()).size(), 8u) << r.name;
  }
}

}  // namespace
