// The rubble a destroyed meteor or saucer throws: rocks and pyramids flung
// in every direction.
#pragma once

namespace game {

struct Game;

struct DebrisThrow {
  int count;
  double baseMin, baseMax;      // pyramid base, m
  double heightMin, heightMax;  // pyramid height, m
  double speedMin, speedMax;    // horizontal speed, m/s, per axis
  double riseMax;               // upward speed from 1 m/s
  double spin;                  // spin rates within ±spin
  double radius;                // resting height
  bool turnedAlongFlight;       // heading along the throw, else random
};

// Even-numbered pieces are pyramids, odd-numbered ones fresh rocks.
void throwDebris(Game& g, double x, double y, double z, const DebrisThrow& d);

}  // namespace game
