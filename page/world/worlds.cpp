/*
 * Holds the table of worlds and derives from it the world of each campaign sector, the physics in
 * force and the view's colours. levelWorld copies a table entry and varies its counts with streams
 * seeded from the campaign, so the same seed and index give the same world. Once the sector is
 * built, the physics and tint functions read the world kept in its terrain; until then they use
 * Earth's. Table positions, WorldId values and the index lists in levelWorld must stay in step.
 */
#include "world/worlds.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "base/numeric.h"
#include "game/game.h"
#include "game/random.h"

namespace game {

namespace {

// Leaves turrets, vehicles and covers at the defaults of World; levelWorld or centauriWorld sets
// them afterwards.
World planet(WorldId id, const char* name, const char* zone, int rocks, int craters, int ridges,
             double relief, WorldShape shape, FeatureKind feature, int features, Color featureColor,
             bool gas, Physics physics, Color tint) {
  World w;
  w.id = id;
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
  w.physics = physics;
  w.tint = tint;
  return w;
}

// A moon is a planet entry with rock shapes, 22 features and no gas, to which the body in its sky
// is added.
World moon(WorldId id, const char* name, const char* zone, int rocks, int craters, int ridges,
           double relief, FeatureKind feature, Color featureColor, ParentBody parent,
           Color parentColor, double parentRadius, bool ice, Physics physics, Color tint) {
  World w = planet(id, name, zone, rocks, craters, ridges, relief, WorldShape::Rock, feature, 22,
                   featureColor, false, physics, tint);
  w.parent = parent;
  w.parentColor = parentColor;
  w.parentRadius = parentRadius;
  w.ice = ice;
  return w;
}

// Fisher-Yates from the top, as the campaign order has always been shuffled.
void shuffle(std::vector<int>& order, Mulberry32& stream) {
  for (int j = static_cast<int>(order.size()) - 1; j >= 1; --j) {
    // k runs from 0 to j inclusive, so an entry may stay where it is. A list of n entries uses n -
    // 1 draws: 7 for the planets and 8 for the moons.
    const int k = static_cast<int>(std::floor(stream.next() * (j + 1)));
    std::swap(order[j], order[k]);
  }
}

int scaled(int base, double factor) {
  // 27 rocks at factor .76 make 20.52, which becomes 21. A count of 0 stays 0, so platforms
  // without craters never gain them.
  return static_cast<int>(roundHalfUp(base * factor));
}

}  // namespace

const std::vector<World>& catalogue() {
  using F = FeatureKind;
  using P = ParentBody;
  using S = WorldShape;
  using W = WorldId;
  // The position of an entry is its WorldId, with planets at 0 to 7 and the rest at 8 to 16.
  // Moving an entry would make worldFor return another world and change the sectors of existing
  // campaigns.
  static const std::vector<World> worlds = {
      planet(W::Mercury, "MERCURY", "CRATERED WASTELAND", 27, 32, 7, 0.75, S::Rock, F::Slab, 18,
             hex(0x7fb06e), false, {0.48, 1.08, 1.10}, hex(0x8b8274)),
      planet(W::Venus, "VENUS", "VOLCANIC PLAINS", 38, 12, 14, 1.6, S::Pyr, F::Spire, 20,
             hex(0x91d36b), false, {0.93, 0.96, 0.96}, hex(0xb69a57)),
      planet(W::Earth, "EARTH", "MOUNTAIN VALLEY", 36, 8, 17, 1.85, S::Rock, F::Mesa, 16,
             hex(0x76db8f), false, {1, 1, 1}, hex(0x67a87d)),
      planet(W::Mars, "MARS", "BASALT CANYON", 43, 20, 12, 1.35, S::Rock, F::Slab, 24,
             hex(0x94c072), false, {0.52, 1.06, 1.08}, hex(0xba6658)),
      planet(W::Jupiter, "JUPITER", "PLATFORM ABOVE THE CLOUDS", 24, 0, 7, 0.55, S::Cube,
             F::Platform, 14, hex(0x8cf0a1), true, {1.35, 0.90, 0.94}, hex(0xb58a67)),
      planet(W::Saturn, "SATURN", "PLATFORM BENEATH THE RINGS", 30, 0, 8, 0.65, S::Cube, F::Crystal,
             18, hex(0xbdfcb4), true, {1.06, 0.98, 0.99}, hex(0xc2ad73)),
      planet(W::Uranus, "URANUS", "ICY ATMOSPHERIC PLATFORM", 37, 0, 12, 1.1, S::Pyr, F::Crystal,
             22, hex(0x8ff5ea), true, {0.90, 1.01, 1.02}, hex(0x72bfc2)),
      planet(W::Neptune, "NEPTUNE", "STORM PLATFORM", 42, 0, 15, 1.8, S::Pyr, F::Crystal, 26,
             hex(0x69d1d8), true, {1.14, 0.94, 0.97}, hex(0x658fcd)),
      moon(W::Moon, "MOON", "LUNAR HIGHLANDS", 30, 46, 8, 0.95, F::Slab, hex(0xb5c6cf), P::Earth,
           hex(0x78b9ed), 0.23, false, {0.165, 1.1, 1.083}, hex(0x939fac)),
      moon(W::Io, "IO", "SULFUR VOLCANIC BASINS", 32, 18, 14, 1.3, F::Spire, hex(0xe0af58),
           P::Jupiter, hex(0xd9af75), 0.27, false, {0.183, 1.098, 1.082}, hex(0xc49b4e)),
      moon(W::Europa, "EUROPA", "FRACTURED ICE SHEET", 26, 10, 9, 0.65, F::Crystal, hex(0x86cfe5),
           P::Jupiter, hex(0xcfb88f), 0.25, true, {0.134, 1.104, 1.087}, hex(0x8cb8e4)),
      moon(W::Ganymede, "GANYMEDE", "GROOVED ICE TERRAIN", 34, 25, 12, 1.1, F::Slab, hex(0x98bccd),
           P::Jupiter, hex(0xd5b78c), 0.23, true, {0.146, 1.102, 1.085}, hex(0x91a9be)),
      moon(W::Callisto, "CALLISTO", "ANCIENT IMPACT BASINS", 37, 44, 12, 1.2, F::Slab,
           hex(0xb2afa3), P::Jupiter, hex(0xd6ae81), 0.19, false, {0.126, 1.105, 1.087},
           hex(0x998b7e)),
      moon(W::Titan, "TITAN", "AMBER DUNES AND ICE", 27, 10, 16, 0.95, F::Mesa, hex(0xdab879),
           P::Saturn, hex(0xe0cd98), 0.19, false, {0.138, 1.103, 1.086}, hex(0xc39b60)),
      moon(W::Enceladus, "ENCELADUS", "ICE FRACTURES AND PLUMES", 22, 16, 8, 0.7, F::Crystal,
           hex(0xb4e9f4), P::Saturn, hex(0xd8c998), 0.24, true, {0.045, 1.119, 1.099},
           hex(0x9bd4e8)),
      moon(W::Triton, "TRITON", "FROZEN NITROGEN PLAINS", 28, 18, 10, 0.85, F::Crystal,
           hex(0xaebde9), P::Neptune, hex(0x76a2ef), 0.22, true, {0.08, 1.11, 1.092},
           hex(0x8b9bda)),
      moon(W::Pluto, "PLUTO", "SPUTNIK ICE PLAINS", 35, 24, 17, 1.65, F::Crystal, hex(0xc6b3d9),
           P::Charon, hex(0xaaa8bd), 0.12, true, {0.063, 1.112, 1.094}, hex(0xa49ac7)),
  };
  return worlds;
}

// Kept outside the catalogue, so levelWorld cannot pick it. Its turrets, vehicles and covers are
// therefore fixed here instead of drawn.
const World& centauriWorld() {
  static const World centauri = [] {
    World w = planet(WorldId::Centauri, "CENTAURI", "PROXIMA B • PREMIUM", 32, 22, 12, 1.55,
                     WorldShape::Rock, FeatureKind::Crystal, 20, hex(0xb18ae3), false,
                     {0.72, 1.04, 1.06}, hex(0x9c80c8));
    w.turrets = 4;
    w.vehicles = 10;
    w.covers = 12;
    return w;
  }();
  return centauri;
}

const World& worldFor(WorldId id) {
  // Centauri has no place in the table and must be handled before its id is used as an index.
  if (id == WorldId::Centauri) return centauriWorld();
  const auto i = static_cast<std::size_t>(id);
  assert(i < catalogue().size());
  return catalogue()[i];
}

// Two streams are at work: sh depends on the campaign alone and gives every sector the same
// shuffled order, while r also depends on the index and varies this one sector. The order of draws
// from either stream is part of the result, so a new draw belongs after the existing ones.
World levelWorld(uint32_t campaignSeed, int index) {
  assert(index >= 0 && index < TOTAL_LEVELS);
  Mulberry32 r = seeded(worldChoiceSeed(campaignSeed, index));
  Mulberry32 sh = seeded(worldOrderSeed(campaignSeed));
  std::vector<int> planets = {0, 1, 2, 3, 4, 5, 6, 7};
  std::vector<int> moons = {8, 9, 10, 11, 12, 13, 14, 15, 16};
  // Both lists use the same stream, so planets must be shuffled before moons.
  shuffle(planets, sh);
  shuffle(moons, sh);

  const auto& worlds = catalogue();
  int base;
  // Sectors 0 to 7 visit each planet once and 8 to 16 each remaining world once. From 17 on the
  // world is drawn freely and may repeat; just these sectors spend an extra draw of r here.
  if (index < PLANET_COUNT) {
    base = planets[index];
  } else if (index < WORLD_COUNT) {
    base = moons[index - PLANET_COUNT];
  } else {
    base = static_cast<int>(std::floor(r.next() * WORLD_COUNT));
  }
  // A copy, so the shared catalogue keeps its base values.
  World w = worlds[base];
  // One factor from .76 up to 1.26 scales rocks, ridges and features together, so a sector is
  // dense or sparse as a whole. Craters and relief have factors of their own.
  const double f = .76 + r.next() * .5;
  w.rocks = scaled(w.rocks, f);
  const double craterScale = .7 + r.next() * .65;
  w.craters = scaled(w.craters, craterScale);
  // The smallest ridge count in the table is 7, which scales to 5 at the least; the floor of 3
  // matters just for smaller entries.
  w.ridges = std::max(3, scaled(w.ridges, f));
  w.features = scaled(w.features, f);
  const double reliefScale = .65 + r.next() * .8;
  w.relief *= reliefScale;
  w.turrets = 3 + static_cast<int>(std::floor(r.next() * 4));
  const double extraVehicles = std::floor(r.next() * 4);
  // The base grows by one every six sectors and stops growing at index 84. Index 30 gives 6 + 5 =
  // 11, plus 0 to 3 drawn.
  w.vehicles = 6 + std::min(14, index / 6) + static_cast<int>(extraVehicles);
  w.covers = 10 + static_cast<int>(std::floor(r.next() * 10));
  return w;
}

World levelWorld(const Game& g, int index) {
  return levelWorld(g.page.campaignSeed, index);
}

Physics phys(const Game& g) {
  // Before a sector is built its terrain holds no world to read, so Earth stands in.
  return g.sector.built ? g.sector.terrain.world.physics : worldFor(WorldId::Earth).physics;
}

double tankGravity(const Game& g) {
  // The floor keeps tanks from floating on small worlds: a factor of .165 would give 1.62 and is
  // raised to 2.6, while .52 gives 5.1 and stays.
  return std::max(2.6, 9.81 * phys(g).gravity);
}

Color distantTint(const Game& g) {
  return g.sector.built ? g.sector.terrain.world.tint : worldFor(WorldId::Earth).tint;
}

// The tint's weight falls from .40 at layer 0 to .12 at layer 2. Layers outside 0 to 2 use the
// nearest one, which keeps the array index in range.
Color ridgeInk(const Game& g, int layer) {
  static constexpr Color base[] = {hex(0x19472a), hex(0x225a35), hex(0x307b43)};
  static constexpr double amount[] = {.40, .26, .12};
  const int k = std::clamp(layer, 0, 2);
  return mixColor(base[k], distantTint(g), amount[k]);
}

// Uses the same layers as ridgeInk with darker bases and less tint, so the outline stands out from
// its fill.
Color ridgeFill(const Game& g, int layer) {
  static constexpr Color base[] = {hex(0x031009), hex(0x04140a), hex(0x05180c)};
  static constexpr double amount[] = {.12, .08, .04};
  const int k = std::clamp(layer, 0, 2);
  return mixColor(base[k], distantTint(g), amount[k]);
}

Color skyInk(const Game& g) {
  return mixColor(hex(0x020b07), distantTint(g), .055);
}
Color groundInk(const Game& g) {
  return mixColor(hex(0x05170b), distantTint(g), .025);
}

// Works on the colour passed in rather than the sector's tint, so it gives the same result before
// a sector is built.
Color groundFeatureInk(Color col) {
  return mixColor(hex(0x65bd78), col, .22);
}

}  // namespace game
