#include "render/logo.h"

#include <cmath>
#include <string>

#include "base/host.h"
#include "base/math.h"
#include "base/numeric.h"
#include "game/game.h"

namespace game {

namespace {
// Block capitals on a 6 x 8 grid with strokes of 1.65, 45-degree chamfers of
// about 1.45 for the round corners, and counters as loops of their own.
const std::vector<Glyph> GLYPHS = {
    {'A',
     {{{0, 8},
       {0, 1.45},
       {1.45, 0},
       {4.55, 0},
       {6, 1.45},
       {6, 8},
       {4.35, 8},
       {4.35, 5.1},
       {1.65, 5.1},
       {1.65, 8}},
      {{2.2, 1.65}, {3.8, 1.65}, {4.35, 2.2}, {4.35, 3.45}, {1.65, 3.45}, {1.65, 2.2}}}},
    {'I',
     {{{0, 0},
       {6, 0},
       {6, 1.65},
       {3.825, 1.65},
       {3.825, 6.35},
       {6, 6.35},
       {6, 8},
       {0, 8},
       {0, 6.35},
       {2.175, 6.35},
       {2.175, 1.65},
       {0, 1.65}}}},
    {'L', {{{0, 0}, {1.65, 0}, {1.65, 6.35}, {6, 6.35}, {6, 8}, {0, 8}}}},
    {'O',
     {{{1.45, 0}, {4.55, 0}, {6, 1.45}, {6, 6.55}, {4.55, 8}, {1.45, 8}, {0, 6.55}, {0, 1.45}},
      {{2.2, 1.65},
       {3.8, 1.65},
       {4.35, 2.2},
       {4.35, 5.8},
       {3.8, 6.35},
       {2.2, 6.35},
       {1.65, 5.8},
       {1.65, 2.2}}}},
    // The leg reaches past the grid to x = 6.3, as a diagonal may.
    {'R',
     {{{0, 0},
       {4.55, 0},
       {6, 1.45},
       {6, 3.45},
       {4.75, 4.7},
       {6.3, 8},
       {4.4, 8},
       {2.75, 4.9},
       {1.65, 4.9},
       {1.65, 8},
       {0, 8}},
      {{1.65, 1.65}, {3.8, 1.65}, {4.35, 2.2}, {4.35, 2.7}, {3.8, 3.25}, {1.65, 3.25}}}},
    {'V', {{{0, 0}, {1.65, 0}, {3, 5.02}, {4.35, 0}, {6, 0}, {3.85, 8}, {2.15, 8}}}},
    {'X',
     {{{0, 0},
       {1.8, 0},
       {3, 2.286},
       {4.2, 0},
       {6, 0},
       {3.9, 4},
       {6, 8},
       {4.2, 8},
       {3, 5.714},
       {1.8, 8},
       {0, 8},
       {2.1, 4}}}},
};

// The name in two lines: (text, width, top, height) in logo units.
struct LogoLine {
  const char* text;
  double width, top, height;
};
constexpr LogoLine LINES[] = {{"VOR", 790, -111, 101}, {"LIXA", 1000, 9, 101}};
constexpr double GLYPH_HEIGHT = 8;
constexpr double GLYPH_PITCH = 7;  // 6 units of letter and 1 of spacing

// The fly-in: from a steep tilt, turned and enlarged, to the resting pose.
constexpr double REST_TILT = .14, FLY_TILT = 1.06;
constexpr double REST_TURN = -.035, FLY_TURN = .25;
constexpr double FLY_ZOOM = .56;
constexpr double CAMERA = 1450;
constexpr double LOGO_WIDTH = 1040, LOGO_HEIGHT = 252;  // the box the slot is fitted to
constexpr double MAX_RATIO = 2;

const Glyph* glyphFor(char c) {
  for (const Glyph& g : GLYPHS)
    if (g.letter == c) return &g;
  return nullptr;
}

LogoBox boxOf(const char* id) {
  LogoBox b;
  host::elementBox(id, "", &b.left, &b.top, &b.width, &b.height);
  return b;
}

struct Pose {
  double cosTilt, sinTilt, cosTurn, sinTurn, zoom;
  double cx, cy, sx, sy;
};

// Tilted about the x axis (the top leaning away), turned about the vertical
// axis, in perspective.
ScreenPoint project(const Pose& p, double x, double y, double z) {
  const double y1 = y * p.cosTilt + z * p.sinTilt;
  const double z1 = -y * p.sinTilt + z * p.cosTilt;
  const double x2 = x * p.cosTurn + z1 * p.sinTurn;
  const double z2 = -x * p.sinTurn + z1 * p.cosTurn;
  const double f = CAMERA / (CAMERA + z2) * p.zoom;
  return {p.cx + x2 * p.sx * f, p.cy + y1 * p.sy * f};
}

using Outline = std::vector<ScreenPoint>;

void tracePath(DrawList& d, const std::vector<Outline>& loops) {
  d.beginPath();
  for (const Outline& loop : loops) {
    d.moveTo(loop[0].x, loop[0].y);
    for (std::size_t i = 1; i < loop.size(); ++i) d.lineTo(loop[i].x, loop[i].y);
    d.closePath();
  }
}

// Back outlines, the side walls between both, then the front with its glow.
void drawGlyph(DrawList& d, const GlyphMesh& m, const Pose& p, double frontWidth) {
  std::vector<Outline> front, back;
  for (const auto& loop : m.loops) {
    Outline f, b;
    for (const LogoPoint& q : loop) {
      f.push_back(project(p, q.x, q.y, -m.depth / 2));
      b.push_back(project(p, q.x, q.y, m.depth / 2));
    }
    front.push_back(std::move(f));
    back.push_back(std::move(b));
  }
  tracePath(d, back);
  d.strokeStyle("#287a45");
  d.lineWidth(1.1);
  d.stroke();

  d.fillStyle("rgba(6,43,19,.58)");
  d.strokeStyle("#4aa765");
  d.lineWidth(.85);
  for (std::size_t k = 0; k < front.size(); ++k) {
    const Outline &f = front[k], &b = back[k];
    for (std::size_t i = 0; i < f.size(); ++i) {
      const std::size_t j = (i + 1) % f.size();
      d.beginPath();
      d.moveTo(f[i].x, f[i].y);
      d.lineTo(f[j].x, f[j].y);
      d.lineTo(b[j].x, b[j].y);
      d.lineTo(b[i].x, b[i].y);
      d.closePath();
      d.fill();
      d.stroke();
    }
  }

  tracePath(d, front);
  d.fillStyle("rgba(0,13,5,.88)");
  d.fill(true);  // even-odd, so the counters stay open
  d.shadowColor("#53ff6d");
  d.shadowBlur(6);
  d.strokeStyle("#78ff91");
  d.lineWidth(frontWidth);
  d.stroke();
  d.shadowBlur(0);
  d.strokeStyle("#d2ffce");
  d.lineWidth(.65);
  d.stroke();
}
}  // namespace

const std::vector<Glyph>& logoGlyphs() {
  return GLYPHS;
}

std::vector<GlyphMesh> buildLogo() {
  std::vector<GlyphMesh> meshes;
  for (const LogoLine& line : LINES) {
    const std::string text = line.text;
    const double unit = line.width / (GLYPH_PITCH * static_cast<double>(text.size()) - 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
      const Glyph* glyph = glyphFor(text[i]);
      if (!glyph) continue;
      GlyphMesh mesh;
      mesh.depth = LOGO_DEPTH;
      for (const auto& loop : glyph->loops) {
        std::vector<LogoPoint> placed;
        for (const LogoPoint& q : loop)
          placed.push_back({-line.width / 2 + (GLYPH_PITCH * static_cast<double>(i) + q.x) * unit,
                            line.top + q.y * line.height / GLYPH_HEIGHT});
        mesh.loops.push_back(std::move(placed));
      }
      meshes.push_back(std::move(mesh));
    }
  }
  return meshes;
}

void animateLogo(Game& g) {
  const double now = host::nowMs();
  g.page.logo.start = now;
  g.page.logo.done = false;
  g.page.logo.size.clear();
  drawLogoFrame(g, now, measureLogo());
}

LogoLayout measureLogo() {
  return {boxOf("logo"), boxOf("logoSpace")};
}

bool logoWantsLayout(const Game& g) {
  const Logo& logo = g.page.logo;
  // A logo at rest is measured again only when the screen's ratio changed; a
  // new layout clears its size (resize).
  return !logo.done || logo.size.empty() || logo.ratio != host::devicePixelRatio();
}

void drawLogoFrame(Game& g, double t, const LogoLayout& layout) {
  Logo& logo = g.page.logo;
  // A scratch game inside the page draws nothing on the page's canvases.
  if (g.page.dom.detached || g.page.mode != Mode::Demo || logo.meshes.empty() || !std::isfinite(t))
    return;
  // The canvas covers the menu; measured on itself, so a scrolled menu places
  // the logo where its slot is.
  const LogoBox &menu = layout.menu, &slot = layout.slot;
  if (!(menu.width > 0 && menu.height > 0 && slot.width > 0 && slot.height > 0)) return;
  const double dpr = host::devicePixelRatio();
  const double slotTop = slot.top - menu.top;
  const std::string key = numberText(menu.width) + "/" + numberText(menu.height) + "/" +
                          numberText(slotTop) + "/" + numberText(slot.width) + "/" +
                          numberText(slot.height) + "/" + numberText(dpr);
  if (logo.done && key == logo.size) return;  // at rest: only a new layout redraws

  const double ratio = std::fmin(dpr > 0 ? dpr : 1, MAX_RATIO);
  CanvasDrawing& out = g.frame.logo;
  out.width = static_cast<int>(roundHalfUp(menu.width * ratio));
  out.height = static_cast<int>(roundHalfUp(menu.height * ratio));
  logo.size = key;
  logo.ratio = dpr;
  const double u = host::prefersReducedMotion() ? 1 : clamp((t - logo.start) / LOGO_FLY_MS, 0, 1);
  const double away = (1 - u) * (1 - u) * (1 - u);  // 1 - ease
  logo.done = u == 1;

  const double tilt = REST_TILT + FLY_TILT * away, turn = REST_TURN + FLY_TURN * away;
  const double finalY = slotTop + slot.height / 2;
  Pose pose;
  pose.cosTilt = math::cos(tilt);
  pose.sinTilt = math::sin(tilt);
  pose.cosTurn = math::cos(turn);
  pose.sinTurn = math::sin(turn);
  pose.zoom = 1 + FLY_ZOOM * away;
  pose.cx = slot.left - menu.left + slot.width / 2;
  // Rises from below the menu's bottom edge.
  pose.cy = finalY + (menu.height - finalY + .8 * slot.height) * away;
  pose.sx = slot.width * .94 / LOGO_WIDTH;
  pose.sy = slot.height * .88 / LOGO_HEIGHT;

  DrawList& d = out.list;
  d.clear();
  d.setTransform(ratio, 0, 0, ratio, 0, 0);
  d.clearRect(0, 0, menu.width, menu.height);
  d.lineJoin(1);
  d.lineCap(1);
  const double frontWidth = clamp(menu.width / 750, 1.05, 2.2);
  for (const GlyphMesh& m : logo.meshes) drawGlyph(d, m, pose, frontWidth);
  d.finish();
  out.drawn = true;
  ++logo.draws;
}

}  // namespace game
