// The hazards on the combat view: beacons steady and unstable with their
// blast rings, the meteor with its warning and shock rings and the craters it
// leaves, the UFO, the lander and the raider.
#pragma once

namespace game {

struct Crater;
struct Game;
struct Prop;

// A target beacon, with its core; unstable, flashing with its danger circle
// and countdown. Drawn in the object pass.
void drawBeacon(Game& g, const Prop& o);
void drawBeaconBursts(Game& g);
// The predicted strike circle of a falling meteor and the rings of the last impact.
void drawMeteorGround(Game& g);
void drawImpactBowl(Game& g, const Crater& c);
void drawMeteor(Game& g);
void drawUfo(Game& g);
void drawLander(Game& g);
void drawRaider(Game& g);

}  // namespace game
