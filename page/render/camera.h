// The viewing model of the combat view and the primitives every 3D thing is
// drawn with: the eye, the projection, clipped world segments, wire-frame
// meshes, shots in flight, the terrain grid, and the two text helpers.
//
// line3 batches: consecutive segments of one colour and width are appended to
// one open path on g.combat, stroked when the style changes or flushLines() is
// called. Anything else written to g.combat (fills, text, shadows, clips,
// transforms, paths of its own) must call flushLines(g) first; text() and
// fittedText() on the game record do so themselves.
#pragma once

#include <string_view>

#include "render/draw_list.h"
#include "render/mesh.h"

namespace game {

struct Game;
struct Foe;
struct Prop;
struct Shot;

inline constexpr double EYE_HEIGHT = 2.45;
inline constexpr double NEAR_PLANE = 0.65;
inline constexpr double HORIZON_ROW = 0.48;  // of the view's height

// Optical magnification: zoomValue in play, 1 elsewhere and under the replay camera.
double opticalZoom(const Game& g);
// Focal length in CSS pixels.
double focal(const Game& g);

// The eye of the current frame (the player's, or the replay camera while set),
// with its sines taken once: for drawing many points against one view.
struct View {
  explicit View(const Game& g);
  // World point to camera space: x right, y up, z depth (metres).
  Vec3 operator()(const Vec3& p) const;

  bool replay;
  double x = 0, y = 0, z = 0, lift = 0, si = 0, co = 1, cp = 1, sp = 0;
};

// World point to camera space: x right, y up, z depth (metres).
Vec3 camera(const Game& g, double x, double y, double z);
inline Vec3 camera(const Game& g, const Vec3& p) {
  return camera(g, p.x, p.y, p.z);
}

struct ScreenPoint {
  double x, y;
};
// Camera-space point (depth > 0, unchecked) to screen pixels.
ScreenPoint project(const Game& g, const Vec3& c);

// One world segment, clipped at the near plane and dropped when wholly beyond range.
void line3(Game& g, const Vec3& a, const Vec3& b, std::string_view colour = "#45e66b",
           double width = 1);
// The same against a view taken once by the caller.
void line3(Game& g, const View& view, const Vec3& a, const Vec3& b,
           std::string_view colour = "#45e66b", double width = 1);
// Strokes the open line batch, if any.
void flushLines(Game& g);
// Forgets any open batch; for a freshly cleared g.combat.
void resetLines(Game& g);

// Where a model stands: position, heading and the height of its base.
struct Placement {
  double x = 0, z = 0, a = 0, base = 0;
};
// A placement that stands on the terrain (enemy vehicles, the ghost decoy).
Placement onGround(const Game& g, double x, double z, double a);
// A model point (x right, y up, z front) placed in the world at scale s.
inline Vec3 placePoint(const Placement& at, double s, double sinA, double cosA, const Vec3& v) {
  return {at.x + (v.x * cosA + v.z * sinA) * s, v.y * s + at.base,
          at.z + (-v.x * sinA + v.z * cosA) * s};
}

// Draws mesh m at a placement, scaled uniformly by s.
void mesh(Game& g, const Mesh& m, const Placement& at, double s = 1,
          std::string_view colour = "#71ff87");
// Enemy vehicles stand on the terrain.
void mesh(Game& g, const Mesh& m, const Foe& o, double s = 1, std::string_view colour = "#71ff87");
// Ground objects are drawn from height 0 even on a hill.
void mesh(Game& g, const Mesh& m, const Prop& o, double s = 1, std::string_view colour = "#71ff87");

// A shell or guided rocket in flight.
void drawShot(Game& g, const Shot& s);

// The ground grid around (cx, cz); flat runs merge into single strokes and
// hills get extra fine lines.
void drawTerrainGrid(Game& g, double cx, double cz, double extent, double step,
                     std::string_view colour);

// One line of monospace text at the given pixel size.
void text(DrawList& d, std::string_view s, double x, double y, double size = 12,
          TextAlign align = TextAlign::Left, std::string_view colour = "#91ffa1");
void text(Game& g, std::string_view s, double x, double y, double size = 12,
          TextAlign align = TextAlign::Left, std::string_view colour = "#91ffa1");
// The same, compressed by the canvas to at most max(1, maxWidth) pixels.
void fittedText(DrawList& d, std::string_view s, double x, double y, double size,
                std::string_view colour, double maxWidth, TextAlign align = TextAlign::Left);
void fittedText(Game& g, std::string_view s, double x, double y, double size,
                std::string_view colour, double maxWidth, TextAlign align = TextAlign::Left);

}  // namespace game
