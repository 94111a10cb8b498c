// The alien craft: a UFO that crosses the sector, and a lander that sets a
// walking raider down near the player, waits and climbs away. The raider
// walks at the player and fires guided missiles until killed or expired.
#pragma once

namespace game {

struct Game;
struct Raider;

inline constexpr double UFO_POINTS = 1500;
inline constexpr int UFO_ROCKETS = 2;
inline constexpr double LANDER_POINTS = 2200;
inline constexpr int LANDER_ROCKETS = 5;
inline constexpr double RAIDER_POINTS = 900;
inline constexpr double RAIDER_FIRE_RANGE = 78;  // m
inline constexpr double RAIDER_FIRE_AIM = .85;   // s of aim before a launch
inline constexpr double UFO_MESSAGE_SECONDS = 5, UFO_LEFT_SECONDS = 3;

// Each step after the meteor: the UFO's flight, or the next one when due.
void updateUfo(Game& g, double dt);
// Each step after the UFO: the lander's descent, stay and climb, or the next
// one when due; and the raider, with or without its lander.
void updateLander(Game& g, double dt);
void spawnUfo(Game& g);
void spawnLander(Game& g);
// Sets the raider down by the lander; nothing without a lander or with a raider.
void spawnRaider(Game& g);
// Destroyed with credit; nothing when already gone, so two hits in one step
// count once.
void finishUfo(Game& g);
void finishLander(Game& g);
// The raider leaves with its missiles (burst, no credit); killed credits the player.
void removeRaider(Game& g, bool killed = false);
// A player's hit on the raider: a rocket takes 2 armour, a shell 1.
void hitRaider(Game& g, bool rocket);
// The raider bursts and leaves with credit, whatever armour it had left.
void destroyRaider(Game& g);
// One missile from the raider's launcher, along its heading.
void launchRaiderMissile(Game& g, Raider& o);

}  // namespace game
