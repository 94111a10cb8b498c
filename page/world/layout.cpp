/*
 * Builds a sector's scenery from the description of its world. makeBackdrop fills the sky and the
 * distant ridges; layGround starts a fresh terrain and appends obstacles, features, landmarks,
 * turrets, craters, ridge rocks and covers to it or to the sector's props. Nearly everything is
 * drawn through g's random numbers, so adding, dropping or reordering a draw changes what later
 * steps receive.
 */
#include "world/layout.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/math.h"
#include "base/numeric.h"
#include "game/game.h"
#include "game/props.h"
#include "game/random.h"
#include "world/cover.h"
#include "world/models.h"
#include "world/placement.h"
#include "world/worlds.h"

namespace game {

namespace {

constexpr int STAR_COUNT = 115;
constexpr int RIDGE_LAYERS = 3;
constexpr int RIDGE_SAMPLES = 180;  // one height per 2 degrees of azimuth
constexpr int SKY_BODIES = 4;
constexpr double WRECK_LIMIT = 182;

bool hasParent(const World& w) {
  return w.parent != ParentBody::None;
}

void makeStars(Game& g) {
  g.sector.stars.clear();
  for (int i = 0; i < STAR_COUNT; ++i) {
    const double azimuth = rand(g, 0, TAU);
    const double height = rand(g, .02, .43);
    const double brightness = rand(g, .3, 1);
    g.sector.stars.push_back({azimuth, height, brightness});
  }
}

void makeRidgeBackdrop(Game& g, double relief) {
  for (int j = 0; j < RIDGE_LAYERS; ++j) {
    const double phase1 = rand(g, 0, TAU);
    const double phase2 = rand(g, 0, TAU);
    std::vector<double>& layer = g.sector.ridges[static_cast<std::size_t>(j)];
    layer.clear();
    for (int i = 0; i < RIDGE_SAMPLES; ++i) {
      const double a = TAU * i / RIDGE_SAMPLES;
      const double jitter = rand(g, 0, 5);
      // Both sines make a whole number of turns around the horizon, so the last sample meets the
      // first without a step. The farthest index, 2, uses 5 and 13 turns and is 1.7 times as tall
      // as index 0. Before scaling, heights lie between -4 and 25.
      const double wave =
          8 + 7 * math::sin(a * (3 + j) + phase1) + 5 * math::sin(a * (9 + 2 * j) + phase2);
      layer.push_back((wave + jitter) * (1 + .35 * j) * relief);
    }
  }
}

SkyBody drawSkyBody(Game& g, const World& w, double base, int i) {
  const bool saturn = w.id == WorldId::Saturn;
  SkyBody b;
  const double spread = rand(g, -.2, .2);
  // The bodies stand a quarter turn apart, each shifted by up to .2 rad, which keeps them from
  // bunching together.
  b.a = base + i * PI / 2 + spread;
  b.y = rand(g, .16, .29);
  b.r = rand(g, .055, .105);
  if (saturn && i == 0) b.r *= 1.16;
  b.tilt = rand(g, -.55, .55);
  if (i == 0) b.rings = true;
  if (saturn && i == 1) b.rings = random(g) < .25;
  b.distance = saturn && i == 0 ? rand(g, 1800, 2600) : rand(g, 1400, 3000);
  b.color = i % 2 == 1 ? hex(0x39794b) : hex(0x4da75a);
  b.moon = random(g) < .8;
  return b;
}

// Saturn's own rings fill its sky; a moon world's parent body hangs over it.
void stageLeadBody(SkyBody& b, const World& w, double base) {
  if (w.id == WorldId::Saturn) {
    b.a = base + .52;
    b.y = .235;
    // Raises small draws only: .08 grows to .0928 by the factor 1.16 and is lifted to .118, while
    // .105 grows to .1218 and stays.
    b.r = std::fmax(b.r, .118);
    b.tilt = -.28;
    b.rings = true;
    b.distance = 2200;
    b.color = hex(0x8fd59d);
  }
  if (hasParent(w)) {
    b.a = base + .20;
    b.y = .25;
    b.r = w.parentRadius;
    b.color = w.parentColor;
    b.rings = w.parent == ParentBody::Saturn;
    b.moon = false;
    b.parent = true;
  }
}

void makeSkyBodies(Game& g, const World& w) {
  g.sector.planets.clear();
  const double base = rand(g, -.32, .32);
  for (int i = 0; i < SKY_BODIES; ++i) g.sector.planets.push_back(drawSkyBody(g, w, base, i));
  stageLeadBody(g.sector.planets[0], w, base);
}

// The terrain is reset before w is read, so w must not refer to the world stored inside it. The
// sector's props are not cleared here.
void startTerrain(Game& g, const World& w) {
  g.sector.terrain = Terrain{};
  g.sector.terrain.name = w.name + " • " + w.zone;
  g.sector.terrain.world = w;
  g.sector.built = true;
}

PropType obstacleKind(const World& w, double u) {
  // "pyr" worlds place rocks; only cube worlds get blocks, and only part of the time.
  if (u < .55 && w.shape == WorldShape::Cube) return PropType::Cube;
  return PropType::Rock;
}

void placeRocks(Game& g, const World& w) {
  for (int i = 0; i < w.rocks; ++i) {
    const GroundPoint at = spot(g, 12, 190);
    const double u = random(g);
    const double sz = rand(g, .7, 1.9);
    const double a = rand(g, 0, TAU);
    // The collision radius follows the size: from 1.54 at size .7 to 4.18 at 1.9.
    Prop o = newProp(g, obstacleKind(w, u), at.x, at.z, 2.2 * sz);
    o.sz = sz;
    o.a = a;
    o.model = rockMesh(g);
    addProp(g.sector, std::move(o));
  }
}

void placeFeatures(Game& g, const World& w) {
  const std::vector<FeatureKind> pool = featurePoolFor(w);
  for (int i = 0; i < w.features; ++i) {
    const GroundPoint at = spot(g, 14, 190);
    const auto pick = static_cast<std::size_t>(std::floor(random(g) * pool.size()));
    // The limit guards against a pick equal to the pool's size. It relies on a pool that is never
    // empty, as size() - 1 would wrap around for zero.
    const FeatureKind type = pool[std::min(pick, pool.size() - 1)];
    double sz = rand(g, .78, 1.55);
    if (type == FeatureKind::Spire) sz *= .86;
    const double a = rand(g, 0, TAU);
    g.sector.terrain.features.push_back({at.x, at.z, type, sz, a, w.featureColor});
  }
}

Special landmark(SpecialKind type, double x, double z) {
  Special s;
  s.type = type;
  s.x = x;
  s.z = z;
  return s;
}

// Io is tested first, so it gets its volcano whether or not it has a parent. Other worlds with a
// parent never get one, and only the remaining ones spend a random number on the question.
bool wantsVolcano(Game& g, const World& w) {
  if (w.id == WorldId::Io) return true;
  if (hasParent(w)) return false;
  return random(g) < .82;
}

bool wantsGeyser(Game& g, const World& w) {
  if (w.id == WorldId::Enceladus || w.id == WorldId::Triton || w.id == WorldId::Europa) return true;
  if (hasParent(w)) return false;
  return random(g) < .7;
}

void placeLandmarks(Game& g, const World& w) {
  if (wantsVolcano(g, w)) {
    const GroundPoint at = spot(g, 88, 160);
    Special s = landmark(SpecialKind::Volcano, at.x, at.z);
    s.r = rand(g, 10, 16);
    s.a = rand(g, 0, TAU);
    s.col = hex(0x7acb78);
    g.sector.terrain.specials.push_back(s);
  }
  if (wantsGeyser(g, w)) {
    const GroundPoint at = spot(g, 75, 175);
    Special s = landmark(SpecialKind::Geyser, at.x, at.z);
    s.r = 2.4;
    s.a = rand(g, 0, TAU);
    s.phase = rand(g, 0, TAU);
    s.col = hex(0x9bf8c2);
    g.sector.terrain.specials.push_back(s);
  }
  if (random(g) < .62) {
    const double bearing = rand(g, 0, TAU);
    const double distance = rand(g, 118, 178);
    // The wreck is placed around the player rather than by spot, so it may have to be pulled back
    // to the limit and end up nearer than drawn: from x = 100, 150 m along x would give 250,
    // becomes 182 and leaves 82 m.
    const double x = clamp(g.sector.p.x + math::sin(bearing) * distance, -WRECK_LIMIT, WRECK_LIMIT);
    const double z = clamp(g.sector.p.z + math::cos(bearing) * distance, -WRECK_LIMIT, WRECK_LIMIT);
    Special s = landmark(SpecialKind::Wreck, x, z);
    s.r = 8;
    s.a = rand(g, 0, TAU);
    s.sz = rand(g, .95, 1.35);
    s.col = hex(0x86d88e);
    g.sector.terrain.specials.push_back(s);
  }
}

void placeTurrets(Game& g, const World& w) {
  for (int i = 0; i < w.turrets; ++i) {
    const GroundPoint at = spot(g, 28, 110);
    Prop t = newProp(g, PropType::Turret, at.x, at.z, 2.5);
    t.sz = 1;
    t.hp = 1;
    t.aim = 0;
    t.y = 2.2;
    // The hull angle and ta are drawn separately, so a new turret need not face along its base.
    t.a = rand(g, 0, TAU);
    t.ta = rand(g, 0, TAU);
    t.cool = rand(g, 8, 18);
    addProp(g.sector, std::move(t));
  }
}

void placeCraters(Game& g, const World& w) {
  const double maxRadius = w.id == WorldId::Mercury ? 18 : 13;
  for (int i = 0; i < w.craters; ++i) {
    const GroundPoint at = spot(g, 15, 190);
    const double r = rand(g, 4, maxRadius);
    const double phase = rand(g, 0, TAU);
    // Gives 10 to 19: a draw of .95 makes 9.5, floored to 9, hence 19.
    const int n = 10 + static_cast<int>(std::floor(random(g) * 10));
    Crater c{};
    c.x = at.x;
    c.z = at.z;
    c.r = r;
    c.phase = phase;
    c.n = n;
    g.sector.terrain.craters.push_back(c);
  }
}

void placeRidgeRocks(Game& g, const World& w) {
  for (int i = 0; i < w.ridges; ++i) {
    const GroundPoint at = spot(g, 45, 190);
    const double a = rand(g, 0, TAU);
    const double sz = rand(g, 3, 8);
    MeshPtr model = rockMesh(g);
    // Ridge rocks go into the terrain, not the props, so the spacing test for covers does not see
    // them. The same holds for features, landmarks and craters.
    g.sector.terrain.ridges.push_back({at.x, at.z, a, sz, std::move(model)});
  }
}

}  // namespace

// Entries are picked with equal chance, so a kind listed twice comes twice as often: slabs make up
// half of Mercury's features. Worlds without a case of their own use the single kind from their
// description. Each list needs at least one entry for placeFeatures.
std::vector<FeatureKind> featurePoolFor(const World& w) {
  using F = FeatureKind;
  switch (w.id) {
    case WorldId::Venus:
      return {F::Slab, F::Spire, F::SpireLow, F::Arch, F::Fin};
    case WorldId::Mercury:
      return {F::Slab, F::Slab, F::Arch, F::Pod};
    case WorldId::Earth:
      return {F::Mesa, F::Arch, F::Pod, F::Slab, F::StoneTree};
    case WorldId::Mars:
      return {F::Slab, F::Fin, F::Mesa, F::Arch, F::StoneTree};
    case WorldId::Jupiter:
      return {F::Platform, F::Pod, F::Arch};
    case WorldId::Saturn:
      return {F::Crystal, F::Pod, F::Arch};
    case WorldId::Uranus:
      return {F::Crystal, F::Fin, F::Pod, F::StoneTree, F::Platform};
    case WorldId::Neptune:
      return {F::Crystal, F::Fin, F::Arch, F::Pod, F::StoneTree};
    case WorldId::Pluto:
      return {F::StoneTree, F::Slab, F::SpireLow};
    default:
      return {w.feature};
  }
}

// Each part empties its own lists first, so a repeated call replaces the backdrop instead of
// adding to it.
void makeBackdrop(Game& g, const World& w) {
  makeStars(g);
  makeRidgeBackdrop(g, w.relief);
  makeSkyBodies(g, w);
}

void layGround(Game& g, const World& w) {
  // Must come first: it discards the old terrain and stores the world from which addCovers later
  // reads its count. Covers come last so that they keep clear of the rocks and turrets already
  // among the props.
  startTerrain(g, w);
  placeRocks(g, w);
  placeFeatures(g, w);
  placeLandmarks(g, w);
  placeTurrets(g, w);
  placeCraters(g, w);
  placeRidgeRocks(g, w);
  addCovers(g);
}

}  // namespace game
