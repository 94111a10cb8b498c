#include "world/worlds.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "base/numeric.h"
#include "game/game.h"
#include "game/random.h"

namespace game {

namespace {

World planet(const char* name, const char* zone, int rocks, int craters, int ridges, double relief,
             const char* shape, const char* feature, int features, const char* featureColor,
             bool gas) {
  World w;
  w.name = name;
  w.zone = zone;
  w.rocks = rocks;
  w.craters = craters;
  w.ridges = ridges;
  w.relief = relief;
  w.shape = shape;
  w.feature = feature;
  w.features = features;
  w.featureColor = featureColor;
  w.gas = gas;
  return w;
}

World moon(const char* name, const char* zone, int rocks, int craters, int ridges, double relief,
           const char* feature, const char* featureColor, const char* parent,
           const char* parentColor, double parentRadius, bool ice) {
  World w =
      planet(name, zone, rocks, craters, ridges, relief, "rock", feature, 22, featureColor, false);
  w.parent = parent;
  w.parentColor = parentColor;
  w.parentRadius = parentRadius;
  w.ice = ice;
  return w;
}

struct WorldFacts {
  Physics physics;
  const char* tint;
};

const std::map<std::string, WorldFacts>& worldFacts() {
  static const std::map<std::string, WorldFacts> table = {
      {"MERCURY", {{0.48, 1.08, 1.10}, "#8b8274"}},
      {"VENUS", {{0.93, 0.96, 0.96}, "#b69a57"}},
      {"EARTH", {{1, 1, 1}, "#67a87d"}},
      {"MARS", {{0.52, 1.06, 1.08}, "#ba6658"}},
      {"JUPITER", {{1.35, 0.90, 0.94}, "#b58a67"}},
      {"SATURN", {{1.06, 0.98, 0.99}, "#c2ad73"}},
      {"URANUS", {{0.90, 1.01, 1.02}, "#72bfc2"}},
      {"NEPTUNE", {{1.14, 0.94, 0.97}, "#658fcd"}},
      {"CENTAURI", {{0.72, 1.04, 1.06}, "#9c80c8"}},
      {"MOON", {{0.165, 1.1, 1.083}, "#939fac"}},
      {"IO", {{0.183, 1.098, 1.082}, "#c49b4e"}},
      {"EUROPA", {{0.134, 1.104, 1.087}, "#8cb8e4"}},
      {"GANYMEDE", {{0.146, 1.102, 1.085}, "#91a9be"}},
      {"CALLISTO", {{0.126, 1.105, 1.087}, "#998b7e"}},
      {"TITAN", {{0.138, 1.103, 1.086}, "#c39b60"}},
      {"ENCELADUS", {{0.045, 1.119, 1.099}, "#9bd4e8"}},
      {"TRITON", {{0.08, 1.11, 1.092}, "#8b9bda"}},
      {"PLUTO", {{0.063, 1.112, 1.094}, "#a49ac7"}},
  };
  return table;
}

// Fisher-Yates from the top, as the campaign order has always been shuffled.
void shuffle(std::vector<int>& order, Mulberry32& stream) {
  for (int j = static_cast<int>(order.size()) - 1; j >= 1; --j) {
    const int k = static_cast<int>(std::floor(stream.next() * (j + 1)));
    std::swap(order[j], order[k]);
  }
}

int scaled(int base, double factor) {
  return static_cast<int>(roundHalfUp(base * factor));
}

}  // namespace

const std::vector<World>& catalogue() {
  static const std::vector<World> worlds = {
      planet("MERCURY", "CRATERED WASTELAND", 27, 32, 7, 0.75, "rock", "slab", 18, "#7fb06e",
             false),
      planet("VENUS", "VOLCANIC PLAINS", 38, 12, 14, 1.6, "pyr", "spire", 20, "#91d36b", false),
      planet("EARTH", "MOUNTAIN VALLEY", 36, 8, 17, 1.85, "rock", "mesa", 16, "#76db8f", false),
      planet("MARS", "BASALT CANYON", 43, 20, 12, 1.35, "rock", "slab", 24, "#94c072", false),
      planet("JUPITER", "PLATFORM ABOVE THE CLOUDS", 24, 0, 7, 0.55, "cube", "platform", 14,
             "#8cf0a1", true),
      planet("SATURN", "PLATFORM BENEATH THE RINGS", 30, 0, 8, 0.65, "cube", "crystal", 18,
             "#bdfcb4", true),
      planet("URANUS", "ICY ATMOSPHERIC PLATFORM", 37, 0, 12, 1.1, "pyr", "crystal", 22, "#8ff5ea",
             true),
      planet("NEPTUNE", "STORM PLATFORM", 42, 0, 15, 1.8, "pyr", "crystal", 26, "#69d1d8", true),
      moon("MOON", "LUNAR HIGHLANDS", 30, 46, 8, 0.95, "slab", "#b5c6cf", "EARTH", "#78b9ed", 0.23,
           false),
      moon("IO", "SULFUR VOLCANIC BASINS", 32, 18, 14, 1.3, "spire", "#e0af58", "JUPITER",
           "#d9af75", 0.27, false),
      moon("EUROPA", "FRACTURED ICE SHEET", 26, 10, 9, 0.65, "crystal", "#86cfe5", "JUPITER",
           "#cfb88f", 0.25, true),
      moon("GANYMEDE", "GROOVED ICE TERRAIN", 34, 25, 12, 1.1, "slab", "#98bccd", "JUPITER",
           "#d5b78c", 0.23, true),
      moon("CALLISTO", "ANCIENT IMPACT BASINS", 37, 44, 12, 1.2, "slab", "#b2afa3", "JUPITER",
           "#d6ae81", 0.19, false),
      moon("TITAN", "AMBER DUNES AND ICE", 27, 10, 16, 0.95, "mesa", "#dab879", "SATURN", "#e0cd98",
           0.19, false),
      moon("ENCELADUS", "ICE FRACTURES AND PLUMES", 22, 16, 8, 0.7, "crystal", "#b4e9f4", "SATURN",
           "#d8c998", 0.24, true),
      moon("TRITON", "FROZEN NITROGEN PLAINS", 28, 18, 10, 0.85, "crystal", "#aebde9", "NEPTUNE",
           "#76a2ef", 0.22, true),
      moon("PLUTO", "SPUTNIK ICE PLAINS", 35, 24, 17, 1.65, "crystal", "#c6b3d9", "CHARON",
           "#aaa8bd", 0.12, true),
  };
  return worlds;
}

const World& centauriWorld() {
  static const World centauri = [] {
    World w = planet("CENTAURI", "PROXIMA B • PREMIUM", 32, 22, 12, 1.55, "rock", "crystal", 20,
                     "#b18ae3", false);
    w.turrets = 4;
    w.vehicles = 10;
    w.covers = 12;
    return w;
  }();
  return centauri;
}

const Physics* physicsFor(const std::string& name) {
  const auto& facts = worldFacts();
  const auto it = facts.find(name);
  return it == facts.end() ? nullptr : &it->second.physics;
}

const char* worldTint(const std::string& name) {
  const auto& facts = worldFacts();
  const auto it = facts.find(name);
  return it == facts.end() ? nullptr : it->second.tint;
}

World levelWorld(uint32_t campaignSeed, int index) {
  Mulberry32 r = seeded(worldChoiceSeed(campaignSeed, index));
  Mulberry32 sh = seeded(worldOrderSeed(campaignSeed));
  std::vector<int> planets = {0, 1, 2, 3, 4, 5, 6, 7};
  std::vector<int> moons = {8, 9, 10, 11, 12, 13, 14, 15, 16};
  shuffle(planets, sh);
  shuffle(moons, sh);

  const auto& worlds = catalogue();
  int base;
  if (index < PLANET_COUNT) {
    base = planets[index];
  } else if (index < WORLD_COUNT) {
    base = moons[index - PLANET_COUNT];
  } else {
    base = static_cast<int>(std::floor(r.next() * WORLD_COUNT));
  }
  World w = worlds[base];
  const double f = .76 + r.next() * .5;
  w.rocks = scaled(w.rocks, f);
  const double craterScale = .7 + r.next() * .65;
  w.craters = scaled(w.craters, craterScale);
  w.ridges = std::max(3, scaled(w.ridges, f));
  w.features = scaled(w.features, f);
  const double reliefScale = .65 + r.next() * .8;
  w.relief *= reliefScale;
  w.turrets = 3 + static_cast<int>(std::floor(r.next() * 4));
  const double extraVehicles = std::floor(r.next() * 4);
  w.vehicles = 6 + std::min(14, index / 6) + static_cast<int>(extraVehicles);
  w.covers = 10 + static_cast<int>(std::floor(r.next() * 10));
  return w;
}

World levelWorld(const Game& g, int index) {
  return levelWorld(g.campaignSeed, index);
}

Physics phys(const Game& g) {
  static const Physics earth = *physicsFor("EARTH");
  if (!g.hasTerrain) return earth;
  const Physics* found = physicsFor(g.terrain.world.name);
  return found ? *found : earth;
}

double tankGravity(const Game& g) {
  return std::max(2.6, 9.81 * phys(g).gravity);
}

namespace {
int channel(const std::string& colour, int i) {
  return static_cast<int>(std::strtol(colour.substr(1 + 2 * i, 2).c_str(), nullptr, 16));
}
}  // namespace

std::string mixColor(const std::string& a, const std::string& b, double t) {
  char out[8];
  int c[3];
  for (int i = 0; i < 3; ++i) {
    const double mixed = channel(a, i) * (1 - t) + channel(b, i) * t;
    c[i] = static_cast<int>(clamp(roundHalfUp(mixed), 0, 255));
  }
  std::snprintf(out, sizeof out, "#%02x%02x%02x", c[0], c[1], c[2]);
  return out;
}

std::string distantTint(const Game& g) {
  const char* tint = g.hasTerrain ? worldTint(g.terrain.world.name) : nullptr;
  return tint ? tint : worldTint("EARTH");
}

std::string ridgeInk(const Game& g, int layer) {
  static const char* base[] = {"#19472a", "#225a35", "#307b43"};
  static const double amount[] = {.40, .26, .12};
  return mixColor(base[layer], distantTint(g), amount[layer]);
}

std::string ridgeFill(const Game& g, int layer) {
  static const char* base[] = {"#031009", "#04140a", "#05180c"};
  static const double amount[] = {.12, .08, .04};
  return mixColor(base[layer], distantTint(g), amount[layer]);
}

std::string skyInk(const Game& g) {
  return mixColor("#020b07", distantTint(g), .055);
}
std::string groundInk(const Game& g) {
  return mixColor("#05170b", distantTint(g), .025);
}

std::string groundFeatureInk(const Game& g, const std::string& col) {
  return mixColor("#65bd78", col.empty() ? distantTint(g) : col, .22);
}

}  // namespace game
