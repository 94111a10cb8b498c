// The weather noise of each world, rising and falling with its storm, and the
// thunder that follows each lightning flash.
#pragma once

#include <optional>

#include "game/world_types.h"

namespace game {

struct Game;

// A world's weather noise: band-pass centre, base gain and quality.
struct AmbienceRow {
  double centre, gain, q;
};
// None for the worlds without weather noise (the moons but Titan, and Pluto).
std::optional<AmbienceRow> ambienceFor(WorldId world);

// Once per frame while the context runs: builds the noise on first need,
// steers it by the weather clock and claps thunder once per flash.
void updatePlanetAudio(Game& g);

}  // namespace game
