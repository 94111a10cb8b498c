#include "render/lines.h"

#include <array>
#include <cmath>
#include <vector>

#include "game/game.h"

namespace game {

namespace {

// Emits one projected segment, extending the open batch when the style matches
// and nothing else was written to the list since its last segment.
void strokeSegment(Game& g, ScreenPoint a, ScreenPoint b, std::string_view colour, double width) {
  DrawList& d = g.combat;
  Game::LinePen& pen = g.pen;
  const bool extend =
      pen.open && pen.mark == d.words().size() && pen.width == width && pen.colour == colour;
  if (!extend) {
    flushLines(g);
    d.beginPath();
    d.strokeStyle(colour);
    d.lineWidth(width);
    pen.open = true;
    pen.colour.assign(colour);
    pen.width = width;
  }
  const float ax = static_cast<float>(a.x), ay = static_cast<float>(a.y);
  // A polyline continues from its last point without a fresh moveTo.
  if (!extend || ax != pen.lastX || ay != pen.lastY) d.moveTo(a.x, a.y);
  d.lineTo(b.x, b.y);
  pen.lastX = static_cast<float>(b.x);
  pen.lastY = static_cast<float>(b.y);
  pen.mark = d.words().size();
}

}  // namespace

void cameraSegment(Game& g, Vec3 a, Vec3 b, std::string_view colour, double width) {
  if (a.z < NEAR_PLANE && b.z < NEAR_PLANE) return;
  if (a.z > RANGE && b.z > RANGE) return;
  const auto toNear = [](Vec3& near, const Vec3& far) {
    const double t = (NEAR_PLANE - near.z) / (far.z - near.z);
    near = {near.x + (far.x - near.x) * t, near.y + (far.y - near.y) * t, NEAR_PLANE};
  };
  if (a.z < NEAR_PLANE) toNear(a, b);
  if (b.z < NEAR_PLANE) toNear(b, a);
  strokeSegment(g, project(g, a), project(g, b), colour, width);
}

void line3(Game& g, const Vec3& a, const Vec3& b, std::string_view colour, double width) {
  line3(g, View(g), a, b, colour, width);
}

void line3(Game& g, const View& view, const Vec3& a, const Vec3& b, std::string_view colour,
           double width) {
  cameraSegment(g, view(a), view(b), colour, width);
}

void flushLines(Game& g) {
  if (!g.pen.open) return;
  g.combat.stroke();
  g.pen.open = false;
}

void resetLines(Game& g) {
  g.pen = {};
}

void mesh(Game& g, const Mesh& m, const Placement& at, double s, std::string_view colour) {
  // Vertices go to camera space once; edges then only clip and project.
  constexpr std::size_t kInline = 64;
  std::array<Vec3, kInline> inlineBuf;
  std::vector<Vec3> heapBuf;
  Vec3* cam = inlineBuf.data();
  if (m.v.size() > kInline) {
    heapBuf.resize(m.v.size());
    cam = heapBuf.data();
  }
  const double si = std::sin(at.a), co = std::cos(at.a);
  const View eye(g);
  for (std::size_t i = 0; i < m.v.size(); ++i) {
    cam[i] = eye(placePoint(at, s, si, co, m.v[i]));
  }
  for (const Edge& e : *m.e) cameraSegment(g, cam[e[0]], cam[e[1]], colour, 1.15);
}

void mesh(Game& g, const Mesh& m, const Foe& o, double s, std::string_view colour) {
  mesh(g, m, onGround(g, o.x, o.z, o.a), s, colour);
}

void mesh(Game& g, const Mesh& m, const Prop& o, double s, std::string_view colour) {
  mesh(g, m, Placement{o.x, o.z, o.a, 0}, s, colour);
}

}  // namespace game
