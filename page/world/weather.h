// The worlds' weather clock and curves: a storm strength that swells and ebbs
// with time and the lightning strikes it brings. Pure functions of the world
// and the time, so weather never draws from a random stream; the sky, the air
// and the weather sound all read the same curves.
#pragma once

#include "game/world_types.h"

namespace game {

struct Game;

// A world's weather look: the caption the landing shows, its colour, and the
// components of every translucent stroke of its weather.
struct PlanetFx {
  const char* label;
  Color color;
  int r, g, b;
};
// Nothing for the worlds without weather of their own (the moons but Titan).
const PlanetFx* planetFx(WorldId world);
// The world's weather ink at this alpha.
Color fxInk(const PlanetFx& fx, double alpha);

// A stateless hash of a number into [0, 1): weather never draws from a random stream.
double fxRnd(double i);
double fxFrac(double x);

// Storm strength, 0..1: swelling on Earth, Mars and Neptune, steady elsewhere.
double planetStorm(WorldId world, double t);

// Seconds between lightning strikes on the world.
double lightningPeriod(WorldId world);
// The number of the strike period t falls in.
double lightningStrike(WorldId world, double t);
// Brightness of the current lightning flash, 0 when none: on Neptune and
// Jupiter, and on Earth while its storm is strong.
double planetLightning(WorldId world, double t);

}  // namespace game
