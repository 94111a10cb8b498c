// The ground every subsystem stands on: the rolling hills, the height of the
// ground under a point and rays against it.
#pragma once

namespace game {

struct Game;

// The rolling hills, from their own stream, around everything already placed.
void makeTerrainHills(Game& g);

double groundHeight(const Game& g, double x, double z);
// Fraction in [0, 1] of the segment a->b where it first enters the hills, or
// +infinity (the flat ground at height 0 is the caller's business).
double surfaceRayHit(const Game& g, double ax, double ay, double az, double bx, double by,
                     double bz);

}  // namespace game
