/*
 * Draws what stands or lies on the ground as wireframe lines: craters, terrain features, landmarks
 * and cover. Shapes given in model space are scaled, turned and moved by a Placement, through mesh
 * or placePoint, while craters, volcanoes and geysers are worked out directly in world
 * coordinates. Movement and blinking come from g.run.clock, often with the object's own phase, so
 * nothing is remembered between frames.
 */
#include "render/ground_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "base/math.h"
#include "base/numeric.h"
#include "base/shapes.h"
#include "game/game.h"
#include "render/lines.h"
#include "world/cover.h"
#include "world/models.h"
#include "world/worlds.h"

namespace game {

namespace {

// Draws a model point list as one closed outline.
template <std::size_t N>
void outline(Game& g, const Placement& at, double s, const std::array<Vec3, N>& points, Color color,
             double width) {
  // The turn is the same for all points, so its sine and cosine are taken once. The modulo in the
  // loop joins the last point back to the first: with seven points, point 6 connects to point 0.
  const double si = math::sin(at.a), co = math::cos(at.a);
  for (std::size_t i = 0; i < N; ++i)
    line3(g, placePoint(at, s, si, co, points[i]), placePoint(at, s, si, co, points[(i + 1) % N]),
          color, width);
}

// Model-space segment placed in the world.
void modelLine(Game& g, const Placement& at, double s, const Vec3& a, const Vec3& b, Color color,
               double width) {
  const double si = math::sin(at.a), co = math::cos(at.a);
  line3(g, placePoint(at, s, si, co, a), placePoint(at, s, si, co, b), color, width);
}

void drawStoneTree(Game& g, const Feature& o, Color color) {
  // Built once and shared by all stone trees; the size comes in through the scale when the points
  // are placed.
  static const MeshPtr trunk = makeBox(.68, 5.8, .68);
  const Placement at{o.x, o.z, o.a, 0};
  const double s = o.sz;
  const double si = math::sin(at.a), co = math::cos(at.a);
  for (const Edge& e : *trunk->e)
    line3(g, placePoint(at, s, si, co, trunk->v[e[0]]), placePoint(at, s, si, co, trunk->v[e[1]]),
          color, 1.05);
  static const Vec3 branches[5][2] = {{{0, 4.2, 0}, {1.6, 6.1, 0}},
                                      {{0, 4.9, 0}, {-1.9, 6.7, .35}},
                                      {{0, 5.1, 0}, {1.2, 6.9, -1.15}},
                                      {{0, 4.5, 0}, {-1.25, 6.15, -1.05}},
                                      {{0, 5.5, 0}, {0, 7.7, 0}}};
  const Color branchInk = mixColor(color, hex(0xdfffe2), .28);
  const Color spokeInk = mixColor(color, hex(0xdfffe2), .18);
  for (const auto& b : branches) modelLine(g, at, s, b[0], b[1], branchInk, 1.15);
  for (const auto& b : branches) {
    const Vec3& end = b[1];
    for (int k = 0; k < 6; ++k) {
      // Each branch ends in a crown of six spokes, 60 degrees apart. They start from the branch's
      // end point, so moving a branch moves its crown too.
      const double angle = k * TAU / 6;
      const Vec3 tip{end.x + math::sin(angle) * 1.25 * s, end.y + .75,
                     end.z + math::cos(angle) * 1.25 * s};
      modelLine(g, at, s, end, tip, spokeInk, .95);
    }
  }
}

void drawWreck(Game& g, const Special& o, Color color) {
  const Placement at{o.x, o.z, o.a, 0};
  static const std::array<Vec3, 7> hull = {{{-8, .5, -2},
                                            {-4, 2.2, -4},
                                            {3, 1.4, -3},
                                            {8, .8, -1},
                                            {5, .3, 3},
                                            {-1, .2, 4},
                                            {-6, .7, 2}}};
  static const std::array<Vec3, 5> inner = {
      {{-2, 1.1, -1}, {2, 1.5, -.5}, {3, 1.1, 1}, {0, .65, 1.8}, {-2, .7, 1.2}}};
  outline(g, at, o.sz, hull, color, 1.4);
  outline(g, at, o.sz, inner, hex(0xd7ffb2), 1.2);
  // The three loose struts start at corners of the hull outline, its second, third and sixth
  // points. If those corners change, the starts have to change with them or the struts come away
  // from the hull.
  modelLine(g, at, o.sz, {-4, 2.2, -4}, {-7, 4.2, -7}, color, 1.1);
  modelLine(g, at, o.sz, {3, 1.4, -3}, {7, 3.6, -6}, color, 1.1);
  modelLine(g, at, o.sz, {-1, .2, 4}, {2, 2.9, 7}, color, 1.1);
}

// Angle 0 points along +z and a quarter turn along +x. The height y is absolute, and the object's
// own heading plays no part.
Vec3 ringPoint(const Special& o, double angle, double radius, double y) {
  return {o.x + math::sin(angle) * radius, y, o.z + math::cos(angle) * radius};
}

void drawVolcano(Game& g, const Special& o) {
  // Three flat rings of 18 chords, 20 degrees each; the last chord ends at a full turn and so
  // closes the ring.
  for (double radius : {o.r, .76 * o.r, .44 * o.r})
    for (int k = 0; k < 18; ++k)
      line3(g, ringPoint(o, k * TAU / 18, radius, .03),
            ringPoint(o, (k + 1) * TAU / 18, radius, .03), hex(0x3a8744), 1.05);
  // Twelve ridges give the flat rings a slope. With r = 10 each climbs from height .03 at the rim
  // to 1.25 at 4.6 from the centre.
  for (int k = 0; k < 12; ++k) {
    const double angle = k * TAU / 12;
    line3(g, ringPoint(o, angle, o.r, .03), ringPoint(o, angle, .46 * o.r, 1.25), hex(0x4a9852), 1);
  }
}

void drawGeyser(Game& g, const Special& o) {
  // One sway takes about 2.6 s, and the phase keeps neighbouring geysers out of step.
  const double sway = .45 * math::sin(2.4 * g.run.clock + o.phase);
  // The feet of the four jets stay fixed and only the tops sway, the taller ones more: heights run
  // from 2.2 to 5.65 and the share of the sway from .4 to .64.
  for (int i = 0; i < 4; ++i)
    line3(g, {o.x + .18 * i, .1, o.z - .12 * i},
          {o.x + sway * (.4 + .08 * i), 2.2 + 1.15 * i, o.z + .1 * i}, hex(0xaefbd0), 1.05);
  for (int i = 0; i < 4; ++i) {
    // The four spokes at the foot go round once in about 9 s. No phase is added, so they turn in
    // step at all geysers.
    const double angle = i * TAU / 4 + .7 * g.run.clock;
    line3(g, {o.x, .35, o.z}, ringPoint(o, angle, 1.2, .9), hex(0x7be7b1), 1);
  }
}

}  // namespace

void drawCrater(Game& g, const View& view, const Crater& c) {
  // Both rings and the ticks share the rim's bearings.
  const RingBearings b = ringBearings(c.phase, c.n);
  // The last chord asks for at(n, radius), so sn and cs need n + 1 entries, with the last one
  // repeating the first bearing for the ring to close.
  const int n = b.n;
  const auto at = [&](int k, double radius) {
    return Vec3{c.x + b.sn[k] * radius, .025, c.z + b.cs[k] * radius};
  };
  // Each ring as a running polyline so the batch needs one moveTo per ring.
  for (double radius : {c.r, .72 * c.r})
    for (int k = 0; k < n; ++k) line3(g, view, at(k, radius), at(k + 1, radius), hex(0x28653a), 1);
  // A tick joins the two rings at every third bearing: with n = 12 that makes four, at 0, 3, 6 and
  // 9.
  for (int k = 0; k < n; k += 3) line3(g, view, at(k, c.r), at(k, .72 * c.r), hex(0x28653a), 1);
}

void drawFeature(Game& g, const Feature& o) {
  const Color color = groundFeatureInk(o.col);
  const Placement at{o.x, o.z, o.a, 0};
  const GroundMeshes& m = groundMeshes();
  const auto draw = [&](const MeshPtr& part, double s) { mesh(g, *part, at, s, color); };
  // Features made of several parts draw them all with the same placement and ink, so the parts
  // stay together when the feature is turned or scaled. A pod's crystal is the shared crystal mesh
  // at .38 of the feature's size: .76 for a size of 2.
  switch (o.type) {
    case FeatureKind::Slab:
      return draw(m.slab, o.sz);
    case FeatureKind::Spire:
      return draw(m.spire, o.sz);
    case FeatureKind::SpireLow:
      return draw(m.spireLow, o.sz);
    case FeatureKind::Fin:
      return draw(m.finMesh, o.sz);
    case FeatureKind::Platform:
      return draw(m.platform, o.sz);
    case FeatureKind::Crystal:
    case FeatureKind::Ringspire:
      return draw(m.crystal, o.sz);
    case FeatureKind::Mesa:
      draw(m.mesa, o.sz);
      return draw(m.capstone, o.sz);
    case FeatureKind::Pod:
      draw(m.podMesh, o.sz);
      return draw(m.crystal, .38 * o.sz);
    case FeatureKind::Arch:
      draw(m.archLeftLeg, o.sz);
      draw(m.archRightLeg, o.sz);
      return draw(m.archTop, o.sz);
    case FeatureKind::StoneTree:
      return drawStoneTree(g, o, color);
  }
}

// Only the wreck takes its colour from the object; the volcano and the geyser have fixed inks.
void drawSpecial(Game& g, const Special& o) {
  switch (o.type) {
    case SpecialKind::Wreck:
      return drawWreck(g, o, o.col);
    case SpecialKind::Volcano:
      return drawVolcano(g, o);
    case SpecialKind::Geyser:
      return drawGeyser(g, o);
  }
}

void drawCover(Game& g, const Prop& o) {
  if (!o.model) return;
  // About two blinks a second; the phase keeps covers from blinking in unison. Only the Warning
  // and Open states use the blink, the others keep the steady green.
  const bool pulse = math::sin(12 * g.run.clock + o.phase) > 0;
  const CoverState state = coverState(g, o);
  Color color = hex(0x62d98a);
  if (state == CoverState::Warning) color = pulse ? hex(0xefff8d) : hex(0x54834e);
  if (state == CoverState::Open) color = pulse ? hex(0x245e36) : hex(0x164327);
  mesh(g, *o.model, o, 1, color);
  // A second, darker copy at .93 of the size runs just inside the first, so a shielding cover
  // shows a double outline.
  if (state == CoverState::Shielding) mesh(g, *o.model, o, .93, hex(0x246a42));
}

}  // namespace game
