// World segments and wire-frame meshes on the combat view. Segments go into the
// combat list's line batch (base/draw_list.h), so consecutive segments of one
// color and width share one path.
#pragma once

#include <array>

#include "base/color.h"
#include "base/mesh.h"
#include "world/view.h"

namespace game {

struct Game;
struct Foe;
struct Prop;

inline constexpr Color LINE_INK = hex(0x45e66b);
inline constexpr Color MESH_INK = hex(0x71ff87);
// The largest shift, in pixels, of the view's shake after an impact.
inline constexpr double MAX_SHAKE_SHIFT = 18;

// One world segment, clipped at the near plane and dropped when wholly beyond range.
void line3(Game& g, const Vec3& a, const Vec3& b, Color color = LINE_INK, double width = 1);
// The same against a view taken once by the caller.
void line3(Game& g, const View& view, const Vec3& a, const Vec3& b, Color color = LINE_INK,
           double width = 1);
// The bearings of a crater's n sides from its phase, taken once and shared by
// everything drawn around it: sn[k], cs[k] for k = 0..n (n clamped to 3..64).
struct RingBearings {
  static constexpr int MAX_SIDES = 64;
  int n = 3;
  std::array<double, MAX_SIDES + 1> sn{}, cs{};
};
RingBearings ringBearings(double phase, int sides);

// A ground circle of n chords at height y; dashed keeps the even ones.
void groundRing(Game& g, double x, double z, double r, double y, int n, Color color, double width,
                bool dashed = false);

// Draws mesh m at a placement, scaled uniformly by s.
void mesh(Game& g, const Mesh& m, const Placement& at, double s = 1, Color color = MESH_INK);
// Enemy vehicles stand on the terrain.
void mesh(Game& g, const Mesh& m, const Foe& o, double s = 1, Color color = MESH_INK);
// Ground objects are drawn from height 0 even on a hill.
void mesh(Game& g, const Mesh& m, const Prop& o, double s = 1, Color color = MESH_INK);

// The clipping rule on two camera-space ends, then the batched stroke; nothing
// when both ends fall beyond the same edge of the canvas.
void cameraSegment(Game& g, Vec3 a, Vec3 b, Color color, double width);

}  // namespace game
