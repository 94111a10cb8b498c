// Enemy vehicles on the combat view, with the walkers' animated legs and the
// hovercraft's bob and skirt.
#pragma once

#include "base/mesh.h"

namespace game {

struct Game;
struct Foe;

// The part list a vehicle is drawn and hit with.
const Model& tankPartsFor(const Foe& o);

void drawFoe(Game& g, const Foe& o);
void drawWalker(Game& g, const Foe& o);

}  // namespace game
