/*
 * Draws vehicles, ground features, wrecks, volcanoes, geysers, cover and debris as wire frames.
 * The entry points choose a shape by class, type or state, build a placement from position and
 * heading, and send model points through it to the line and mesh calls; rings, spray and debris
 * work out world points directly. The objects are only read: movement comes from the game clock
 * and from values such as gait, phase and remaining life kept on them.
 */
#include "render/model_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "combat/vehicle_classes.h"
#include "render/camera.h"
#include "render/models.h"
#include "shell/game.h"
#include "shell/numeric.h"
#include "world/terrain.h"
#include "world/worlds.h"

namespace game {

namespace {

// The clamp matters for fading pieces: their callers cap alpha at 1 but not at 0, so a life below
// zero becomes fully transparent here.
std::string rgba(int r, int g, int b, double alpha) {
  return "rgba(" + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + "," +
         toFixed(clamp(alpha, 0, 1), 3) + ")";
}

// Draws a model point list as one closed outline.
template <std::size_t N>
void outline(Game& g, const Placement& at, double s, const std::array<Vec3, N>& points,
             std::string_view colour, double width) {
  // One sine and cosine serve all the points, since they share a heading. The modulo closes the
  // loop: with seven points the last edge runs from point 6 back to point 0.
  const double si = std::sin(at.a), co = std::cos(at.a);
  for (std::size_t i = 0; i < N; ++i)
    line3(g, placePoint(at, s, si, co, points[i]), placePoint(at, s, si, co, points[(i + 1) % N]),
          colour, width);
}

// Model-space segment placed in the world.
void modelLine(Game& g, const Placement& at, double s, const Vec3& a, const Vec3& b,
               std::string_view colour, double width) {
  const double si = std::sin(at.a), co = std::cos(at.a);
  line3(g, placePoint(at, s, si, co, a), placePoint(at, s, si, co, b), colour, width);
}

void drawStoneTree(Game& g, const Feature& o, const std::string& colour) {
  // Built on the first call and shared by every tree; size comes from the scale at drawing time.
  static const MeshPtr trunk = makeBox(.68, 5.8, .68);
  const Placement at{o.x, o.z, o.a, 0};
  const double s = o.sz;
  const double si = std::sin(at.a), co = std::cos(at.a);
  for (const Edge& e : *trunk->e)
    line3(g, placePoint(at, s, si, co, trunk->v[e[0]]), placePoint(at, s, si, co, trunk->v[e[1]]),
          colour, 1.05);
  static const Vec3 branches[5][2] = {{{0, 4.2, 0}, {1.6, 6.1, 0}},
                                      {{0, 4.9, 0}, {-1.9, 6.7, .35}},
                                      {{0, 5.1, 0}, {1.2, 6.9, -1.15}},
                                      {{0, 4.5, 0}, {-1.25, 6.15, -1.05}},
                                      {{0, 5.5, 0}, {0, 7.7, 0}}};
  const std::string branchInk = mixColor(colour, "#dfffe2", .28);
  const std::string spokeInk = mixColor(colour, "#dfffe2", .18);
  for (const auto& b : branches) modelLine(g, at, s, b[0], b[1], branchInk, 1.15);
  // Six spokes at 60-degree steps rise from each branch's end. They follow in a second pass, so
  // they lie over all the branches.
  for (const auto& b : branches) {
    const Vec3& end = b[1];
    for (int k = 0; k < 6; ++k) {
      const double angle = k * TAU / 6;
      const Vec3 tip{end.x + std::sin(angle) * 1.25 * s, end.y + .75,
                     end.z + std::cos(angle) * 1.25 * s};
      modelLine(g, at, s, end, tip, spokeInk, .95);
    }
  }
}

void drawWreck(Game& g, const Special& o, std::string_view colour) {
  const Placement at{o.x, o.z, o.a, 0};
  // The order of the points is the order of the outline, so inserting one changes two edges.
  static const std::array<Vec3, 7> hull = {{{-8, .5, -2},
                                            {-4, 2.2, -4},
                                            {3, 1.4, -3},
                                            {8, .8, -1},
                                            {5, .3, 3},
                                            {-1, .2, 4},
                                            {-6, .7, 2}}};
  static const std::array<Vec3, 5> inner = {
      {{-2, 1.1, -1}, {2, 1.5, -.5}, {3, 1.1, 1}, {0, .65, 1.8}, {-2, .7, 1.2}}};
  outline(g, at, o.sz, hull, colour, 1.4);
  outline(g, at, o.sz, inner, "#d7ffb2", 1.2);
  // The three spars start on hull points 1, 2 and 5; their coordinates are repeated here and must
  // follow any change to the hull.
  modelLine(g, at, o.sz, {-4, 2.2, -4}, {-7, 4.2, -7}, colour, 1.1);
  modelLine(g, at, o.sz, {3, 1.4, -3}, {7, 3.6, -6}, colour, 1.1);
  modelLine(g, at, o.sz, {-1, .2, 4}, {2, 2.9, 7}, colour, 1.1);
}

// Angle 0 lies along +z and a quarter turn along +x. The radius is in world units and takes no
// model scale.
Vec3 ringPoint(const Special& o, double angle, double radius, double y) {
  return {o.x + std::sin(angle) * radius, y, o.z + std::cos(angle) * radius};
}

void drawVolcano(Game& g, const Special& o) {
  for (double radius : {o.r, .76 * o.r, .44 * o.r})
    for (int k = 0; k < 18; ++k)
      line3(g, ringPoint(o, k * TAU / 18, radius, .03),
            ringPoint(o, (k + 1) * TAU / 18, radius, .03), "#3a8744", 1.05);
  // Twelve ribs climb from the outer ring to height 1.25 at .46 of the radius: for r = 10 they run
  // from 10 in to 4.6, ending above and just outside the inner ring.
  for (int k = 0; k < 12; ++k) {
    const double angle = k * TAU / 12;
    line3(g, ringPoint(o, angle, o.r, .03), ringPoint(o, angle, .46 * o.r, 1.25), "#4a9852", 1);
  }
}

void drawGeyser(Game& g, const Special& o) {
  // Only the upper ends of the jets sway, the feet stay put. The phase offsets geysers from one
  // another; the tallest jet, i = 3, shifts by at most .45 * .64, about .29.
  const double sway = .45 * std::sin(2.4 * g.clock + o.phase);
  for (int i = 0; i < 4; ++i)
    line3(g, {o.x + .18 * i, .1, o.z - .12 * i},
          {o.x + sway * (.4 + .08 * i), 2.2 + 1.15 * i, o.z + .1 * i}, "#aefbd0", 1.05);
  for (int i = 0; i < 4; ++i) {
    const double angle = i * TAU / 4 + .7 * g.clock;
    line3(g, {o.x, .35, o.z}, ringPoint(o, angle, 1.2, .9), "#7be7b1", 1);
  }
}

void drawHover(Game& g, const Foe& o, const VehicleClass& cls) {
  Placement at = onGround(g, o.x, o.z, o.a);
  // The bob is added to the terrain height, so it follows slopes, and the spawn value offsets
  // vehicles that would otherwise rise and fall together.
  at.base += .12 * std::sin(5 * g.clock + o.spawned);
  for (const MeshPtr& part : tankPartsFor(o)) mesh(g, *part, at, cls.scale, cls.color);
  // The skirt spray sits on the flat ground plane, not on the terrain.
  for (int i = 0; i < 8; ++i) {
    const double angle = i * TAU / 8 + .6 * g.clock;
    // The outer end leads the inner by .3 radians, which slants each stroke like a swirl as the
    // whole ring turns with the clock.
    const Vec3 from{o.x + std::sin(angle) * .65 * o.r, .05, o.z + std::cos(angle) * .65 * o.r};
    const Vec3 to{o.x + std::sin(angle + .3) * o.r, .05, o.z + std::cos(angle + .3) * o.r};
    line3(g, from, to, "#438d6f", 1);
  }
}

}  // namespace

// Hands out a reference into the foe, valid no longer than the foe itself.
const Model& tankPartsFor(const Foe& o) {
  return o.parts;
}

// A shape other than walker or hover takes the plain path, where the mesh call for a foe sets it
// on the terrain.
void tank(Game& g, const Foe& o) {
  const VehicleClass& cls = classFor(o.cls);
  const std::string_view shape = cls.shape;
  if (shape == "walker") return drawWalker(g, o);
  if (shape == "hover") return drawHover(g, o, cls);
  for (const MeshPtr& part : tankPartsFor(o)) mesh(g, *part, o, cls.scale, cls.color);
}

void drawWalker(Game& g, const Foe& o) {
  const VehicleClass& cls = classFor(o.cls);
  const Placement at = onGround(g, o.x, o.z, o.a);
  for (const MeshPtr& part : tankPartsFor(o)) mesh(g, *part, at, cls.scale, cls.color);
  const double si = std::sin(o.a), co = std::cos(o.a);
  // The vehicle's right-hand direction in the world: +x at heading 0. Offsets along it are not
  // multiplied by the class scale.
  const Vec3 right{co, 0, -si};
  const auto place = [&](const Vec3& v) { return placePoint(at, cls.scale, si, co, v); };
  const auto shifted = [&](const Vec3& p, double by) {
    return Vec3{p.x + right.x * by, p.y, p.z + right.z * by};
  };
  for (double s : {-1.0, 1.0})
    for (double f : {-1.0, 1.0}) {
      // Diagonally opposite legs share a phase.
      const double q = s == f ? o.gait : o.gait + PI;
      // The foot is raised only while cos(q) is positive, which is when a growing gait carries it
      // forward; on the way back it stays down. At q = 0 the lift is .45 and at q = PI it is 0, so
      // one diagonal pair passes through the air while the other stands.
      const double swing = .65 * std::sin(q);
      const double lift = .45 * std::max(0.0, std::cos(q));
      const Vec3 hip = place({.92 * s, 2.95, .82 * f});
      // The knee takes half the foot's swing, so the leg bends instead of sliding as a whole.
      const Vec3 knee = place({1.65 * s, 1.5, .95 * f + .5 * swing});
      const Vec3 foot = place({1.4 * s, .15 + lift, 1.15 * f + swing});
      // Two rails beside each bone, with the pale centre line drawn after them and so on top.
      for (double side : {-.16, .16}) {
        line3(g, shifted(hip, side), shifted(knee, side), cls.color, 1.65);
        line3(g, shifted(knee, side), shifted(foot, side), cls.color, 1.65);
      }
      line3(g, hip, knee, "#fff0c4", 1);
      line3(g, knee, foot, "#fff0c4", 1);
      line3(g, foot, place({1.4 * s, .12 + lift, 1.15 * f + swing + .45}), cls.color, 2);
    }
}

void debris(Game& g, const Effect& q) {
  if (!q.model) return;
  std::string colour;
  double width = 1.25;
  // A red beacon piece keeps its colour even if it is also marked as a shell shard.
  if (q.beaconRed) {
    colour = rgba(255, 74, 78, std::fmin(1, q.ttl));
  } else if (q.shellShard) {
    // Shards stay opaque until a third of a time unit is left, other pieces until one unit: at ttl
    // .2 the alpha is .6 here and .2 there.
    colour = rgba(233, 255, 178, std::fmin(1, 3 * q.ttl));
    width = 1.5;
  } else {
    colour = rgba(155, 255, 162, std::fmin(1, q.ttl));
  }
  const double sx = std::sin(q.rx), cx = std::cos(q.rx);
  const double sy = std::sin(q.ry), cy = std::cos(q.ry);
  const double sz = std::sin(q.rz), cz = std::cos(q.rz);
  // Turns about x, then y, then z, and only then moves to the piece's position; another order
  // gives another pose. Each right-hand side is complete before v is overwritten, so no step mixes
  // old and new coordinates.
  const auto turn = [&](Vec3 v) {
    v = {v.x, v.y * cx - v.z * sx, v.y * sx + v.z * cx};
    v = {v.x * cy + v.z * sy, v.y, -v.x * sy + v.z * cy};
    v = {v.x * cz - v.y * sz, v.x * sz + v.y * cz, v.z};
    return Vec3{q.x + v.x, q.y + v.y, q.z + v.z};
  };
  const Mesh& m = *q.model;
  for (const Edge& e : *m.e) line3(g, turn(m.v[e[0]]), turn(m.v[e[1]]), colour, width);
}

void drawFeature(Game& g, const Feature& o) {
  const std::string colour = groundFeatureInk(g, o.col);
  const Placement at{o.x, o.z, o.a, 0};
  const SharedMeshes& m = shared();
  const auto draw = [&](const MeshPtr& part, double s) { mesh(g, *part, at, s, colour); };
  const std::string& type = o.type;
  if (type == "slab") return draw(m.slab, o.sz);
  if (type == "spire") return draw(m.spire, o.sz);
  if (type == "spireLow") return draw(m.spireLow, o.sz);
  if (type == "fin") return draw(m.finMesh, o.sz);
  if (type == "platform") return draw(m.platform, o.sz);
  if (type == "crystal" || type == "ringspire") return draw(m.crystal, o.sz);
  if (type == "mesa") {
    // Both parts use the same placement and scale, which keeps the capstone fitted to the body at
    // any size; the arch's three parts rely on the same.
    draw(m.mesa, o.sz);
    return draw(m.capstone, o.sz);
  }
  if (type == "pod") {
    draw(m.podMesh, o.sz);
    // The pod's crystal is shrunk against the pod: at size 2 it is drawn at .76.
    return draw(m.crystal, .38 * o.sz);
  }
  if (type == "arch") {
    draw(m.archLeftLeg, o.sz);
    draw(m.archRightLeg, o.sz);
    return draw(m.archTop, o.sz);
  }
  // The last case: a type matching none of these names draws nothing.
  if (type == "stoneTree") drawStoneTree(g, o, colour);
}

void drawSpecial(Game& g, const Special& o) {
  // Only the wreck takes this colour; volcano and geyser use fixed inks of their own.
  const std::string colour = o.col.empty() ? "#7eff92" : o.col;
  if (o.type == "wreck") drawWreck(g, o, colour);
  if (o.type == "volcano") drawVolcano(g, o);
  if (o.type == "geyser") drawGeyser(g, o);
}

void drawCover(Game& g, const Prop& o) {
  if (!o.model) return;
  // The phase keeps props from blinking in step; the blink shows only in states 1 and 2.
  const bool pulse = std::sin(12 * g.clock + o.phase) > 0;
  const int state = coverState(g, o);
  const char* colour = "#62d98a";
  if (state == 1) colour = pulse ? "#efff8d" : "#54834e";
  if (state == 2) colour = pulse ? "#245e36" : "#164327";
  mesh(g, *o.model, o, 1, colour);
  // State 0 is steady and gets a second, darker copy at .93 of the size inside the first; the
  // blinking states have the single outline.
  if (state == 0) mesh(g, *o.model, o, .93, "#246a42");
}

}  // namespace game
