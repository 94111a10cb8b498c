/*
 * Turns the sector's portal, supply craft, package, starfighters and laser beam into lines and
 * text on the combat draw list. Solid things are built as points in world space and joined with
 * line3 through the frame's view; captions go through camera and project first and are dropped
 * when their point falls outside the view. The run clock drives the flicker, spin and pulses, so
 * these functions keep no animation state of their own. The HUD part works in page pixels and
 * shares one readout between the portal's bar and its text line. drawPortalBar also records its
 * box in the frame's hudText list, so it has to run before the lines that must avoid it.
 */
#include "render/special_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "base/math.h"
#include "base/numeric.h"
#include "game/game.h"
#include "render/hud.h"
#include "render/lines.h"
#include "render/text.h"
#include "world/view.h"

namespace game {

namespace {
// Sizes the ring arrays and closes each ring by modulo. Keep it a multiple of 4: ordinaryPortal
// draws a spoke at every fourth point, which gives 7 evenly spaced spokes.
constexpr int RING_POINTS = 28;
// At or below this remaining time a plain portal changes colour, both in the world and in
// portalReadout.
constexpr double URGENT = 6;

// A point of a shape in an object's own frame (x right, y up, z forward),
// turned by its heading a and set at (x, y, z).
Vec3 local(double x, double y, double z, double a, const Vec3& v) {
  // Heading 0 looks along +z and grows towards +x, matching atan2(dx, dz) used for bearings. At a
  // quarter turn the forward point (0, 0, 1) lands on (1, 0, 0) and the right-hand point (1, 0, 0)
  // on (0, 0, -1).
  const double s = math::sin(a), c = math::cos(a);
  return {x + v.x * c + v.z * s, y + v.y, z - v.x * s + v.z * c};
}

// A label centred on a world point when that point is in front and on screen.
void worldLabel(Game& g, const Vec3& at, const std::string& s, double size, Color color,
                bool boxed = false) {
  const Vec3 c = camera(g, at);
  // The depth test comes before project, so a point behind the viewer cannot produce a label.
  // Written as a negation, it also rejects a NaN depth.
  if (!(c.z > NEAR_PLANE && c.z < RANGE)) return;
  const ScreenPoint p = project(g, c);
  const double W = g.page.W, H = g.page.H;
  // The margin lets a label slide over the edge instead of vanishing as soon as its centre leaves
  // the screen.
  if (p.x < -40 || p.x > W + 40 || p.y < -20 || p.y > H + 20) return;
  DrawList& d = g.frame.combat;
  if (boxed) {
    d.fillStyle(hexAlpha(0x031811, 0xe8));
    // The box has a fixed size and is not measured from the text, so a longer boxed label needs a
    // wider one.
    d.fillRect(p.x - 53, p.y - 14, 106, 20);
  }
  text(d, s, p.x, p.y, size, TextAlign::Center, color);
}

// Builds a tunnel of eight shrinking rings behind a glowing front ring, over a pulsing circle on
// the ground and under three slanting beams.
void ordinaryPortal(Game& g, const Portal& o) {
  const View& view = frameView(g);
  const double t = g.run.clock;
  const bool urgent = o.ttl <= URGENT;
  const Color main = urgent ? hex(0xffcd83) : hex(0xa2fff5);
  // Swings between .5 and 1, which keeps the beams' opacity below between .5 and .65.
  const double pulse = .75 + .25 * math::sin(4.8 * t);
  const double gr = o.r * (1.12 + .05 * math::sin(3 * t));
  for (int i = 0; i < RING_POINTS; ++i) {
    const double a = i * TAU / RING_POINTS, b = (i + 1) * TAU / RING_POINTS;
    line3(g, view, {o.x + math::cos(a) * gr, .07, o.z + math::sin(a) * gr},
          {o.x + math::cos(b) * gr, .07, o.z + math::sin(b) * gr}, hex(0x5cd5b7), 1.25);
  }
  // Each beam's upper end is .6 rad further round than its foot, so the three lean and appear to
  // twist as they circle.
  for (int i = 0; i < 3; ++i) {
    const double s = 1.1 * t + TAU * i / 3, rho = .65 + .2 * math::sin(2 * t);
    line3(g, view, {o.x + rho * math::cos(s), o.y + o.r + .4, o.z + rho * math::sin(s)},
          {o.x + rho * math::cos(s + .6), o.y + o.r + 9, o.z + rho * math::sin(s + .6)},
          rgba(136, 255, 242, .35 + .3 * pulse), 1.5);
  }
  // The rings face the player: "right" across the line of sight, depth along it.
  const Player& p = g.sector.p;
  // The bearing from player to portal gives two unit vectors on the ground: f away from the
  // player, r to the right. For a portal straight along +z, a is 0, f is (0, 1) and r is (1, 0).
  const double a = math::atan2(o.x - p.x, o.z - p.z);
  const double fx = math::sin(a), fz = math::cos(a), rx = fz, rz = -fx;
  std::array<Vec3, RING_POINTS> prev{}, ring{};
  for (int j = 0; j < 8; ++j) {
    // The front ring lies .7 nearer the player than the portal's centre and the last one 4.76
    // beyond it (.78 * 7 - .7), at about 35% of the radius.
    const double depth = .78 * j - .7;
    for (int i = 0; i < RING_POINTS; ++i) {
      // Each ring is turned .33 rad further than the one before, so the spokes joining equal
      // indices spiral inwards.
      const double s = TAU * i / RING_POINTS + o.spin + .33 * j;
      const double rr = o.r * (1 - .093 * j) * (1 + .045 * math::sin(5 * s + 3 * t));
      ring[i] = {o.x + rx * math::cos(s) * rr + fx * depth, o.y + math::sin(s) * rr,
                 o.z + rz * math::cos(s) * rr + fz * depth};
    }
    // The blur is set for the front ring alone and put back to 0 right after it; left on, it would
    // carry over to the inner rings and later drawing.
    if (j == 0) {
      g.frame.combat.shadowColor(hex(0x65d9ff));
      g.frame.combat.shadowBlur(6);
    }
    const Color c = j == 0 ? main : j % 2 ? hex(0x66bfff) : hex(0x9dffe5);
    for (int i = 0; i < RING_POINTS; ++i)
      line3(g, view, ring[i], ring[(i + 1) % RING_POINTS], c, j == 0 ? 2.4 : 1.2);
    if (j == 0) g.frame.combat.shadowBlur(0);
    if (j > 0)
      for (int i = 0; i < RING_POINTS; i += 4) line3(g, view, prev[i], ring[i], hex(0x4599c8), .9);
    // The spokes need the ring just drawn, so it is kept for the next pass; prev is not read while
    // j is 0.
    prev = ring;
  }
  worldLabel(g, {o.x, o.y + o.r + 1.1, o.z}, "PORTAL " + numberText(std::ceil(o.ttl)) + " s", 12,
             main, true);
}

// Draws seven nested hexagons that grow out of a point, with struts between neighbours and three
// tall beams.
void rarePortal(Game& g, const Portal& o) {
  const View& view = frameView(g);
  const double t = g.run.clock;
  // Growth takes 2.4 on the clock and eases in and out: k = .5 gives an opening of .5, k = 1 gives
  // 1. The floor of .04 keeps the hexagons from collapsing to zero size at birth.
  const double k = clamp((t - o.born) / 2.4, .04, 1);
  const double opening = k * k * (3 - 2 * k);
  const Player& p = g.sector.p;
  const double a = math::atan2(o.x - p.x, o.z - p.z);
  const double fx = math::sin(a), fz = math::cos(a), rx = fz, rz = -fx;
  const auto hexPoint = [&](int j, int i, double scale) {
    // Odd and even hexagons turn in opposite directions, so the struts between them keep shifting.
    const double spin = (j % 2 ? -.8 : .85) * t + .4 * j;
    const double s = spin + TAU * i / 6, rr = o.r * (1 - .105 * j) * opening * scale;
    const double depth = .6 * j;
    return Vec3{o.x + rx * math::cos(s) * rr + fx * depth, o.y + math::sin(s) * rr,
                o.z + rz * math::cos(s) * rr + fz * depth};
  };
  for (int j = 0; j < 7; ++j) {
    const Color c = j % 2 ? hex(0xff9bfa) : hex(0xffce76);
    for (int i = 0; i < 6; ++i)
      line3(g, view, hexPoint(j, i, 1), hexPoint(j, (i + 1) % 6, 1), c, j == 0 ? 2.6 : 1.35);
    // The scale cancels the next hexagon's own shrinkage, so a strut ends at .86 of hexagon j's
    // radius, at the next one's depth. For j = 0 it is .86 / .895 = .961, and .895 * .961 gives
    // .86 again. The last hexagon has no successor, hence j < 6.
    if (j < 6)
      for (int i = 0; i < 6; ++i)
        line3(g, view, hexPoint(j, i, 1),
              hexPoint(j + 1, (i + 1) % 6, .86 * (1 - .105 * j) / (1 - .105 * (j + 1))),
              hex(0xb96eff), 1);
  }
  for (int i = 0; i < 3; ++i) {
    const double b = 1.8 * t + TAU * i / 3;
    line3(g, view, {o.x + 2 * math::cos(b), .1, o.z + 2 * math::sin(b)},
          {o.x + .5 * math::cos(b + 1), o.y + o.r + 14, o.z + .5 * math::sin(b + 1)}, hex(0xe9a1ff),
          1.8);
  }
  // The eased opening passes .99 about 2.26 after birth; from then on the label shows the
  // count-down.
  const std::string s = opening < .99 ? "CENTAURI • MATERIALIZATION"
                                      : "CENTAURI / PREMIUM " + numberText(std::ceil(o.ttl)) + "s";
  worldLabel(g, {o.x, o.y + o.r + 1, o.z}, s, 12, hex(0xffd695));
}

// Points in the carrier's own frame with the nose at z = 4. CARRIER_EDGES refers to them by index,
// so reordering points means renumbering edges.
constexpr std::array<Vec3, 10> CARRIER{{{-3, 0, -2},
                                        {3, 0, -2},
                                        {3, 0, 1},
                                        {0, 0, 4},
                                        {-3, 0, 1},
                                        {-1.4, 1.3, -1.7},
                                        {1.4, 1.3, -1.7},
                                        {0, 1.3, 1.4},
                                        {-3.4, -.6, -2.5},
                                        {3.4, -.6, -2.5}}};
constexpr std::array<std::array<int, 2>, 16> CARRIER_EDGES{{{0, 1},
                                                            {1, 2},
                                                            {2, 3},
                                                            {3, 4},
                                                            {4, 0},
                                                            {5, 6},
                                                            {6, 7},
                                                            {7, 5},
                                                            {0, 5},
                                                            {1, 6},
                                                            {3, 7},
                                                            {0, 8},
                                                            {1, 9},
                                                            {8, 9},
                                                            {4, 8},
                                                            {2, 9}}};

// The nose is point 0 and the wing tips are 2 and 6. Points 10 and 11 are the tail points where
// drawShips starts the flames, so their indices are fixed there as well as in SHIP_EDGES.
constexpr std::array<Vec3, 12> SHIP{{{0, 0, 4},
                                     {-1.3, .55, 1},
                                     {-5, 0, -1.7},
                                     {-2.2, -.25, -2.5},
                                     {0, .8, -2.5},
                                     {2.2, -.25, -2.5},
                                     {5, 0, -1.7},
                                     {1.3, .55, 1},
                                     {0, -.8, 0},
                                     {0, 1.2, .1},
                                     {-1.6, 0, -3.3},
                                     {1.6, 0, -3.3}}};
// Order matters here too: drawShips gives edges 0 and 8, both starting at the nose, a colour of
// their own.
constexpr std::array<std::array<int, 2>, 21> SHIP_EDGES{
    {{0, 1}, {1, 2}, {2, 3}, {3, 4},  {4, 5},  {5, 6},  {6, 7},  {7, 0}, {0, 8}, {8, 3}, {8, 5},
     {1, 9}, {7, 9}, {9, 4}, {3, 10}, {4, 10}, {4, 11}, {5, 11}, {1, 7}, {2, 4}, {4, 6}}};

void drawPackage(Game& g, const SupplyPackage& s) {
  const View& view = frameView(g);
  const Vec3 c{s.x, s.y, s.z};
  const auto box = [&](double x, double y, double z) { return Vec3{c.x + x, c.y + y, c.z + z}; };
  const double hx = 1, hy = .8, hz = 1;
  std::array<Vec3, 8> v;
  // The three bits of i choose the side on x, y and z: i = 5 is +x, -y, +z. Each edge in E joins
  // two corners that differ in one bit.
  for (int i = 0; i < 8; ++i) v[i] = box(i & 1 ? hx : -hx, i & 2 ? hy : -hy, i & 4 ? hz : -hz);
  constexpr std::array<std::array<int, 2>, 12> E{{{0, 1},
                                                  {2, 3},
                                                  {4, 5},
                                                  {6, 7},
                                                  {0, 2},
                                                  {1, 3},
                                                  {4, 6},
                                                  {5, 7},
                                                  {0, 4},
                                                  {1, 5},
                                                  {2, 6},
                                                  {3, 7}}};
  for (const auto& e : E) line3(g, view, v[e[0]], v[e[1]], hex(0xdfff9a), 1.7);
  line3(g, view, box(-.65, 0, -hz), box(.65, 0, -hz), hex(0xe8ffb0), 2);
  line3(g, view, box(0, -.55, -hz), box(0, .55, -hz), hex(0xe8ffb0), 2);
  // The canopy and its cords are drawn while the crate is above height 1; at that height its
  // underside is .2 above flat ground.
  if (s.y <= 1) return;
  std::array<Vec3, 8> rim;
  for (int i = 0; i < 8; ++i) {
    const double a = TAU * i / 8;
    rim[i] = box(math::cos(a) * 2.1, 2.6, math::sin(a) * 2.1);
  }
  const Vec3 apex = box(0, 3.3, 0), hook = box(0, .8, 0);
  for (int i = 0; i < 8; ++i) {
    line3(g, view, rim[i], rim[(i + 1) % 8], hex(0x9bdf98), 1.2);
    line3(g, view, rim[i], apex, hex(0x9bdf98), 1.2);
    line3(g, view, rim[i], hook, hex(0x75a87a), 1);
  }
}

void bearingLine(Game& g, const std::string& name, double x, double z, double within, Color color,
                 double y, double size) {
  const Player& p = g.sector.p;
  // The wrapped difference is the turn the player has to make, positive to the right. Facing along
  // +z with the target 10 right and 10 ahead, b is .785, giving the right arrow and 14m. There is
  // no arrow for behind: such a target shows the side of the shorter turn.
  const double b = wrap(math::atan2(x - p.x, z - p.z) - p.a);
  const char* arrow = std::fabs(b) < within ? "↑" : b > 0 ? "→" : "←";
  centerHud(g,
            name + " " + arrow + " " + numberText(roundHalfUp(math::hypot(x - p.x, z - p.z))) + "m",
            y, size, color);
}
}  // namespace

void drawPortal(Game& g) {
  if (const std::optional<Portal>& o = g.sector.portal) {
    if (o->rare)
      rarePortal(g, *o);
    else
      ordinaryPortal(g, *o);
  }
}

void drawSupport(Game& g) {
  const View& view = frameView(g);
  if (const std::optional<SupportCraft>& c = g.sector.supportCraft) {
    std::array<Vec3, 10> v;
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = local(c->x, c->y, c->z, c->a, CARRIER[i]);
    for (const auto& e : CARRIER_EDGES) line3(g, view, v[e[0]], v[e[1]], hex(0xc1ffba), 1.45);
    // Flame length runs from 1 to 3, about three flickers per unit of clock time.
    const double flame = 2 + math::sin(20 * g.run.clock);
    for (const double side : {-2.0, 2.0})
      line3(g, view, local(c->x, c->y, c->z, c->a, {side, -.25, -3}),
            local(c->x, c->y, c->z, c->a, {side, -.25, -3 - flame}), hex(0x8cfff3), 1.5);
  }
  if (const std::optional<SupplyPackage>& s = g.sector.supply) {
    drawPackage(g, *s);
    worldLabel(g, {s->x, s->y + 1.6, s->z}, "SUPPLY PACKAGE", 10, hex(0xe1ff9d));
  }
}

void drawShips(Game& g) {
  const View& view = frameView(g);
  for (const Ship& o : g.sector.ships) {
    std::array<Vec3, 12> v;
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = local(o.x, o.y, o.z, o.a, SHIP[i]);
    for (std::size_t k = 0; k < SHIP_EDGES.size(); ++k) {
      const auto& e = SHIP_EDGES[k];
      line3(g, view, v[e[0]], v[e[1]], k == 0 || k == 8 ? hex(0xffe9b0) : hex(0xe8a4ff), 1.5);
    }
    const double flame = 2 + .7 * math::sin(20 * g.run.clock);
    for (const int i : {10, 11})
      line3(g, view, v[i], local(o.x, o.y, o.z, o.a, {SHIP[i].x, SHIP[i].y, SHIP[i].z - flame}),
            hex(0xa4d5ff), 2);
    const Vec3 c = camera(g, o.x, o.y, o.z);
    // Hull and flames are already drawn by now, so leaving the loop body here drops just the
    // caption. The top limit of 20 below leaves room for the 18 px by which the caption is raised.
    if (!(c.z > NEAR_PLANE)) continue;
    const ScreenPoint p = project(g, c);
    if (p.x < 0 || p.x > g.page.W || p.y < 20 || p.y > g.page.H) continue;
    text(g.frame.combat, "STARFIGHTER " + numberText(o.hp), p.x, p.y - 18, 10, TextAlign::Center,
         hex(0xf2adff));
  }
}

void drawLaserBeam(Game& g) {
  const std::optional<LaserBeam>& b = g.sector.laserBeam;
  if (!b || b->ttl <= 0) return;
  const Vec3 c = camera(g, b->x, b->y, b->z);
  // Without a projectable end point neither half of the beam can be drawn.
  if (!(c.z > NEAR_PLANE)) return;
  const ScreenPoint e = project(g, c);
  DrawList& d = g.frame.combat;
  // Emitters are fixed on the page and scale with its shorter side: at 1280 by 720 they sit at x =
  // 104.4 and 1175.6, y = 137.52.
  const double u = std::min(g.page.W, g.page.H);
  const double ex[2] = {.145 * u, g.page.W - .145 * u}, ey = .191 * u;
  // Opacity and shadow are changed below; save and restore keep them from reaching later drawing.
  d.save();
  // Full strength until the last .10 of the beam's life, then a linear fade: ttl .05 gives half
  // opacity.
  d.globalAlpha(clamp(b->ttl / .10, 0, 1));
  d.shadowColor(hex(0xdd88ff));
  d.shadowBlur(13);
  // Two passes: a wide coloured stroke with the blur on, then a thin pale core without it. Each
  // pass is finished before the state changes.
  for (const double x : ex) d.segment(x, ey, e.x, e.y, hex(0xc970ff), 5);
  d.finish();
  d.shadowBlur(0);
  for (const double x : ex) d.segment(x, ey, e.x, e.y, hex(0xfff3ff), 1.5);
  d.finish();
  d.fillStyle(hex(0xfff3ff));
  d.beginPath();
  d.arc(e.x, e.y, 5, 0, TAU);
  d.fill();
  d.restore();
}

void drawLaserPowerUp(Game& g) {
  const Player& p = g.sector.p;
  if (g.page.mode != Mode::Play || g.run.dead || !p.laserReady) return;
  DrawList& d = g.frame.combat;
  const double W = g.page.W, H = g.page.H;
  const double age = g.run.clock - p.laserInstalledAt;
  const double w = std::min(176.0, .34 * W), h = 46;
  const double top = g.sector.weapon == Weapon::Laser ? std::min(72.0, .16 * H) : 8;
  // At age 0 the shift is w + 12, which puts the left edge at W + 2, just off the page; the panel
  // reaches its place at age .75.
  const double slide = clamp(1 - age / .75, 0, 1) * (w + 12);
  const double x = W - 10 - w + slide;
  d.save();
  d.fillStyle(hexAlpha(0x160b26, 0xe8));
  d.fillRect(x, top, w, h);
  // For the first 3 after installation the title announces the module and the frame blinks;
  // afterwards the title shows the key.
  const bool fresh = age < 3;
  d.strokeStyle(fresh && math::sin(12 * age) > 0 ? hex(0xfff1ff) : hex(0xbc86ed));
  d.lineWidth(1.2);
  d.strokeRect(x, top, w, h);
  d.beginPath();
  const double bolt[6][2] = {{8, 22}, {17, 9}, {17, 18}, {26, 18}, {14, 32}, {14, 23}};
  d.moveTo(x + bolt[0][0], top + bolt[0][1]);
  for (int i = 1; i < 6; ++i) d.lineTo(x + bolt[i][0], top + bolt[i][1]);
  d.closePath();
  d.stroke();
  text(d, fresh ? "POWER-UP INSTALLED" : "LASER MODULE [X]", x + 34, top + 15, 10, TextAlign::Left,
       hex(0xedc3ff));
  text(d, "ENERGY " + numberText(roundHalfUp(100 - p.laserHeat)) + "%", x + 34, top + 28, 9,
       TextAlign::Left, hex(0xd9b2f3));
  const double bw = w - 44;
  d.strokeRect(x + 34, top + 34, bw, 5);
  d.fillStyle(hex(0xd9a1ff));
  // The fill shows what heat leaves over: at heat 30 and a 176 px panel, 130 * .7 = 91 px. The
  // clamp keeps it inside the frame.
  d.fillRect(x + 35, top + 35, (bw - 2) * clamp(1 - p.laserHeat / 100, 0, 1), 3);
  d.restore();
}

double portalBarRow(const Game& g) {
  const double low = .78 * g.page.H;
  const SlotRect& dock = g.page.actionsSlot;
  // A hidden console has no box: the bar then keeps its place low in the view.
  if (dock.w <= 0 || dock.h <= 0) return low;
  // Page y grows downwards, so the smaller value is the higher row. At H = 800 the low row is 624;
  // a dock at y = 600 lifts the bar to 576.
  return std::min(low, dock.y - 24);
}

namespace {
// What the portal's lines say: where it lies, how far, how long it stays open,
// in the colour of its kind (rare, running out, or plain).
struct PortalReadout {
  // Points at a string literal, so it stays valid after portalReadout returns.
  const char* arrow;
  std::string metres, seconds;
  Color color;
};

PortalReadout portalReadout(const Game& g, const Portal& o) {
  const Player& p = g.sector.p;
  const double b = wrap(math::atan2(o.x - p.x, o.z - p.z) - p.a);
  // Tests run in order: within .12 rad counts as ahead, beyond 2.8 rad as behind, the rest by
  // sign. Seconds are rounded up and held at 0 or more, and a rare portal keeps its colour even
  // when running out.
  return {std::fabs(b) < .12   ? "↑"
          : std::fabs(b) > 2.8 ? "↓"
          : b > 0              ? "→"
                               : "←",
          numberText(roundHalfUp(math::hypot(o.x - p.x, o.z - p.z))),
          numberText(std::ceil(std::max(0.0, o.ttl))),
          o.rare            ? hex(0xf1a3ff)
          : o.ttl <= URGENT ? hex(0xffcd83)
                            : hex(0x9cf8ff)};
}
}  // namespace

void drawPortalBar(Game& g) {
  const std::optional<Portal>& o = g.sector.portal;
  if (!o) return;
  const double W = g.page.W;
  const PortalReadout r = portalReadout(g, *o);
  const Color color = r.color;
  DrawList& dl = g.frame.combat;
  const double bw = std::min(186.0, .46 * W), bx = W / 2 - bw / 2, by = portalBarRow(g);
  dl.fillStyle(hexAlpha(0x031811, 0xed));
  dl.fillRect(bx, by, bw, 5);
  dl.strokeStyle(color);
  dl.lineWidth(1);
  dl.strokeRect(bx, by, bw, 5);
  dl.fillStyle(color);
  // The fill is the share of the portal's lifetime still left, so maxTTL must be above 0. With a
  // 186 px bar and 15 of 60 left it is 184 * .25 = 46 px.
  dl.fillRect(bx + 1, by + 1, (bw - 2) * clamp(o->ttl / o->maxTTL, 0, 1), 3);
  // The bar and its caption come before the other cockpit lines, which keep
  // clear of both.
  g.frame.hudText.push_back({bx - .5, by - .5, bx + bw + .5, by + 5.5});
  hudText(g,
          std::string(r.arrow) + (o->rare ? " CENTAURI  " : " PORTAL  ") + r.metres + "m / " +
              r.seconds + "s",
          W / 2, by - 4, std::min(11.0, W / 32), TextAlign::Center, color);
}

void drawSpecialHud(Game& g) {
  const Sector& k = g.sector;
  const double W = g.page.W, H = g.page.H;
  // Wide pages put the first line at .31 of the height but no higher than 100: 223.2 at H = 720,
  // 100 at H = 300.
  const double y = g.page.W < 600 ? mobileHudY(g, 3)
                                  : std::max(100.0, std::min(.31 * H, std::max(68.0, H - 185)));
  const double size = std::min(12.0, W / 39);
  // The package or carrier line takes the first row unless a portal line has used it, in which
  // case it moves 15 px down.
  double next = y;
  if (const std::optional<Portal>& o = k.portal) {
    const PortalReadout r = portalReadout(g, *o);
    centerHud(g,
              std::string(o->rare ? "CENTAURI PREMIUM " : "PORTAL ") + r.arrow + " " + r.metres +
                  "m • " + r.seconds + "s",
              y, size + 1, r.color);
    next = y + 15;
  }
  // One line serves both: once a package exists it replaces the carrier's bearing, even if the
  // carrier is still present.
  if (const std::optional<SupplyPackage>& s = k.supply)
    bearingLine(g, "PACKAGE", s->x, s->z, .09, hex(0xe5ff9b), next, size);
  else if (const std::optional<SupportCraft>& c = k.supportCraft)
    bearingLine(g, "TRANSPORTER", c->x, c->z, .09, hex(0xe5ff9b), next, size);
  if (g.run.clock < k.specialLine.until)
    fittedText(g.frame.combat, k.specialLine.text, W / 2, .60 * H, std::min(14.0, W / 43),
               hex(0xd6ffb5), .86 * W, TextAlign::Center);
  // The glow's value doubles as the frame's opacity, capped at .8. A 4 px stroke centred 3 px in
  // covers 1 to 5 px from the edge, so none of it is cut off.
  if (k.repairGlow > 0) {
    DrawList& d = g.frame.combat;
    d.strokeStyle(rgba(130, 255, 170, std::min(.8, k.repairGlow)));
    d.lineWidth(4);
    d.strokeRect(3, 3, W - 6, H - 6);
  }
}

}  // namespace game
