#include "render/lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/math.h"
#include "base/numeric.h"
#include "game/game.h"

namespace game {

namespace {
// How far past the canvas's edge a stroke may start and still show: the impact
// shake shifts the view, and a stroke reaches half its width beyond its line.
constexpr double OFF_VIEW_MARGIN = MAX_SHAKE_SHIFT + 2;

// A segment wholly beyond one edge of the canvas never shows: leaving it out
// spares the canvas a path that it would only clip away (a crater field all
// around the tank is mostly out of view).
bool beyondOneEdge(const Game& g, ScreenPoint a, ScreenPoint b, double width) {
  const double m = OFF_VIEW_MARGIN + width;
  const double right = g.page.W + m, bottom = g.page.H + m;
  return (a.x < -m && b.x < -m) || (a.x > right && b.x > right) || (a.y < -m && b.y < -m) ||
         (a.y > bottom && b.y > bottom);
}
}  // namespace

void cameraSegment(Game& g, Vec3 a, Vec3 b, Color color, double width) {
  if (a.z < NEAR_PLANE && b.z < NEAR_PLANE) return;
  if (a.z > RANGE && b.z > RANGE) return;
  const auto toNear = [](Vec3& near, const Vec3& far) {
    const double t = (NEAR_PLANE - near.z) / (far.z - near.z);
    near = {near.x + (far.x - near.x) * t, near.y + (far.y - near.y) * t, NEAR_PLANE};
  };
  if (a.z < NEAR_PLANE) toNear(a, b);
  if (b.z < NEAR_PLANE) toNear(b, a);
  const ScreenPoint from = project(g, a), to = project(g, b);
  if (beyondOneEdge(g, from, to, width)) return;
  g.frame.combat.segment(from.x, from.y, to.x, to.y, color, width);
}

void line3(Game& g, const Vec3& a, const Vec3& b, Color color, double width) {
  line3(g, frameView(g), a, b, color, width);
}

void line3(Game& g, const View& view, const Vec3& a, const Vec3& b, Color color, double width) {
  cameraSegment(g, view(a), view(b), color, width);
}

void mesh(Game& g, const Mesh& m, const Placement& at, double s, Color color) {
  // Vertices go to camera space once; edges then only clip and project.
  constexpr std::size_t kInline = 64;
  std::array<Vec3, kInline> inlineBuf;
  std::vector<Vec3> heapBuf;
  Vec3* cam = inlineBuf.data();
  if (m.v.size() > kInline) {
    heapBuf.resize(m.v.size());
    cam = heapBuf.data();
  }
  const double si = math::sin(at.a), co = math::cos(at.a);
  const View& eye = frameView(g);
  for (std::size_t i = 0; i < m.v.size(); ++i) {
    cam[i] = eye(placePoint(at, s, si, co, m.v[i]));
  }
  for (const Edge& e : *m.e) cameraSegment(g, cam[e[0]], cam[e[1]], color, 1.15);
}

void mesh(Game& g, const Mesh& m, const Foe& o, double s, Color color) {
  mesh(g, m, onGround(g, o.x, o.z, o.a), s, color);
}

void mesh(Game& g, const Mesh& m, const Prop& o, double s, Color color) {
  mesh(g, m, Placement{o.x, o.z, o.a, 0}, s, color);
}

RingBearings ringBearings(double phase, int sides) {
  RingBearings b;
  b.n = std::clamp(sides, 3, RingBearings::MAX_SIDES);
  for (int k = 0; k <= b.n; ++k) {
    const double angle = phase + k * TAU / b.n;
    b.sn[k] = math::sin(angle);
    b.cs[k] = math::cos(angle);
  }
  return b;
}

void groundRing(Game& g, double x, double z, double r, double y, int n, Color color, double width,
                bool dashed) {
  const View& view = frameView(g);
  for (int i = 0; i < n; ++i) {
    if (dashed && i % 2) continue;
    const double a = i * TAU / n, b = (i + 1) * TAU / n;
    line3(g, view, {x + math::sin(a) * r, y, z + math::cos(a) * r},
          {x + math::sin(b) * r, y, z + math::cos(b) * r}, color, width);
  }
}

}  // namespace game
