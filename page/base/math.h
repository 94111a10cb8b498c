// The core's transcendental functions. Every sin, cos, atan2, exp, ... the core
// computes goes through here, so native runs (tests, tools, the simulator) compute
// exactly what the page computes.
//
// The page takes them from Emscripten's libc, which is musl. glibc's differ from
// musl's in the last bit for some arguments, so the native build links musl's own
// routines instead: cmake/musl_math.cmake takes them from Debian's musl static
// library and renames them musl_<name>. sqrt and the rounding functions are exact in
// both libraries and stay with <cmath>.
//
// In the page the compiler knows these functions by name: it evaluates calls with
// constant arguments at compile time with the build machine's libm (glibc, not
// musl), and rewrites some calls (pow(x, 2) into x * x). Each argument therefore
// passes through an empty asm statement first, which hides its value from the
// optimiser and costs nothing at run time.
#pragma once

#ifdef __EMSCRIPTEN__

#include <cmath>

namespace game::math {

namespace detail {
inline double opaque(double x) {
  __asm__("" : "+r"(x));
  return x;
}
}  // namespace detail

inline double sin(double x) {
  return std::sin(detail::opaque(x));
}
inline double cos(double x) {
  return std::cos(detail::opaque(x));
}
inline double tan(double x) {
  return std::tan(detail::opaque(x));
}
inline double asin(double x) {
  return std::asin(detail::opaque(x));
}
inline double acos(double x) {
  return std::acos(detail::opaque(x));
}
inline double atan(double x) {
  return std::atan(detail::opaque(x));
}
inline double atan2(double y, double x) {
  return std::atan2(detail::opaque(y), detail::opaque(x));
}
inline double exp(double x) {
  return std::exp(detail::opaque(x));
}
inline double log(double x) {
  return std::log(detail::opaque(x));
}
inline double pow(double x, double y) {
  return std::pow(detail::opaque(x), detail::opaque(y));
}
inline double hypot(double x, double y) {
  return std::hypot(detail::opaque(x), detail::opaque(y));
}

}  // namespace game::math

#else

// musl's routines under the names cmake/musl_math.cmake gives them.
extern "C" {
double musl_sin(double);
double musl_cos(double);
double musl_tan(double);
double musl_asin(double);
double musl_acos(double);
double musl_atan(double);
double musl_atan2(double, double);
double musl_exp(double);
double musl_log(double);
double musl_pow(double, double);
double musl_hypot(double, double);
}

namespace game::math {

inline double sin(double x) {
  return musl_sin(x);
}
inline double cos(double x) {
  return musl_cos(x);
}
inline double tan(double x) {
  return musl_tan(x);
}
inline double asin(double x) {
  return musl_asin(x);
}
inline double acos(double x) {
  return musl_acos(x);
}
inline double atan(double x) {
  return musl_atan(x);
}
inline double atan2(double y, double x) {
  return musl_atan2(y, x);
}
inline double exp(double x) {
  return musl_exp(x);
}
inline double log(double x) {
  return musl_log(x);
}
inline double pow(double x, double y) {
  return musl_pow(x, y);
}
inline double hypot(double x, double y) {
  return musl_hypot(x, y);
}

}  // namespace game::math

#endif
