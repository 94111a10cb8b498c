/*
 * Draws shells, rockets and guided missiles in flight. Both draw functions move the position into
 * view space, drop what is nearer than the near plane or past the range, and size their pixel
 * marks by depth. Rockets and missiles get such a mark plus a trail in world space, while a shell
 * is a wire pyramid built wholly in world space along its flight.
 */
#include "render/shots.h"

#include <array>
#include <cmath>

#include "base/math.h"
#include "base/numeric.h"
#include "game/game.h"
#include "render/lines.h"

namespace game {

namespace {
Vec3 add(const Vec3& a, const Vec3& b, double s) {
  return {a.x + b.x * s, a.y + b.y * s, a.z + b.z * s};
}

}  // namespace

void drawShot(Game& g, const Shot& s) {
  const Vec3 pos{s.x, s.y, s.z};
  const Vec3 c = camera(g, pos);
  if (c.z < NEAR_PLANE || c.z > RANGE) return;
  const ScreenPoint at = project(g, c);
  const double r = clamp(focal(g) * .48 / c.z, 2.2, 32);
  // The off-screen test leaves room for the mark itself, so one whose centre is just outside is
  // still drawn.
  const double margin = 2.4 * r;
  if (at.x < -margin || at.x > g.page.W + margin || at.y < -margin || at.y > g.page.H + margin)
    return;

  const Vec3 dir{s.dx, s.dy, s.dz};
  if (s.rocket) {
    line3(g, add(pos, dir, -3), pos, hex(0x8dffcf), 2);
    line3(g, add(pos, dir, -5), add(pos, dir, -3), hex(0xe7ffad), 1.4);
    DrawList& d = g.frame.combat;
    d.beginPath();
    d.moveTo(at.x, at.y - 1.6 * r);
    d.lineTo(at.x + .7 * r, at.y + r);
    d.lineTo(at.x, at.y + .5 * r);
    d.lineTo(at.x - .7 * r, at.y + r);
    d.closePath();
    d.strokeStyle(hex(0xb8fff0));
    d.lineWidth(1.4);
    d.stroke();
    return;
  }

  const double length = std::sqrt(s.dx * s.dx + s.dy * s.dy + s.dz * s.dz);
  // Without a usable direction there is no frame to build, and dividing by a zero length would
  // give NaN corners.
  if (!std::isfinite(length) || length < 1e-8) return;
  const Vec3 fwd{s.dx / length, s.dy / length, s.dz / length};
  const double h = math::hypot(fwd.x, fwd.z);
  // right is level and square to the flight; for a vertical shot h is near 0 and a fixed axis
  // stands in.
  const Vec3 right = h > 1e-8 ? Vec3{fwd.z / h, 0, -fwd.x / h} : Vec3{1, 0, 0};
  const Vec3 up{fwd.y * right.z - fwd.z * right.y, fwd.z * right.x - fwd.x * right.z,
                fwd.x * right.y - fwd.y * right.x};
  const Vec3 apex = add(pos, fwd, 1.05);
  const Vec3 baseCentre = add(pos, fwd, -.65);
  // Goes round the base in order, so that corners i and i + 1 share an edge and not a diagonal.
  const double signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  std::array<Vec3, 4> corner;
  for (int i = 0; i < 4; ++i)
    corner[i] = add(add(baseCentre, right, signs[i][0] * .32), up, signs[i][1] * .32);

  Color color = s.owner ? hex(0xdcffbf) : hex(0x99ff6c);
  g.frame.combat.shadowColor(color);
  g.frame.combat.shadowBlur(5);
  for (int i = 0; i < 4; ++i) line3(g, corner[i], corner[(i + 1) % 4], color, 1.45);
  for (int i = 0; i < 4; ++i) line3(g, corner[i], apex, color, 1.55);
  // The glow belongs to this shell alone.
  g.frame.combat.shadowBlur(0);
}

void drawIncoming(Game& g, const Missile& m) {
  const Vec3 pos{m.x, m.y, m.z};
  const Vec3 c = camera(g, pos);
  if (c.z < NEAR_PLANE || c.z > RANGE) return;
  line3(g, add(pos, {m.dx, m.dy, m.dz}, -3), pos, hex(0xffb05e), 2);
  const ScreenPoint at = project(g, c);
  const double r = clamp(focal(g) * .85 / c.z, 3, 34);
  DrawList& d = g.frame.combat;
  d.strokeStyle(hex(0xff9363));
  d.lineWidth(1.6);
  d.beginPath();
  d.moveTo(at.x, at.y - r);
  d.lineTo(at.x + r, at.y);
  d.lineTo(at.x, at.y + r);
  d.lineTo(at.x - r, at.y);
  d.closePath();
  // Its corners lie at .36 + .36 = .72 of r, inside the diamond.
  d.rect(at.x - .36 * r, at.y - .36 * r, .72 * r, .72 * r);
  d.stroke();
}

}  // namespace game
