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

double planetWeatherTime(const Game& g) {
  return g.run.clock;
}

double planetStorm(WorldId world, double t) {
  switch (world) {
    case WorldId::Earth:
      return .16 + .84 * squared((1 + math::sin(.105 * t - 1.25)) / 2);
    case WorldId::Mars:
      return .27 + .73 * squared((1 + math::sin(.14 * t + .7)) / 2);
    case WorldId::Neptune:
      return .68 + .32 * squared(math::sin(.25 * t));
    default:
      return 1;
  }
}

double lightningPeriod(WorldId world) {
  if (world == WorldId::Neptune) return 8.8;
  if (world == WorldId::Jupiter) return 13.6;
  return 19.2;
}

double lightningStrike(WorldId world, double t) {
  const double period = lightningPeriod(world);
  return std::floor((t + STRIKE_SHIFT * period) / period);
}

double planetLightning(WorldId world, double t) {
  const bool stormy = world == WorldId::Neptune || world == WorldId::Jupiter ||
                      (world == WorldId::Earth && planetStorm(world, t) > EARTH_LIGHTNING_STORM);
  if (!stormy) return 0;
  const double period = lightningPeriod(world);
  const double shifted = t + STRIKE_SHIFT * period;
  const double ph = shifted - std::floor(shifted / period) * period;
  if (ph >= FLASH_PHASE) return 0;
  return std::max(0.0, math::sin(32 * ph)) * (1 - ph / .48);
}

}  // namespace game
