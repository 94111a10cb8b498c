// The sky behind the combat view: stars, two constellations, the sky bodies,
// shooting stars and comets, the gas worlds' horizon bands and the three
// hatched ridge silhouettes. Bodies and stars sit by azimuth at fixed heights
// above the horizon; only the ridges and the bodies' bearings move with the
// tank's position.
#pragma once

#include <cstdint>

#include "base/draw_list.h"
#include "game/world_types.h"

namespace game {

struct Game;

// One body at (x, y) with radius r: its crescent, craters or bands and rings,
// the same every time for this campaign, level and index.
void celestialDisc(DrawList& d, double x, double y, double r, const SkyBody& body, int index,
                   bool moon, uint32_t campaignSeed, int level);

// The layers in the order the combat view paints them.
void drawGasBands(Game& g);
void drawStars(Game& g);
void drawConstellations(Game& g);
void drawPlanets(Game& g);
void drawSkyTransients(Game& g);
void drawRidges(Game& g);

}  // namespace game
