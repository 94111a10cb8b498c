/*
 * Computes each world's weather look, storm strength and lightning from the world and the time
 * alone. Nothing is stored between calls, so callers that pass the same time see the same storm
 * and the same flash. planetLightning reads planetStorm to decide whether Earth may flash, and
 * shares its period and shift with lightningStrike so that the strike number changes exactly when
 * a flash begins.
 */
#include "world/weather.h"

#include <algorithm>
#include <cmath>

#include "base/math.h"
#include "game/game.h"

namespace game {

namespace {
constexpr double EARTH_LIGHTNING_STORM = .52;  // Earth's storm must exceed this to flash
constexpr double FLASH_PHASE = .43;            // seconds of flicker at each strike
constexpr double STRIKE_SHIFT = .51;           // share of a period before the first strike

double squared(double x) {
  return x * x;
}
}  // namespace

// The entries are static, so the pointer stays valid for the whole run. Callers must handle
// nullptr before they pass the result to fxInk.
const PlanetFx* planetFx(WorldId world) {
  static constexpr PlanetFx TITAN{"METHANE HAZE", hex(0xd9b477), 190, 138, 69};
  static constexpr PlanetFx CENTAURI{"TRIPLE STAR SYSTEM • PROXIMA B", hex(0xe0adff), 181, 127,
                                     245};
  static constexpr PlanetFx MERCURY{"SOLAR RADIATION", hex(0xd8ebad), 211, 235, 173};
  static constexpr PlanetFx VENUS{"ACID CLOUDS", hex(0xc6de76), 174, 204, 82};
  static constexpr PlanetFx EARTH{"VARIABLE WEATHER", hex(0x99dcb5), 131, 205, 177};
  static constexpr PlanetFx MARS{"DUST WIND", hex(0xdcad75), 207, 151, 87};
  static constexpr PlanetFx JUPITER{"GAS STORMS", hex(0xc7cd93), 183, 201, 133};
  static constexpr PlanetFx SATURN{"RING PLANE", hex(0xb8e4ae), 175, 218, 163};
  static constexpr PlanetFx URANUS{"AURORA AND ICE CRYSTALS", hex(0x8ee8dd), 122, 221, 214};
  static constexpr PlanetFx NEPTUNE{"HYPERWIND / STORM", hex(0x8ac5e8), 104, 174, 225};
  switch (world) {
    case WorldId::Titan:
      return &TITAN;
    case WorldId::Centauri:
      return &CENTAURI;
    case WorldId::Mercury:
      return &MERCURY;
    case WorldId::Venus:
      return &VENUS;
    case WorldId::Earth:
      return &EARTH;
    case WorldId::Mars:
      return &MARS;
    case WorldId::Jupiter:
      return &JUPITER;
    case WorldId::Saturn:
      return &SATURN;
    case WorldId::Uranus:
      return &URANUS;
    case WorldId::Neptune:
      return &NEPTUNE;
    default:
      return nullptr;
  }
}

Color fxInk(const PlanetFx& fx, double alpha) {
  return rgba(fx.r, fx.g, fx.b, alpha);
}

double fxFrac(double x) {
  // Rounding down rather than towards zero keeps negative input in range: -.25 gives .75.
  return x - std::floor(x);
}

double fxRnd(double i) {
  // The large factor moves the sine's low digits into the fraction, so neighbouring inputs give
  // unrelated results.
  return fxFrac(math::sin(127.1 * i + 311.7) * 43758.5453);
}

double planetStorm(WorldId world, double t) {
  switch (world) {
    case WorldId::Earth:
      // Squaring the wave makes calm spells longer than storms. Earth runs from .16 to 1 in about
      // 60 seconds and Mars from .27 to 1 in about 45.
      return .16 + .84 * squared((1 + math::sin(.105 * t - 1.25)) / 2);
    case WorldId::Mars:
      return .27 + .73 * squared((1 + math::sin(.14 * t + .7)) / 2);
    case WorldId::Neptune:
      // A squared sine repeats twice per turn, so Neptune's storm peaks about every 12.6 seconds.
      return .68 + .32 * squared(math::sin(.25 * t));
    default:
      return 1;
  }
}

double lightningPeriod(WorldId world) {
  if (world == WorldId::Neptune) return 8.8;
  if (world == WorldId::Jupiter) return 13.6;
  // Covers Earth; the other worlds that get this value do not flash.
  return 19.2;
}

double lightningStrike(WorldId world, double t) {
  const double period = lightningPeriod(world);
  // On Neptune the number turns from 0 to 1 at .49 * 8.8 = 4.312 seconds, which is also when
  // planetLightning starts a flash.
  return std::floor((t + STRIKE_SHIFT * period) / period);
}

double planetLightning(WorldId world, double t) {
  // Earth's storm passes the limit for about 24 seconds of each 60-second swell; a strike that
  // falls outside that time stays dark.
  const bool stormy = world == WorldId::Neptune || world == WorldId::Jupiter ||
                      (world == WorldId::Earth && planetStorm(world, t) > EARTH_LIGHTNING_STORM);
  if (!stormy) return 0;
  const double period = lightningPeriod(world);
  const double shifted = t + STRIKE_SHIFT * period;
  // Seconds since the current strike began, from 0 up to the period.
  const double ph = shifted - std::floor(shifted / period) * period;
  if (ph >= FLASH_PHASE) return 0;
  // The negative half waves are cut to zero, which leaves three pulses about .2 seconds apart, the
  // third cut short. The fade divides by .48, more than FLASH_PHASE, so it stays positive: about
  // .9 at the first peak and .1 at the end.
  return std::max(0.0, math::sin(32 * ph)) * (1 - ph / .48);
}

}  // namespace game
