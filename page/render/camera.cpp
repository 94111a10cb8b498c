/*
 * Turns world points into screen lines and text on the g.combat draw list. A View moves points
 * into camera space, cameraSegment clips them, project maps them to pixels, and strokeSegment
 * gathers segments of one style into a batch held in g.pen. Since a batch is stroked only later,
 * flushLines has to run before other paths, text or shadow settings are written to the list, and
 * once after the last line. Meshes, shots and the terrain grid are all built on this path.
 */
#include "render/camera.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "shell/game.h"
#include "shell/numeric.h"
#include "world/terrain.h"

namespace game {

namespace {

constexpr double GRID_SAMPLE = 2.5;
constexpr double FINE_STEP = 5;
constexpr const char* RAISED_GRID_INK = "#28613a";
constexpr const char* FINE_GRID_INK = "#245535";

// Emits one projected segment, extending the open batch when the style matches
// and nothing else was written to the list since its last segment.
void strokeSegment(Game& g, ScreenPoint a, ScreenPoint b, std::string_view colour, double width) {
  DrawList& d = g.combat;
  Game::LinePen& pen = g.pen;
  // pen.mark is the list's length after the last segment, so any command written since then makes
  // it differ and forces a new path.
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
  // Narrowed to float exactly as lastX and lastY are, so a shared corner projected twice compares
  // equal and the polyline goes on.
  const float ax = static_cast<float>(a.x), ay = static_cast<float>(a.y);
  // A polyline continues from its last point without a fresh moveTo.
  if (!extend || ax != pen.lastX || ay != pen.lastY) d.moveTo(a.x, a.y);
  d.lineTo(b.x, b.y);
  pen.lastX = static_cast<float>(b.x);
  pen.lastY = static_cast<float>(b.y);
  pen.mark = d.words().size();
}

// The clipping rule on two camera-space ends.
void cameraSegment(Game& g, Vec3 a, Vec3 b, std::string_view colour, double width) {
  if (a.z < NEAR_PLANE && b.z < NEAR_PLANE) return;
  // Dropped only when both ends are too far; a line that crosses RANGE is drawn to its full
  // length.
  if (a.z > RANGE && b.z > RANGE) return;
  // Moves the end behind the near plane along the segment onto it. With one end 1 before the plane
  // and the other 3 beyond, t is 1/4. The divisor cannot be zero, because the early return leaves
  // at least one end on or past the plane.
  const auto toNear = [](Vec3& near, const Vec3& far) {
    const double t = (NEAR_PLANE - near.z) / (far.z - near.z);
    near = {near.x + (far.x - near.x) * t, near.y + (far.y - near.y) * t, NEAR_PLANE};
  };
  if (a.z < NEAR_PLANE) toNear(a, b);
  if (b.z < NEAR_PLANE) toNear(b, a);
  strokeSegment(g, project(g, a), project(g, b), colour, width);
}

std::string monospaceFont(double size) {
  return numberText(size) + "px monospace";
}

Vec3 add(const Vec3& a, const Vec3& b, double s) {
  return {a.x + b.x * s, a.y + b.y * s, a.z + b.z * s};
}

// Sample positions along [from, to], GRID_SAMPLE apart with the last exactly at `to`.
int sampleCount(double from, double to) {
  // A stretch of 11 gives 4.4, so 5 steps, the last cut to length 1 by samplePosition. The 1e-9
  // keeps a rounding error above a whole number from adding an empty step, and the minimum of 1
  // ensures that the end is sampled.
  return std::max(1, static_cast<int>(std::ceil((to - from) / GRID_SAMPLE - 1e-9)));
}
double samplePosition(double from, double to, int k) {
  return std::fmin(from + k * GRID_SAMPLE, to);
}

// The stretches [lo, hi] of a grid line (at `across`, running along the other
// axis over [from, to]) that lie over a hill; the ground elsewhere is exactly 0.
struct HillSpans {
  static constexpr std::size_t kMax = 32;
  std::array<std::array<double, 2>, kMax> span;
  std::size_t count = 0;
  // Set when more than kMax hills touch the line. covers then answers true everywhere, so each
  // sample asks for the terrain height: slower, but no hill is lost.
  bool overflow = false;

  bool covers(double along) const {
    if (overflow) return true;
    for (std::size_t i = 0; i < count; ++i)
      if (along > span[i][0] && along < span[i][1]) return true;
    return false;
  }
};

HillSpans hillSpans(const Game& g, bool alongZ, double across, double from, double to) {
  HillSpans spans;
  for (const Hill& h : g.terrain.hills) {
    const double hillAcross = alongZ ? h.x : h.z, hillAlong = alongZ ? h.z : h.x;
    if (std::fabs(across - hillAcross) >= h.r || hillAlong + h.r <= from || hillAlong - h.r >= to)
      continue;
    if (spans.count == HillSpans::kMax) {
      spans.overflow = true;
      break;
    }
    // The span is the hill's full width, even where the line cuts a shorter chord: a hill at 40
    // with radius 10 gives 30 to 50. Too long a span only costs extra height lookups.
    spans.span[spans.count++] = {hillAlong - h.r, hillAlong + h.r};
  }
  return spans;
}

// Traces one grid line over the terrain. Flat stretches are merged into one
// segment in `flatColour` (skipped when empty); raised segments are drawn alone.
void traceGridLine(Game& g, const View& view, bool alongZ, double across, double from, double to,
                   std::string_view flatColour, std::string_view raisedColour) {
  const HillSpans spans = hillSpans(g, alongZ, across, from, to);
  // Only samples over a hill need the terrain; everywhere else it is flat.
  const auto point = [&](double along) {
    const double x = alongZ ? across : along, z = alongZ ? along : across;
    return Vec3{x, spans.covers(along) ? groundHeight(g, x, z) : 0, z};
  };
  // With no hill on the line, its two ends describe it completely and no sampling is needed.
  if (spans.count == 0 && !spans.overflow) {
    if (!flatColour.empty()) line3(g, view, point(from), point(to), flatColour);
    return;
  }
  const int n = sampleCount(from, to);
  Vec3 prev = point(from);
  Vec3 flatStart{};
  bool flatOpen = false;
  Vec3 flatEnd{};
  const auto flushFlat = [&] {
    if (flatOpen && !flatColour.empty()) line3(g, view, flatStart, flatEnd, flatColour);
    flatOpen = false;
  };
  for (int k = 1; k <= n; ++k) {
    const Vec3 cur = point(samplePosition(from, to, k));
    // A segment is flat only if both its ends are. Sample heights 0, 0, 0, 1, 0, 0 give one merged
    // flat line, two raised segments and one more flat line.
    if (prev.y <= 0 && cur.y <= 0) {
      if (!flatOpen) flatStart = prev;
      flatOpen = true;
      flatEnd = cur;
    } else {
      flushFlat();
      line3(g, view, prev, cur, raisedColour);
    }
    prev = cur;
  }
  // Draws the flat stretch still open when the line ends on level ground.
  flushFlat();
}

bool onMainGrid(double offset, double step) {
  const double m = std::fmod(std::fabs(offset), step);
  return m <= .01 || step - m <= .01;
}

}  // namespace

double opticalZoom(const Game& g) {
  if (g.replayCam) return 1;
  return g.mode == Mode::Play ? g.zoomValue : 1;
}

double focal(const Game& g) {
  // The tighter of the two limits wins: 1000 by 800 gives 780 from the width, 2000 by 800 gives
  // 920 from the height, both before zoom.
  return std::fmin(g.W * .78, g.H * 1.15) * opticalZoom(g);
}

// Works out the sines and cosines once, so loops should build one View and reuse it. It is a
// snapshot: a camera moved afterwards needs a new one.
View::View(const Game& g) : replay(g.replayCam.has_value()) {
  if (replay) {
    const ReplayCam& c = *g.replayCam;
    x = c.x, y = c.y, z = c.z;
    si = std::sin(c.a), co = std::cos(c.a);
    cp = std::cos(c.pitch), sp = std::sin(c.pitch);
  } else {
    x = g.p.x, z = g.p.z, lift = g.p.lift;
    si = std::sin(g.p.a), co = std::cos(g.p.a);
  }
}

// Turns by the heading, so x is sideways, y up and z depth; at a heading of 90 degrees a point 10
// along x lands at depth 10. The replay camera then tilts by its pitch, where a positive value
// looks down. The player's view has no tilt and sits EYE_HEIGHT plus lift above zero.
Vec3 View::operator()(const Vec3& p) const {
  const double dx = p.x - x, dz = p.z - z;
  if (replay) {
    const double dy = p.y - y, f = dx * si + dz * co;
    return {dx * co - dz * si, dy * cp + f * sp, f * cp - dy * sp};
  }
  return {dx * co - dz * si, p.y - EYE_HEIGHT - lift, dx * si + dz * co};
}

Vec3 camera(const Game& g, double x, double y, double z) {
  return View(g)({x, y, z});
}

// Divides by depth, so c.z must be positive; callers here clip or reject against NEAR_PLANE first.
// The y term is subtracted because screen rows grow downwards.
ScreenPoint project(const Game& g, const Vec3& c) {
  const double f = focal(g);
  return {g.W / 2 + c.x * f / c.z, g.H * HORIZON_ROW - c.y * f / c.z};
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

// Forgets the open batch without stroking it, unlike flushLines.
void resetLines(Game& g) {
  g.pen = {};
}

Placement onGround(const Game& g, double x, double z, double a) {
  return {x, z, a, groundHeight(g, x, z)};
}

void mesh(Game& g, const Mesh& m, const Placement& at, double s, std::string_view colour) {
  // Vertices go to camera space once; edges then only clip and project.
  constexpr std::size_t kInline = 64;
  std::array<Vec3, kInline> inlineBuf;
  std::vector<Vec3> heapBuf;
  // Up to 64 vertices stay on the stack, which spares the usual mesh a heap allocation on each
  // draw.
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
  // Edge indices are not checked here, so each must be below m.v.size().
  for (const Edge& e : *m.e) cameraSegment(g, cam[e[0]], cam[e[1]], colour, 1.15);
}

void mesh(Game& g, const Mesh& m, const Foe& o, double s, std::string_view colour) {
  mesh(g, m, onGround(g, o.x, o.z, o.a), s, colour);
}

// Stands at height 0 without a terrain lookup, whereas a Foe is placed on the ground below it.
void mesh(Game& g, const Mesh& m, const Prop& o, double s, std::string_view colour) {
  mesh(g, m, Placement{o.x, o.z, o.a, 0}, s, colour);
}

void drawShot(Game& g, const Shot& s) {
  const Vec3 pos{s.x, s.y, s.z};
  const Vec3 c = camera(g, pos);
  if (c.z < NEAR_PLANE || c.z > RANGE) return;
  const ScreenPoint at = project(g, c);
  // Marker size in pixels, held within 2.2 and 32. With a focal length of 780, depth 100 gives
  // about 3.7, depth 10 is cut to 32 and depth 200 is raised to 2.2.
  const double r = clamp(focal(g) * .48 / c.z, 2.2, 32);
  const double margin = 2.4 * r;
  if (at.x < -margin || at.x > g.W + margin || at.y < -margin || at.y > g.H + margin) return;

  const Vec3 dir{s.dx, s.dy, s.dz};
  if (s.rocket) {
    line3(g, add(pos, dir, -3), pos, "#8dffcf", 2);
    line3(g, add(pos, dir, -5), add(pos, dir, -3), "#e7ffad", 1.4);
    // The trail must be stroked before the arrowhead begins a path of its own.
    flushLines(g);
    DrawList& d = g.combat;
    d.beginPath();
    d.moveTo(at.x, at.y - 1.6 * r);
    d.lineTo(at.x + .7 * r, at.y + r);
    d.lineTo(at.x, at.y + .5 * r);
    d.lineTo(at.x - .7 * r, at.y + r);
    d.closePath();
    d.strokeStyle("#b8fff0");
    d.lineWidth(1.4);
    d.stroke();
    return;
  }

  const double length = std::sqrt(s.dx * s.dx + s.dy * s.dy + s.dz * s.dz);
  // A shot without a usable direction has no axis to build the shell on, and dividing by its
  // length would spread NaN through the points.
  if (!std::isfinite(length) || length < 1e-8) return;
  const Vec3 fwd{s.dx / length, s.dy / length, s.dz / length};
  const double h = std::hypot(fwd.x, fwd.z);
  // Sideways axis, level with the ground. A vertical shot has no horizontal part to divide by, so
  // it takes the x axis.
  const Vec3 right = h > 1e-8 ? Vec3{fwd.z / h, 0, -fwd.x / h} : Vec3{1, 0, 0};
  // The cross product of fwd and right: flying along z, right is x and up is y.
  const Vec3 up{fwd.y * right.z - fwd.z * right.y, fwd.z * right.x - fwd.x * right.z,
                fwd.x * right.y - fwd.y * right.x};
  const Vec3 apex = add(pos, fwd, 1.05);
  const Vec3 baseCentre = add(pos, fwd, -.65);
  // Ordered around the square, so that joining each corner to the next draws its sides and not its
  // diagonals.
  const double signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  std::array<Vec3, 4> corner;
  for (int i = 0; i < 4; ++i)
    corner[i] = add(add(baseCentre, right, signs[i][0] * .32), up, signs[i][1] * .32);

  const char* colour = s.owner ? "#dcffbf" : "#99ff6c";
  // Lines batched earlier must be stroked before the shadow is set, or they would glow too.
  flushLines(g);
  g.combat.shadowColor(colour);
  g.combat.shadowBlur(5);
  for (int i = 0; i < 4; ++i) line3(g, corner[i], corner[(i + 1) % 4], colour, 1.45);
  for (int i = 0; i < 4; ++i) line3(g, corner[i], apex, colour, 1.55);
  // Strokes the shell while the shadow is still on.
  flushLines(g);
  // The glow belongs to this shell alone.
  g.combat.shadowBlur(0);
}

void drawTerrainGrid(Game& g, double cx, double cz, double extent, double step,
                     std::string_view colour) {
  const View view(g);
  // An extent of 100 with step 20 gives 10, so 11 lines each way, both borders included. The 1e-9
  // keeps rounding from losing the last one.
  const int lines = static_cast<int>(std::floor(2 * extent / step + 1e-9));
  for (int k = 0; k <= lines; ++k) {
    const double i = -extent + k * step;
    traceGridLine(g, view, true, cx + i, cz - extent, cz + extent, colour, RAISED_GRID_INK);
    traceGridLine(g, view, false, cz + i, cx - extent, cx + extent, colour, RAISED_GRID_INK);
  }
  for (const Hill& h : g.terrain.hills) {
    if (std::hypot(h.x - cx, h.z - cz) > extent + h.r) continue;
    // Fine lines at multiples of 5 across the hill's bounding square; only
    // their raised parts show, the main grid already covers the flat ground.
    for (double x = std::ceil((h.x - h.r) / FINE_STEP) * FINE_STEP; x <= h.x + h.r; x += FINE_STEP)
      if (!onMainGrid(x - cx, step))
        traceGridLine(g, view, true, x, h.z - h.r, h.z + h.r, "", FINE_GRID_INK);
    // A hill at z 12 with radius 10 gets lines at 5, 10, 15 and 20. These follow world multiples
    // while the main grid is centred on cx and cz, hence the offset in the test; a line on both
    // grids is left to the main one. The test matches the main lines when extent is a whole number
    // of steps.
    for (double z = std::ceil((h.z - h.r) / FINE_STEP) * FINE_STEP; z <= h.z + h.r; z += FINE_STEP)
      if (!onMainGrid(z - cz, step))
        traceGridLine(g, view, false, z, h.x - h.r, h.x + h.r, "", FINE_GRID_INK);
  }
}

void text(DrawList& d, std::string_view s, double x, double y, double size, TextAlign align,
          std::string_view colour) {
  d.font(monospaceFont(size));
  d.textAlign(align);
  d.fillStyle(colour);
  d.fillText(s, x, y, std::numeric_limits<double>::quiet_NaN());
}

// Flushes pending lines first. The DrawList form knows nothing of the pen, so a caller using it on
// g.combat must flush itself.
void text(Game& g, std::string_view s, double x, double y, double size, TextAlign align,
          std::string_view colour) {
  flushLines(g);
  text(g.combat, s, x, y, size, align, colour);
}

void fittedText(DrawList& d, std::string_view s, double x, double y, double size,
                std::string_view colour, double maxWidth, TextAlign align) {
  d.font(monospaceFont(size));
  d.textAlign(align);
  d.fillStyle(colour);
  // A zero, negative or NaN width becomes 1, since fmax returns the other operand for NaN.
  d.fillText(s, x, y, std::fmax(1, maxWidth));
}

void fittedText(Game& g, std::string_view s, double x, double y, double size,
                std::string_view colour, double maxWidth, TextAlign align) {
  flushLines(g);
  fittedText(g.combat, s, x, y, size, colour, maxWidth, align);
}

}  // namespace game
