#include <cmath>
#include <string_view>
#include <vector>

#include "combat/destruction.h"
#include "game/game.h"
#include "render/hud.h"
#include "render/text.h"

namespace game {

namespace {
// The canvas's monospace faces advance about six tenths of the size per letter.
constexpr double ADVANCE = .6;
constexpr double ASCENT = .8, DESCENT = .25;  // of the size, around the baseline
constexpr double GAP = 2;                     // px kept between two stacked lines
constexpr int MAX_MOVES = 12;

double letters(std::string_view s) {
  double n = 0;
  for (const char c : s)
    if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) ++n;  // count code points, not bytes
  return n;
}

bool overlaps(const TextBox& a, const TextBox& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

const TextBox* blocker(const Game& g, const TextBox& box) {
  for (const TextBox& t : g.frame.hudText)
    if (overlaps(box, t)) return &t;
  return nullptr;
}
}  // namespace

void startHudText(Game& g) {
  std::vector<TextBox>& placed = g.frame.hudText;
  placed.clear();
  // The page's own boxes over the view hold their place from the start: the
  // fullscreen button always, the console while a mission shows it.
  std::vector<SlotRect> held{g.page.fullscreenButton};
  if (g.page.mode == Mode::Play && !destructionRunning(g))
    held.insert(held.end(), {g.page.radarSlot, g.page.scannerSlot, g.page.actionsSlot});
  for (const SlotRect& r : held)
    if (r.w > 0 && r.h > 0) placed.push_back({r.x, r.y, r.x + r.w, r.y + r.h});
}

TextBox textBox(std::string_view s, double x, double y, double size, TextAlign align,
                double maxWidth) {
  const double width = std::fmin(letters(s) * ADVANCE * size, std::fmax(1, maxWidth));
  const double x0 = align == TextAlign::Left     ? x
                    : align == TextAlign::Center ? x - width / 2
                                                 : x - width;
  return {x0, y - ASCENT * size, x0 + width, y + DESCENT * size};
}

double clearRow(Game& g, std::string_view s, double x, double y, double size, TextAlign align,
                double maxWidth) {
  const auto at = [&](double row) { return textBox(s, x, row, size, align, maxWidth); };
  double row = y;
  // Down past whatever holds the row, one blocker at a time.
  for (int i = 0; i < MAX_MOVES; ++i) {
    const TextBox* b = blocker(g, at(row));
    if (!b) break;
    row = b->y1 + GAP + ASCENT * size;
  }
  // Off the bottom of the view: up past the blockers instead.
  if (row + DESCENT * size > g.page.H || blocker(g, at(row))) {
    row = y;
    for (int i = 0; i < MAX_MOVES; ++i) {
      const TextBox* b = blocker(g, at(row));
      if (!b) break;
      row = b->y0 - GAP - DESCENT * size;
    }
  }
  g.frame.hudText.push_back(at(row));
  return row;
}

void hudText(Game& g, std::string_view s, double x, double y, double size, TextAlign align,
             Color color) {
  text(g.frame.combat, s, x, clearRow(g, s, x, y, size, align, INFINITY), size, align, color);
}

}  // namespace game
