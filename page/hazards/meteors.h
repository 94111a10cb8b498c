// Meteors: one at a time drifts down near the player. Shot down it scores;
// left alone it strikes the ground with a shock wave and leaves a crater
// whose raised rim stands for the rest of the sector.
#pragma once

namespace game {

struct Game;
struct Meteor;

inline constexpr double METEOR_BLAST_RADIUS = 24;  // m: shock wave reach and warning circle
inline constexpr double METEOR_POINTS = 750;
inline constexpr double METEOR_MESSAGE_SECONDS = 4;
inline constexpr double METEOR_SHOCK_SECONDS = 1.8;

// Each step: the next meteor when it is due, else the one falling.
void updateMeteor(Game& g, double dt);
void spawnMeteor(Game& g);
// Ends the meteor: hit when the player destroyed it, else it struck the
// ground. Nothing when there is none.
void finishMeteor(Game& g, bool hit);
// The crater of meteor m and its rim segments, two gaps left open.
void addImpactCrater(Game& g, const Meteor& m);
// Armour the shock wave takes at horizontal distance d; 0 at and beyond its reach.
double meteorShockDamage(double d);

}  // namespace game
