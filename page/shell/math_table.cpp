/*
 * Drives each math function in its list through a reproducible set of arguments and condenses the
 * bits into digests that two builds can compare. A function's name seeds a Draws, an argument
 * builder pulls values from it in a fixed order and appends hand-picked edge cases, and mathCases
 * ties that list to a wrapper with a common signature. mathTable then evaluates the lists and
 * hashes arguments and results apart. Each list is one running stream, so adding, removing or
 * reordering a draw changes the arguments after it and with them the digests.
 */
#include "shell/math_table.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "base/math.h"

namespace game {

namespace {

using Arg = std::array<double, 2>;

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
constexpr double TINIEST = std::numeric_limits<double>::denorm_min();
constexpr double LEAST_NORMAL = std::numeric_limits<double>::min();
constexpr double LARGEST = std::numeric_limits<double>::max();
constexpr double HALF_PI = 1.57079632679489661923;
constexpr uint64_t MANTISSA = (uint64_t{1} << 52) - 1;

// Copies the bytes, since reading a double through an integer pointer is undefined; the sign of
// zero and a NaN's payload survive.
uint64_t bitsOf(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

double fromBits(uint64_t b) {
  double v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

// A counter run through the splitmix64 finaliser: integer arithmetic only, so the
// arguments come out the same in every build.
class Draws {
 public:
  explicit Draws(const char* name) {
    // Folds the name in as FNV-1a does, so two functions that share a builder, such as sin and
    // cos, still get different arguments.
    for (const char* c = name; *c; ++c) counter_ = (counter_ ^ uint8_t(*c)) * 0x100000001b3ull;
  }

  uint64_t next() {
    uint64_t z = counter_ += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }

  // In [0, n).
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }

  // Evenly spread over [lo, hi).
  double between(double lo, double hi) {
    return lo + (hi - lo) * (static_cast<double>(next() >> 11) * 0x1p-53);
  }

  // A positive number whose binary exponent is evenly spread over [lo, hi], so every
  // magnitude in between gets its share; exponents below -1022 give subnormals.
  double magnitude(int lo, int hi) {
    // Both ends count: magnitude(-1, 1) picks -1, 0 or 1. Callers stay within -1074..1023; 1024
    // would build an infinity or NaN, and -1075 would shift down to zero.
    const int e = lo + below(hi - lo + 1);
    const uint64_t mantissa = next() & MANTISSA;
    if (e >= -1022) return fromBits(uint64_t(e + 1023) << 52 | mantissa);
    // Subnormals have no implicit leading bit, so it is set here and shifted down with the
    // fraction: e = -1023 shifts by 1, e = -1074 by 52, which leaves just the lowest bit, TINIEST.
    return fromBits((mantissa | (MANTISSA + 1)) >> (-1022 - e));
  }

  double signedMagnitude(int lo, int hi) {
    const double m = magnitude(lo, hi);
    return next() & 1 ? -m : m;
  }

  // A few units in the last place either side of v.
  double nudge(double v) { return fromBits(bitsOf(v) + uint64_t(below(9)) - 4); }

 private:
  uint64_t counter_ = 0xcbf29ce484222325ull;
};

template <class Make>
void add(std::vector<Arg>& out, int count, Make make) {
  for (int i = 0; i < count; ++i) out.push_back(make());
}

template <class Make>
void addUnary(std::vector<Arg>& out, int count, Make make) {
  // The unused second slot stays 0; mathTable leaves it out of the argument digest when arity is
  // 1.
  add(out, count, [&] { return Arg{make(), 0}; });
}

void addSpecials(std::vector<Arg>& out, std::initializer_list<double> xs) {
  for (double x : xs) out.push_back({x, 0});
}

void addSpecialPairs(std::vector<Arg>& out, std::initializer_list<double> xs,
                     std::initializer_list<double> ys) {
  for (double x : xs)
    for (double y : ys) out.push_back({x, y});
}

// sin, cos and tan: angles as the game makes them, near multiples of pi/2 where the
// argument reduction works hardest, and every magnitude up to the largest double.
std::vector<Arg> angleArgs(const char* name) {
  Draws d(name);
  std::vector<Arg> out;
  addUnary(out, 800, [&] { return d.between(-7, 7); });
  addUnary(out, 1200, [&] { return d.between(-1e4, 1e4); });
  addUnary(out, 1000, [&] { return d.signedMagnitude(-40, 13); });
  addUnary(out, 400, [&] { return d.signedMagnitude(14, 1023); });
  addUnary(out, 400, [&] {
    const double k = d.below(10000) + 1;
    // k is 1..10000, so the angles reach about 15708. The rounded product lies slightly off the
    // true multiple and nudge moves it up to four steps either way, so one of sin and cos is close
    // to zero and rests on the last bits of the reduction.
    return d.nudge((d.next() & 1 ? -k : k) * HALF_PI);
  });
  addUnary(out, 100, [&] { return d.signedMagnitude(-1074, -1023); });
  addSpecials(out, {0.0, -0.0, INF, -INF, NOT_A_NUMBER, TINIEST, LEAST_NORMAL, LARGEST, -LARGEST,
                    HALF_PI, 2 * HALF_PI, 1e22, 0x1p1023, 1e4, -1e4});
  return out;
}

// Bearings from coordinate differences, ratios of every size, and the signed zeros
// and infinities.
std::vector<Arg> planeArgs(const char* name) {
  Draws d(name);
  std::vector<Arg> out;
  add(out, 1500, [&] {
    const double x = d.between(-1e4, 1e4);
    return Arg{x, d.between(-1e4, 1e4)};
  });
  add(out, 1500, [&] {
    const double x = d.signedMagnitude(-30, 30);
    return Arg{x, d.signedMagnitude(-30, 30)};
  });
  add(out, 500, [&] {
    // At these extremes a quotient or a square can leave the double range even where the true
    // result is ordinary, which shows up a shortcut that forms one.
    const double x = d.signedMagnitude(-1074, 1023);
    return Arg{x, d.signedMagnitude(-1074, 1023)};
  });
  const auto edges = {0.0, -0.0, 1.0, -1.0, TINIEST, -LARGEST, INF, -INF, NOT_A_NUMBER};
  addSpecialPairs(out, edges, edges);
  return out;
}

std::vector<Arg> atanArgs(const char* name) {
  Draws d(name);
  std::vector<Arg> out;
  addUnary(out, 1000, [&] { return d.between(-2, 2); });
  addUnary(out, 1000, [&] { return d.between(-1e4, 1e4); });
  addUnary(out, 1500, [&] { return d.signedMagnitude(-60, 60); });
  addUnary(out, 500, [&] { return d.signedMagnitude(-1074, 1023); });
  addSpecials(out, {0.0, -0.0, 1.0, -1.0, INF, -INF, NOT_A_NUMBER, TINIEST, LARGEST});
  return out;
}

// asin and acos: the whole domain, close to its ends, tiny values and a few outside.
std::vector<Arg> arcArgs(const char* name) {
  Draws d(name);
  std::vector<Arg> out;
  addUnary(out, 2000, [&] { return d.between(-1, 1); });
  addUnary(out, 1000, [&] {
    // The gap to 1 is what varies by exponent: -53 reaches 1 - 2^-53, the last double below 1,
    // while -1 leaves at most 0.5.
    const double v = 1 - d.magnitude(-53, -1);
    return d.next() & 1 ? -v : v;
  });
  addUnary(out, 800, [&] { return d.signedMagnitude(-80, -1); });
  addUnary(out, 200, [&] { return d.between(-3, 3); });
  addSpecials(out, {0.0, -0.0, 1.0, -1.0, 0.5, -0.5, INF, -INF, NOT_A_NUMBER, TINIEST});
  return out;
}

// exp: the whole range from underflow through subnormal results to overflow.
std::vector<Arg> expArgs(const char* name) {
  Draws d(name);
  std::vector<Arg> out;
  addUnary(out, 1500, [&] { return d.between(-745, 710); });
  addUnary(out, 1000, [&] { return d.between(-1, 1); });
  addUnary(out, 1000, [&] { return d.signedMagnitude(-60, 10); });
  addUnary(out, 300, [&] { return d.between(-746, -700); });
  addUnary(out, 200, [&] { return d.between(700, 710); });
  // The long decimals sit on the limits: 709.782712893384 is the last argument with a finite
  // result and its neighbour overflows, -708.3964185322641 is the log of LEAST_NORMAL, and the
  // final pair straddles the step from TINIEST to 0.
  addSpecials(out, {0.0, -0.0, INF, -INF, NOT_A_NUMBER, TINIEST, 1.0, -1.0, 709.782712893384,
                    709.7827128933841, -708.3964185322641, -745.1332191019411, -745.1332191019412});
  return out;
}

// log: every positive magnitude including subnormals, close to 1, and the edges.
std::vector<Arg> logArgs(const char* name) {
  Draws d(name);
  std::vector<Arg> out;
  addUnary(out, 2000, [&] { return d.magnitude(-1074, 1023); });
  addUnary(out, 1000, [&] { return d.between(0.5, 2); });
  // Near 1 the result is close to 0 and loses digits easily. Offsets under 2^-54 vanish in the
  // sum, so some arguments can be exactly 1.
  addUnary(out, 500, [&] { return 1 + d.signedMagnitude(-60, -2); });
  addUnary(out, 500, [&] { return d.between(1, 1e4); });
  addSpecials(out, {0.0, -0.0, 1.0, -1.0, 2.0, INF, -INF, NOT_A_NUMBER, TINIEST, LEAST_NORMAL,
                    LARGEST, 2.718281828459045});
  return out;
}

std::vector<Arg> powArgs(const char* name) {
  Draws d(name);
  std::vector<Arg> out;
  add(out, 1000, [&] {
    const double x = d.magnitude(-20, 20);
    return Arg{x, d.between(-50, 50)};
  });
  add(out, 800, [&] {
    const double x = d.between(0, 4);
    return Arg{x, d.between(-10, 10)};
  });
  add(out, 500, [&] {
    const double x = 1 + d.signedMagnitude(-50, -2);
    // A base this near 1 needs a huge exponent to move: 1 + 2^-30 raised to 2^30 is about 2.718,
    // so a tiny error in the logarithm is multiplied by 2^30.
    return Arg{x, d.signedMagnitude(0, 40)};
  });
  add(out, 500, [&] {  // negative bases want whole exponents
    const double x = -d.magnitude(-10, 10);
    return Arg{x, static_cast<double>(d.below(121) - 60)};
  });
  add(out, 400, [&] {  // overflow and underflow
    const double x = d.magnitude(-1074, 1023);
    return Arg{x, d.between(-3, 3)};
  });
  add(out, 300, [&] {
    const double x = d.between(0, 10);
    return Arg{x, 0.5 * (d.below(21) - 10)};
  });
  addSpecialPairs(out, {0.0, -0.0, 1.0, -1.0, 2.0, -2.0, 0.5, INF, -INF, NOT_A_NUMBER},
                  {0.0, -0.0, 1.0, -1.0, 0.5, 2.0, 3.0, -3.0, 1e300, INF, -INF, NOT_A_NUMBER});
  return out;
}

double evalSin(double x, double) {
  return math::sin(x);
}
double evalCos(double x, double) {
  return math::cos(x);
}
double evalTan(double x, double) {
  return math::tan(x);
}
double evalAsin(double x, double) {
  return math::asin(x);
}
double evalAcos(double x, double) {
  return math::acos(x);
}
double evalAtan(double x, double) {
  return math::atan(x);
}
// Slot 0 of the pair is y here, the reverse of the x, y naming in MathCases.
double evalAtan2(double y, double x) {
  return math::atan2(y, x);
}
double evalExp(double x, double) {
  return math::exp(x);
}
double evalLog(double x, double) {
  return math::log(x);
}
double evalPow(double x, double y) {
  return math::pow(x, y);
}
double evalHypot(double x, double y) {
  return math::hypot(x, y);
}

// FNV-1a over the word's eight bytes, lowest first; taking them by shifts keeps the digest the
// same on machines of either byte order.
void fnv(uint64_t& h, uint64_t word) {
  for (int i = 0; i < 8; ++i) h = (h ^ ((word >> (8 * i)) & 0xff)) * 0x100000001b3ull;
}

std::string hex(uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

uint64_t resultBits(double v) {
  // Only a NaN differs from itself, so all NaNs become one pattern; 0.0 and -0.0 stay distinct.
  return v != v ? 0x7ff8000000000000ull : bitsOf(v);
}

}  // namespace

// The name given to the builder is the seed, so changing it there changes the arguments. The lists
// are built anew on each call.
std::vector<MathCases> mathCases() {
  return {
      {"sin", evalSin, 1, angleArgs("sin")},       {"cos", evalCos, 1, angleArgs("cos")},
      {"tan", evalTan, 1, angleArgs("tan")},       {"asin", evalAsin, 1, arcArgs("asin")},
      {"acos", evalAcos, 1, arcArgs("acos")},      {"atan", evalAtan, 1, atanArgs("atan")},
      {"atan2", evalAtan2, 2, planeArgs("atan2")}, {"exp", evalExp, 1, expArgs("exp")},
      {"log", evalLog, 1, logArgs("log")},         {"pow", evalPow, 2, powArgs("pow")},
      {"hypot", evalHypot, 2, planeArgs("hypot")},
  };
}

std::string mathTable(bool allResults) {
  nlohmann::json table = nlohmann::json::object();
  for (const MathCases& f : mathCases()) {
    // Compare this digest first: if the arguments differ between two builds, a difference in the
    // results says nothing about the function.
    uint64_t argDigest = 0xcbf29ce484222325ull;
    uint64_t digest = 0xcbf29ce484222325ull;
    nlohmann::json sample = nlohmann::json::array();
    nlohmann::json results = nlohmann::json::array();
    for (const Arg& a : f.args) {
      fnv(argDigest, bitsOf(a[0]));
      if (f.arity == 2) fnv(argDigest, bitsOf(a[1]));
      const uint64_t r = resultBits(f.eval(a[0], a[1]));
      fnv(digest, r);
      if (sample.size() < 8) sample.push_back(hex(r));
      if (allResults) results.push_back(hex(r));
    }
    nlohmann::json entry = {{"count", f.args.size()},
                            {"arguments", hex(argDigest)},
                            {"digest", hex(digest)},
                            {"sample", sample}};
    if (allResults) entry["results"] = results;
    // The JSON object sorts its keys, so the text lists acos first whatever order mathCases has.
    table[f.name] = entry;
  }
  return table.dump();
}

}  // namespace game
