/*
 * Draws the sector's hazards as strokes and labels on the combat view. Positions and spins come
 * from g.sector, while flashing, fading and jitter come from g.run.clock. World points go through
 * the frame's view to line3, flat circles go to groundRing and names to label. The meteor, its
 * shock, the UFO, the lander and the raider are optionals, and an absent one draws nothing. The
 * raider is assembled by cage and tube in its own frame, which RobotFrame turns into world points.
 */
#include "render/hazard_drawing.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/math.h"
#include "base/numeric.h"
#include "game/game.h"
#include "hazards/beacons.h"
#include "hazards/meteors.h"
#include "render/lines.h"
#include "render/text.h"
#include "world/models.h"
#include "world/view.h"

namespace game {

namespace {

constexpr int BEACON_RING_SEGMENTS = 36;
constexpr int METEOR_RING_SEGMENTS = 48;

void beaconRing(Game& g, const Prop& o, double r, Color color, double width = 1,
                bool dashed = false) {
  groundRing(g, o.x, o.z, r, .08, BEACON_RING_SEGMENTS, color, width, dashed);
}

// A mesh at a placement with its own line width.
void meshLines(Game& g, const Mesh& m, const Placement& at, double s, Color color, double width,
               double lower = 0) {
  const double si = math::sin(at.a), co = math::cos(at.a);
  const View& view = frameView(g);
  // Vertices go into camera space once and the edges pick their ends by index, so a corner shared
  // by several edges is not transformed again.
  std::vector<Vec3> cam(m.v.size());
  for (std::size_t i = 0; i < m.v.size(); ++i) {
    Vec3 v = m.v[i];
    v.y -= lower;
    cam[i] = view(placePoint(at, s, si, co, v));
  }
  for (const Edge& e : *m.e) cameraSegment(g, cam[e[0]], cam[e[1]], color, width);
}

// A label centred above a world point when that point is on screen, at
// least `top` px below the top edge and `bottom` px above the bottom one.
void label(Game& g, const Vec3& at, const std::string& s, double above, double size, Color color,
           double top = 20, double bottom = 0) {
  const Vec3 c = camera(g, at);
  if (!(c.z > NEAR_PLANE)) return;
  const ScreenPoint p = project(g, c);
  if (p.x <= 0 || p.x >= g.page.W || p.y <= top || p.y >= g.page.H - bottom) return;
  text(g.frame.combat, s, p.x, p.y - above, size, TextAlign::Center, color);
}

Vec3 ringPoint(double cx, double cy, double cz, double r, double a) {
  return {cx + math::cos(a) * r, cy, cz + math::sin(a) * r};
}

}  // namespace

void drawBeacon(Game& g, const Prop& o) {
  const Mesh& m = *groundMeshes().beacon;
  const Placement at{o.x, o.z, o.a, 0};
  if (!o.armed) {
    mesh(g, m, at, 1, hex(0xb7ff99));
    mesh(g, m, Placement{o.x, o.z, g.run.clock * 1.4, 0}, .65, hex(0x71ff87));
    return;
  }
  // Runs from 0 at beaconWarning to 1 after BEACON_WARNING seconds, then holds. It raises the
  // factor on the clock from 9 to 21, and the sign of the sine picks the bright or the dark red.
  const double phase = clamp((g.run.clock - o.beaconWarning) / BEACON_WARNING, 0, 1);
  const bool bright = math::sin(g.run.clock * (9 + 12 * phase)) > 0;
  mesh(g, m, at, 1, bright ? hex(0xff3e42) : hex(0xa92230));
  mesh(g, m, Placement{o.x, o.z, o.beaconSpin, 0}, .65, hex(0xff7478));
  beaconRing(g, o, BEACON_RADIUS, hex(0xb53c40), 1, true);
  const Vec3 c = camera(g, o.x, 5.1, o.z);
  if (c.z < NEAR_PLANE || c.z > RANGE) return;
  const ScreenPoint p = project(g, c);
  // Held at zero, so a beacon still present after beaconEnd shows 0.0s rather than a negative
  // time.
  const double left = std::max(0.0, o.beaconEnd - g.run.clock);
  text(g.frame.combat, "UNSTABLE " + toFixed(left, 1) + "s", p.x, p.y, 11, TextAlign::Center,
       hex(0xff6569));
}

void drawBeaconBursts(Game& g) {
  for (const BeaconBurst& b : g.sector.beacons.bursts) {
    // Share of the burst's life that has passed, so end must lie after start. At k = .5 the outer
    // ring has half of BEACON_RADIUS and alpha .5, the inner one .35 of it and alpha .4.
    const double k = clamp((g.run.clock - b.start) / (b.end - b.start), 0, 1);
    groundRing(g, b.x, b.z, BEACON_RADIUS * k, .08, BEACON_RING_SEGMENTS, rgba(255, 60, 65, 1 - k),
               2);
    groundRing(g, b.x, b.z, .7 * BEACON_RADIUS * k, .08, BEACON_RING_SEGMENTS,
               rgba(255, 125, 78, .8 * (1 - k)), 1);
  }
}

void drawMeteorGround(Game& g) {
  if (const std::optional<Meteor>& m = g.sector.meteor; m && m->y > 1.5) {
    // Seconds until the meteor comes down to y = 1.5 at its present speed: from 61.5 with vy = -20
    // that is 3, and the circle lies three seconds of vx and vz ahead. The floor of .1 keeps a
    // level or rising meteor from giving a zero divisor or a negative time.
    const double t = (m->y - 1.5) / std::max(.1, -m->vy);
    if (t < 8)
      groundRing(g, m->x + m->vx * t, m->z + m->vz * t, METEOR_BLAST_RADIUS, .06,
                 METEOR_RING_SEGMENTS, rgba(240, 175, 88, .58), 1.1, true);
  }
  const std::optional<MeteorShock>& s = g.sector.meteorShock;
  if (!s) return;
  const double age = g.run.clock - s->born;
  if (age < 0 || age > METEOR_SHOCK_SECONDS) return;
  // Grows by one blast radius every 1.2 s from a start of 2. The inner ring trails it by 3 but is
  // held at 1 or more, since r - 3 begins at -1.
  const double r = 2 + METEOR_BLAST_RADIUS * age / 1.2;
  const double alpha = clamp(1 - age / METEOR_SHOCK_SECONDS, 0, 1);
  groundRing(g, s->x, s->z, r, .12, METEOR_RING_SEGMENTS, rgba(255, 195, 102, alpha * .9), 2);
  groundRing(g, s->x, s->z, std::max(1.0, r - 3), .22, METEOR_RING_SEGMENTS,
             rgba(255, 195, 102, alpha * .45), 1);
}

void drawImpactBowl(Game& g, const Crater& c) {
  const View& view = frameView(g);
  if (!view.replay && view({c.x, 0, c.z}).z + c.r < NEAR_PLANE) return;  // wholly behind the eye
  const RingBearings b = ringBearings(c.phase, c.n);
  const int n = b.n;
  // Point at bearing i, at k times the crater's radius and height y. The rings below ask for i =
  // n, so the bearings must include one that closes the circle.
  const auto at = [&](int i, double k, double y) {
    return Vec3{c.x + b.sn[i] * c.r * k, y, c.z + b.cs[i] * c.r * k};
  };
  // Each sunken ring as one running polyline, then the spokes: two strokes a
  // bowl, where alternating colours side by side would stroke twice a side.
  constexpr std::array<std::array<double, 2>, 3> SUNKEN{{{.85, -.35}, {.62, -1.2}, {.35, -1.7}}};
  for (const auto& [k, y] : SUNKEN)
    for (int i = 0; i < n; ++i) line3(g, view, at(i, k, y), at(i + 1, k, y), hex(0x699e72), .9);
  // One straight stroke from rim to floor: .35 and -1.7 must stay equal to the last SUNKEN ring,
  // or the spokes miss it.
  for (int i = 0; i < n; ++i) line3(g, view, at(i, 1, -.03), at(i, .35, -1.7), hex(0x416d4a), .8);
}

void drawMeteor(Game& g) {
  const std::optional<Meteor>& m = g.sector.meteor;
  if (!m || !m->model) return;
  const Vec3 c = camera(g, m->x, m->y, m->z);
  if (c.z < NEAR_PLANE) return;
  meshLines(g, *m->model, Placement{m->x, m->z, m->a, m->y}, 2.1, hex(0xdfff9c), 1.8, .7);
  const View& view = frameView(g);
  for (int i = 0; i < 5; ++i) {
    // The five streaks reach back 1.5 to 4.7 seconds of travel along the velocity, the longer ones
    // fainter: alpha falls from .8 to .36.
    const double t = 1.5 + .8 * i;
    // A repeatable wobble from clock, streak and axis. The same values shift both ends, by up to
    // .7 at the head and 2 at the tail.
    const auto w = [&](int j) { return math::sin(g.run.clock * 9 + i * 23 + j * 7); };
    const Vec3 from{m->x + .7 * w(0), m->y + .7 * w(1), m->z + .7 * w(2)};
    const Vec3 to{m->x - m->vx * t + 2 * w(0), m->y - m->vy * t + 2 * w(1),
                  m->z - m->vz * t + 2 * w(2)};
    line3(g, view, from, to, rgba(185, 255, 124, .8 - .11 * i), 1.5);
  }
  label(g, {m->x, m->y, m->z}, "METEOR", 18, 10, hex(0xdcff9a), 16, 20);
}

void drawUfo(Game& g) {
  const std::optional<Ufo>& o = g.sector.ufo;
  if (!o) return;
  constexpr int N = 12;
  // The widest ring lies at o->y, with one below and one above it. They share bearings and spin,
  // so vertex i of one lines up with vertex i of the others and struts can join them by index.
  const double radii[3] = {4.2, 3.1, 1.5}, heights[3] = {0, -.75, 1.45};
  std::array<std::array<Vec3, N>, 3> ring;
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < N; ++i)
      ring[k][i] = ringPoint(o->x, o->y + heights[k], o->z, radii[k], i * TAU / N + o->spin);
  const View& view = frameView(g);
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < N; ++i)
      line3(g, view, ring[k][i], ring[k][(i + 1) % N], k == 2 ? hex(0xd9fff0) : hex(0x8dffbb),
            1.45);
  for (int i = 0; i < N; ++i) {
    line3(g, view, ring[0][i], ring[1][i], hex(0x7decb1), 1.45);
    line3(g, view, ring[0][i], ring[2][i], hex(0xbaffcf), 1.45);
    if (i % 3 == 0) line3(g, view, ring[0][i], ring[2][(i + 1) % N], hex(0xf0ffb0), 1.7);
  }
  label(g, {o->x, o->y, o->z}, "UFO • ROCKET", 18, 10, hex(0xbcffdb));
}

void drawLander(Game& g) {
  const std::optional<Lander>& o = g.sector.lander;
  if (!o) return;
  constexpr int N = 14;
  const double radii[4] = {6.2, 4.8, 3.3, 1.8}, heights[4] = {0, -1.2, 1.2, 2.35};
  std::array<std::array<Vec3, N>, 4> ring;
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < N; ++i)
      ring[k][i] = ringPoint(o->x, o->y + heights[k], o->z, radii[k], i * TAU / N + o->spin);
  const View& view = frameView(g);
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < N; ++i)
      line3(g, view, ring[k][i], ring[k][(i + 1) % N], k == 3 ? hex(0xebfff3) : hex(0x93ffbe),
            1.55);
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < N; i += 2)
      line3(g, view, ring[k][i], ring[k + 1][i], k == 0 ? hex(0x71efad) : hex(0xbfffd6), 1.55);
  for (int i = 0; i < 4; ++i) {
    // The legs follow o->a and not o->spin, so the hull can turn above them. This bearing runs
    // from +z towards +x, unlike the one in ringPoint.
    const double b = i * PI / 2 + o->a;
    const Vec3 top{o->x + math::sin(b) * 4.8, o->y - 1.1, o->z + math::cos(b) * 4.8};
    const Vec3 knee{top.x, o->y - 4.2, top.z};
    const Vec3 foot{knee.x + math::sin(b + .45) * 1.3, o->y - 4.7,
                    knee.z + math::cos(b + .45) * 1.3};
    line3(g, view, top, knee, hex(0x9dffc5), 1.55);
    line3(g, view, knee, foot, hex(0x9dffc5), 1.55);
  }
  label(g, {o->x, o->y, o->z}, "UFO LANDER • ROCKET", 20, 10, hex(0xd2fff0));
}

namespace {
// The raider is built in its own frame: x right, y up, z forward.
struct RobotFrame {
  double x, base, z, sinA, cosA;
  // Turns by the heading, then moves to the world position. At heading 0 the axes match the
  // world's; after a quarter turn forward points to world +x and right to world -z.
  Vec3 operator()(double px, double py, double pz) const {
    return {x + px * cosA + pz * sinA, base + py, z - px * sinA + pz * cosA};
  }
};

struct Ring {
  double y, rx, rz;
};

// Where a cage's rings are centred in the robot's frame, off its centre line.
struct Offset {
  double x = 0, z = 0;
};

std::array<Vec3, 8> octagon(const RobotFrame& f, const Ring& r, double lift, Offset shift) {
  std::array<Vec3, 8> out;
  for (int i = 0; i < 8; ++i) {
    // The extra PI / 8 puts flat sides, not corners, at front, back, left and right.
    const double a = i * PI / 4 + PI / 8;
    out[i] = f(math::cos(a) * r.rx + shift.x, r.y + lift, math::sin(a) * r.rz + shift.z);
  }
  return out;
}

// Joins each ring to the one before it corner by corner, so the list must run in stacking order;
// the first ring has nothing to join. `lift` raises them all.
void cage(Game& g, const RobotFrame& f, std::initializer_list<Ring> rings, double lift, Color color,
          Offset shift = {}) {
  const View& view = frameView(g);
  std::array<Vec3, 8> last{};
  bool first = true;
  for (const Ring& r : rings) {
    const std::array<Vec3, 8> ring = octagon(f, r, lift, shift);
    for (int i = 0; i < 8; ++i) {
      line3(g, view, ring[i], ring[(i + 1) % 8], color, 1.15);
      if (!first) line3(g, view, last[i], ring[i], color, 1.15);
    }
    last = ring;
    first = false;
  }
}

// A five-sided tube between two points of the robot's frame.
void tube(Game& g, const RobotFrame& f, Vec3 a, Vec3 b, double ra, double rb, Color color) {
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const double len = std::max(1e-6, math::hypot(math::hypot(dx, dy), dz));
  const Vec3 u{dx / len, dy / len, dz / len};
  // Two directions across the tube.
  Vec3 side = std::fabs(u.y) < .9 ? Vec3{-u.z, 0, u.x} : Vec3{1, 0, 0};
  // `side` is the tube's horizontal direction given a quarter turn. That shrinks to nothing as the
  // tube nears vertical, so from .9 on the x axis stands in. side.y is 0 either way, which makes
  // this sum the plain length.
  const double sl = math::hypot(side.x, side.z) + std::fabs(side.y);
  side = {side.x / sl, side.y / sl, side.z / sl};
  const Vec3 up{u.y * side.z - u.z * side.y, u.z * side.x - u.x * side.z,
                u.x * side.y - u.y * side.x};
  const View& view = frameView(g);
  std::array<Vec3, 5> ea, eb;
  for (int i = 0; i < 5; ++i) {
    const double t = i * TAU / 5, c = math::cos(t), s = math::sin(t);
    ea[i] = f(a.x + (side.x * c + up.x * s) * ra, a.y + (side.y * c + up.y * s) * ra,
              a.z + (side.z * c + up.z * s) * ra);
    eb[i] = f(b.x + (side.x * c + up.x * s) * rb, b.y + (side.y * c + up.y * s) * rb,
              b.z + (side.z * c + up.z * s) * rb);
  }
  for (int i = 0; i < 5; ++i) {
    line3(g, view, ea[i], ea[(i + 1) % 5], color, 1.15);
    line3(g, view, eb[i], eb[(i + 1) % 5], color, 1.15);
    line3(g, view, ea[i], eb[i], color, 1.15);
  }
}
}  // namespace

void drawRaider(Game& g) {
  const std::optional<Raider>& o = g.sector.raider;
  if (!o) return;
  // The base lies RAIDER_HEIGHT below o->y, and the heights used from here on count up from it.
  const RobotFrame f{o->x, o->y - RAIDER_HEIGHT, o->z, math::sin(o->a), math::cos(o->a)};
  // The absolute sine gives two rises per gait cycle, one a step, up to .09 high; a walkBlend of 0
  // stills it.
  const double bob = std::fabs(math::sin(o->gait)) * .09 * o->walkBlend;
  const Color body = hex(0xa7ff9a), head = hex(0xdcffbf);
  cage(g, f, {{1.05, .28, .19}, {1.38, .38, .24}, {1.84, .51, .30}, {1.99, .36, .25}}, bob, body);
  cage(g, f, {{2.07, .19, .19}, {2.2, .32, .28}, {2.54, .31, .27}, {2.65, .19, .18}}, bob, head);
  cage(g, f, {{1.32, .31, .23}, {1.88, .34, .23}}, bob, hex(0x52976a), {0, -.33});
  const View& view = frameView(g);
  const Vec3 visor[4] = {f(-.2, 2.38 + bob, .28), f(.2, 2.38 + bob, .28), f(.2, 2.25 + bob, .28),
                         f(-.2, 2.25 + bob, .28)};
  for (int i = 0; i < 4; ++i) line3(g, view, visor[i], visor[(i + 1) % 4], hex(0xbafff0), 1.15);
  for (const double side : {-1.0, 1.0}) {
    // The legs swing half a cycle apart. At full blend a step of 1 puts the foot at z .43 and
    // height .33, while the other, at -1, trails at -.43 and stays at .13. Feet do not take the
    // bob, so a planted foot keeps its height.
    const double step = math::sin(o->gait + (side > 0 ? PI : 0)) * o->walkBlend;
    const Vec3 hip{side * .23, 1.15 + bob, 0};
    const Vec3 knee{side * .25, .62 + .07 * std::max(0.0, step), .23 * step + .12};
    const Vec3 foot{side * .23, .13 + .2 * std::max(0.0, step), .43 * step};
    tube(g, f, hip, knee, .17, .13, body);
    tube(g, f, knee, foot, .13, .115, body);
    cage(g, f, {{foot.y - .08, .14, .23}, {foot.y + .08, .14, .23}}, 0, head,
         {foot.x, foot.z + .08});
    const Vec3 shoulder{side * .49, 1.84 + bob, 0}, elbow{side * .57, 1.51 + bob, .23},
        hand{side * .33, 1.8 + bob, .58};
    tube(g, f, shoulder, elbow, .15, .115, body);
    tube(g, f, elbow, hand, .11, .09, body);
  }
  // Aiming lifts the gun by up to .07, from 1.94 to 2.01 before the bob; the colour already
  // changes once aim passes .04.
  const double gunY = 1.94 + bob + .07 * clamp(o->aim, 0, 1);
  const Color gun = o->aim > .04 ? hex(0xffb56a) : hex(0xc3ffab);
  tube(g, f, {.31, gunY, -.53}, {.31, gunY, .85}, .13, .13, gun);
  tube(g, f, {.31, gunY, .68}, {.31, gunY, .98}, .2, .17, gun);
  tube(g, f, {.31, gunY, -.63}, {.31, gunY, -.38}, .19, .15, gun);
  line3(g, view, f(.31, gunY + .15, .05), f(.31, gunY + .26, .05), gun, 1.15);
  line3(g, view, f(.31, gunY + .26, .05), f(.31, gunY + .26, .27), gun, 1.15);
  label(g, f(0, 2.85 + bob, 0), "CYCLOBOT", 8, 9, hex(0xffc98d));
}

}  // namespace game
