// The catalogue of worlds, the rule that gives each sector index its world, the
// per-world physics factors and the colour helpers that tint the view by world.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace game {

struct Game;

struct World {
  std::string name;
  std::string zone;
  int rocks = 0;
  int craters = 0;
  int ridges = 0;
  double relief = 1;
  std::string shape;  // "rock", "pyr" or "cube"
  std::string feature;
  int features = 0;
  std::string featureColor;
  bool gas = false;
  std::string parent;  // empty when the world has no parent body in its sky
  std::string parentColor;
  double parentRadius = 0;
  bool ice = false;
  // Per sector; filled by levelWorld (and fixed for the Centauri world).
  int turrets = 0;
  int vehicles = 0;
  int covers = 0;
};

struct Physics {
  double gravity;
  double drive;
  double projectile;
};

// The eight planets followed by the moons and Pluto: 17 entries, planets first.
const std::vector<World>& catalogue();
inline constexpr int PLANET_COUNT = 8;
inline constexpr int WORLD_COUNT = 17;
const World& centauriWorld();

// Physics factors and tint of a world by name; nullptr when the name is unknown.
const Physics* physicsFor(const std::string& name);
const char* worldTint(const std::string& name);

World levelWorld(uint32_t campaignSeed, int index);
World levelWorld(const Game& g, int index);

Physics phys(const Game& g);
double tankGravity(const Game& g);

std::string mixColor(const std::string& a, const std::string& b, double t);
std::string distantTint(const Game& g);
std::string ridgeInk(const Game& g, int layer);
std::string ridgeFill(const Game& g, int layer);
std::string skyInk(const Game& g);
std::string groundInk(const Game& g);
std::string groundFeatureInk(const Game& g, const std::string& col);

}  // namespace game
