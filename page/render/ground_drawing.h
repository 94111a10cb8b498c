// The ground's objects on the combat view: craters, terrain features,
// landmarks and the phase-shifting cover blocks.
#pragma once

namespace game {

struct Game;
struct View;
struct Crater;
struct Feature;
struct Special;
struct Prop;

void drawCrater(Game& g, const View& view, const Crater& c);
void drawFeature(Game& g, const Feature& o);
void drawSpecial(Game& g, const Special& o);
void drawCover(Game& g, const Prop& o);

}  // namespace game
