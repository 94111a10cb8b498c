// The laser of the Centauri sector: fitted when the landing there ends, fired
// while its key is held, at most every LASER_COOLDOWN and only while the heat
// allows, with its beam tracking a locked flying target by itself.
#pragma once

namespace game {

struct Game;

inline constexpr double LASER_COOLDOWN = .48;  // s between shots
inline constexpr double LASER_HEAT_PER_SHOT = 24;
inline constexpr double LASER_HEAT_LIMIT = 76;  // above this it refuses until cooled
inline constexpr double LASER_BEAM_LIFE = .15;  // s the beam shows
inline constexpr double LASER_AIM_DISTANCE = 45;

// At the end of the landing in the Centauri sector: installed, cold, selected.
void installLaser(Game& g);
// One shot if the laser may fire now; true when it fired.
bool fireLaser(Game& g);
// Each step while its key or button is held.
void laserHeld(Game& g, double dt);

}  // namespace game
