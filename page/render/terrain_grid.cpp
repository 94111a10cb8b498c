#include "render/terrain_grid.h"

#include <array>
#include <cmath>
#include <optional>

#include "base/math.h"
#include "base/numeric.h"
#include "game/game.h"
#include "render/lines.h"
#include "world/terrain.h"

namespace game {

namespace {

constexpr double GRID_SAMPLE = 2.5;
constexpr double FINE_STEP = 5;
constexpr Color RAISED_GRID_INK = hex(0x28613a);
constexpr Color FINE_GRID_INK = hex(0x245535);

// Sample positions along [from, to], GRID_SAMPLE apart with the last exactly at `to`.
int sampleCount(double from, double to) {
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
  for (const Hill& h : g.sector.terrain.hills) {
    const double hillAcross = alongZ ? h.x : h.z, hillAlong = alongZ ? h.z : h.x;
    if (std::fabs(across - hillAcross) >= h.r || hillAlong + h.r <= from || hillAlong - h.r >= to)
      continue;
    if (spans.count == HillSpans::kMax) {
      spans.overflow = true;
      break;
    }
    spans.span[spans.count++] = {hillAlong - h.r, hillAlong + h.r};
  }
  return spans;
}

// Traces one grid line over the terrain. Flat stretches are merged into one
// segment in `flatColor` (skipped when absent); raised segments are drawn alone.
void traceGridLine(Game& g, const View& view, bool alongZ, double across, double from, double to,
                   std::optional<Color> flatColor, Color raisedColor) {
  const HillSpans spans = hillSpans(g, alongZ, across, from, to);
  // Only samples over a hill need the terrain; everywhere else it is flat.
  const auto point = [&](double along) {
    const double x = alongZ ? across : along, z = alongZ ? along : across;
    return Vec3{x, spans.covers(along) ? groundHeight(g, x, z) : 0, z};
  };
  if (spans.count == 0 && !spans.overflow) {
    if (flatColor) line3(g, view, point(from), point(to), *flatColor);
    return;
  }
  const int n = sampleCount(from, to);
  Vec3 prev = point(from);
  Vec3 flatStart{};
  bool flatOpen = false;
  Vec3 flatEnd{};
  const auto flushFlat = [&] {
    if (flatOpen && flatColor) line3(g, view, flatStart, flatEnd, *flatColor);
    flatOpen = false;
  };
  for (int k = 1; k <= n; ++k) {
    const Vec3 cur = point(samplePosition(from, to, k));
    if (prev.y <= 0 && cur.y <= 0) {
      if (!flatOpen) flatStart = prev;
      flatOpen = true;
      flatEnd = cur;
    } else {
      flushFlat();
      line3(g, view, prev, cur, raisedColor);
    }
    prev = cur;
  }
  flushFlat();
}

bool onMainGrid(double offset, double step) {
  const double m = std::fmod(std::fabs(offset), step);
  return m <= .01 || step - m <= .01;
}

}  // namespace

void drawTerrainGrid(Game& g, double cx, double cz, double extent, double step, Color color) {
  const View& view = frameView(g);
  const int lines = static_cast<int>(std::floor(2 * extent / step + 1e-9));
  for (int k = 0; k <= lines; ++k) {
    const double i = -extent + k * step;
    traceGridLine(g, view, true, cx + i, cz - extent, cz + extent, color, RAISED_GRID_INK);
    traceGridLine(g, view, false, cz + i, cx - extent, cx + extent, color, RAISED_GRID_INK);
  }
  for (const Hill& h : g.sector.terrain.hills) {
    if (math::hypot(h.x - cx, h.z - cz) > extent + h.r) continue;
    // Fine lines at multiples of 5 across the hill's bounding square; only
    // their raised parts show, the main grid already covers the flat ground.
    for (double x = std::ceil((h.x - h.r) / FINE_STEP) * FINE_STEP; x <= h.x + h.r; x += FINE_STEP)
      if (!onMainGrid(x - cx, step))
        traceGridLine(g, view, true, x, h.z - h.r, h.z + h.r, std::nullopt, FINE_GRID_INK);
    for (double z = std::ceil((h.z - h.r) / FINE_STEP) * FINE_STEP; z <= h.z + h.r; z += FINE_STEP)
      if (!onMainGrid(z - cz, step))
        traceGridLine(g, view, false, z, h.x - h.r, h.x + h.r, std::nullopt, FINE_GRID_INK);
  }
}

}  // namespace game
