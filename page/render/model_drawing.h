// Drawing the world's models: enemy vehicles (with the walkers' animated legs
// and the hovercraft's bob and skirt), tumbling debris, terrain features,
// landmarks and the phase-shifting cover blocks.
#pragma once

#include "render/mesh.h"

namespace game {

struct Game;
struct Foe;
struct Effect;
struct Feature;
struct Special;
struct Prop;

// The part list a vehicle is drawn and hit with.
const Model& tankPartsFor(const Foe& o);

void tank(Game& g, const Foe& o);
void drawWalker(Game& g, const Foe& o);
void debris(Game& g, const Effect& q);
void drawFeature(Game& g, const Feature& o);
void drawSpecial(Game& g, const Special& o);
void drawCover(Game& g, const Prop& o);

}  // namespace game
