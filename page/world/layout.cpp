#include "world/layout.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/numeric.h"
#include "game/game.h"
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
  return !w.parent.empty();
}

void makeStars(Game& g) {
  g.stars.clear();
  for (int i = 0; i < STAR_COUNT; ++i) {
    const double azimuth = rand(g, 0, TAU);
    const double height = rand(g, .02, .43);
    const double brightness = rand(g, .3, 1);
    g.stars.push_back({azimuth, height, brightness});
  }
}

void makeRidgeBackdrop(Game& g, double relief) {
  for (int j = 0; j < RIDGE_LAYERS; ++j) {
    const double phase1 = rand(g, 0, TAU);
    const double phase2 = rand(g, 0, TAU);
    std::vector<double>& layer = g.ridges[static_cast<std::size_t>(j)];
    layer.clear();
    for (int i = 0; i < RIDGE_SAMPLES; ++i) {
      const double a = TAU * i / RIDGE_SAMPLES;
      const double jitter = rand(g, 0, 5);
      const double wave =
          8 + 7 * std::sin(a * (3 + j) + phase1) + 5 * std::sin(a * (9 + 2 * j) + phase2);
      layer.push_back((wave + jitter) * (1 + .35 * j) * relief);
    }
  }
}

SkyBody drawSkyBody(Game& g, const World& w, double base, int i) {
  const bool saturn = w.name == "SATURN";
  SkyBody b;
  const double spread = rand(g, -.2, .2);
  b.a = base + i * PI / 2 + spread;
  b.y = rand(g, .16, .29);
  b.r = rand(g, .055, .105);
  if (saturn && i == 0) b.r *= 1.16;
  b.tilt = rand(g, -.55, .55);
  if (i == 0) b.rings = true;
  if (saturn && i == 1) b.rings = random(g) < .25;
  b.distance = saturn && i == 0 ? rand(g, 1800, 2600) : rand(g, 1400, 3000);
  b.color = i % 2 == 1 ? "#39794b" : "#4da75a";
  b.moon = random(g) < .8;
  return b;
}

// Saturn's own rings fill its sky; a moon world's parent body hangs over it.
void stageLeadBody(SkyBody& b, const World& w, double base) {
  if (w.name == "SATURN") {
    b.a = base + .52;
    b.y = .235;
    b.r = std::fmax(b.r, .118);
    b.tilt = -.28;
    b.rings = true;
    b.distance = 2200;
    b.color = "#8fd59d";
  }
  if (hasParent(w)) {
    b.a = base + .20;
    b.y = .25;
    b.r = w.parentRadius;
    b.color = w.parentColor;
    b.rings = w.parent == "SATURN";
    b.moon = false;
    b.parent = true;
  }
}

void makeSkyBodies(Game& g, const World& w) {
  g.planets.clear();
  const double base = rand(g, -.32, .32);
  for (int i = 0; i < SKY_BODIES; ++i) g.planets.push_back(drawSkyBody(g, w, base, i));
  stageLeadBody(g.planets[0], w, base);
}

void startTerrain(Game& g, const World& w) {
  g.terrain = Terrain{};
  g.terrain.name = w.name + " • " + w.zone;
  g.terrain.world = w;
  g.hasTerrain = true;
}

PropType obstacleKind(const World& w, double u) {
  // "pyr" worlds place rocks; only cube worlds get blocks, and only part of the time.
  if (u < .55 && w.shape == "cube") return PropType::Cube;
  return PropType::Rock;
}

void placeRocks(Game& g, const World& w) {
  for (int i = 0; i < w.rocks; ++i) {
    const GroundPoint at = spot(g, 12, 190);
    const double u = random(g);
    const double sz = rand(g, .7, 1.9);
    const double a = rand(g, 0, TAU);
    Prop o = newProp(g, obstacleKind(w, u), at.x, at.z, 2.2 * sz);
    o.sz = sz;
    o.a = a;
    o.model = rockMesh(g);
    g.props.push_back(std::move(o));
  }
}

void placeFeatures(Game& g, const World& w) {
  const std::vector<std::string> pool = featurePoolFor(w);
  for (int i = 0; i < w.features; ++i) {
    const GroundPoint at = spot(g, 14, 190);
    const auto pick = static_cast<std::size_t>(std::floor(random(g) * pool.size()));
    const std::string& type = pool[std::min(pick, pool.size() - 1)];
    double sz = rand(g, .78, 1.55);
    if (type == "spire") sz *= .86;
    const double a = rand(g, 0, TAU);
    g.terrain.features.push_back({at.x, at.z, type, sz, a, w.featureColor});
  }
}

Special landmark(const char* type, double x, double z) {
  Special s;
  s.type = type;
  s.x = x;
  s.z = z;
  return s;
}

bool wantsVolcano(Game& g, const World& w) {
  if (w.name == "IO") return true;
  if (hasParent(w)) return false;
  return random(g) < .82;
}

bool wantsGeyser(Game& g, const World& w) {
  if (w.name == "ENCELADUS" || w.name == "TRITON" || w.name == "EUROPA") return true;
  if (hasParent(w)) return false;
  return random(g) < .7;
}

void placeLandmarks(Game& g, const World& w) {
  if (wantsVolcano(g, w)) {
    const GroundPoint at = spot(g, 88, 160);
    Special s = landmark("volcano", at.x, at.z);
    s.r = rand(g, 10, 16);
    s.a = rand(g, 0, TAU);
    s.col = "#7acb78";
    g.terrain.specials.push_back(s);
  }
  if (wantsGeyser(g, w)) {
    const GroundPoint at = spot(g, 75, 175);
    Special s = landmark("geyser", at.x, at.z);
    s.r = 2.4;
    s.a = rand(g, 0, TAU);
    s.phase = rand(g, 0, TAU);
    s.col = "#9bf8c2";
    g.terrain.specials.push_back(s);
  }
  if (random(g) < .62) {
    const double bearing = rand(g, 0, TAU);
    const double distance = rand(g, 118, 178);
    const double x = clamp(g.p.x + std::sin(bearing) * distance, -WRECK_LIMIT, WRECK_LIMIT);
    const double z = clamp(g.p.z + std::cos(bearing) * distance, -WRECK_LIMIT, WRECK_LIMIT);
    Special s = landmark("wreck", x, z);
    s.r = 8;
    s.a = rand(g, 0, TAU);
    s.sz = rand(g, .95, 1.35);
    s.col = "#86d88e";
    g.terrain.specials.push_back(s);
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
    t.a = rand(g, 0, TAU);
    t.ta = rand(g, 0, TAU);
    t.cool = rand(g, 8, 18);
    g.props.push_back(std::move(t));
  }
}

void placeCraters(Game& g, const World& w) {
  const double maxRadius = w.name == "MERCURY" ? 18 : 13;
  for (int i = 0; i < w.craters; ++i) {
    const GroundPoint at = spot(g, 15, 190);
    const double r = rand(g, 4, maxRadius);
    const double phase = rand(g, 0, TAU);
    const int n = 10 + static_cast<int>(std::floor(random(g) * 10));
    Crater c{};
    c.x = at.x;
    c.z = at.z;
    c.r = r;
    c.phase = phase;
    c.n = n;
    g.terrain.craters.push_back(c);
  }
}

void placeRidgeRocks(Game& g, const World& w) {
  for (int i = 0; i < w.ridges; ++i) {
    const GroundPoint at = spot(g, 45, 190);
    const double a = rand(g, 0, TAU);
    const double sz = rand(g, 3, 8);
    MeshPtr model = rockMesh(g);
    g.terrain.ridges.push_back({at.x, at.z, a, sz, std::move(model)});
  }
}

}  // namespace

std::vector<std::string> featurePoolFor(const World& w) {
  if (w.name == "VENUS") return {"slab", "spire", "spireLow", "arch", "fin"};
  if (w.name == "MERCURY") return {"slab", "slab", "arch", "pod"};
  if (w.name == "EARTH") return {"mesa", "arch", "pod", "slab", "stoneTree"};
  if (w.name == "MARS") return {"slab", "fin", "mesa", "arch", "stoneTree"};
  if (w.name == "JUPITER") return {"platform", "pod", "arch"};
  if (w.name == "SATURN") return {"crystal", "pod", "arch"};
  if (w.name == "URANUS") return {"crystal", "fin", "pod", "stoneTree", "platform"};
  if (w.name == "NEPTUNE") return {"crystal", "fin", "arch", "pod", "stoneTree"};
  if (w.name == "PLUTO") return {"stoneTree", "slab", "spireLow"};
  return {w.feature.empty() ? std::string("slab") : w.feature};
}

void makeBackdrop(Game& g, const World& w) {
  makeStars(g);
  makeRidgeBackdrop(g, w.relief);
  makeSkyBodies(g, w);
}

void layGround(Game& g, const World& w) {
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
