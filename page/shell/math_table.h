// A fingerprint of the core's math functions (page/base/math.h): each one over a
// fixed set of a few thousand arguments, so the page and a native build can show
// that they compute the same bits.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace game {

struct MathCases {
  const char* name;
  // The function under its game::math name; one-argument functions ignore y.
  double (*eval)(double x, double y);
  int arity;
  // {x, y} pairs, made from integer hashing alone so every build sees the same bits.
  std::vector<std::array<double, 2>> args;
};

// Every routed function with its arguments, in a fixed order.
std::vector<MathCases> mathCases();

// JSON: per function {"count", "arguments" (digest of the argument bits), "digest"
// (of the result bits), "sample" (the first eight results)}; with allResults, also
// "results", every result. Bit patterns are 16 hex digits; any NaN reads as
// 7ff8000000000000, since a NaN's sign and payload differ between machines.
std::string mathTable(bool allResults = false);

}  // namespace game
