/*
 * Paints a round map of the ground about the player, heading up, into the slot the page reserves
 * for it. drawRadar takes centre and radius from radarLayout, lays down disc and sweep, then hands
 * the sector's foes, props, missiles, hazards and ships to small painters of their own. These turn
 * world positions into pixels in one of three ways: place drops a contact near or past the rim,
 * while pinned and pulledIn bring it in to the rim. All painters share one draw list and several
 * inherit its line width, so a changed width carries over to whatever is drawn next.
 */
#include "render/radar.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "base/math.h"
#include "base/numeric.h"
#include "combat/vehicle_classes.h"
#include "game/game.h"
#include "render/text.h"
#include "weapons/lock.h"
#include "world/cover.h"
#include "world/view.h"

namespace game {

namespace {
constexpr double RADAR_METRES = 170;  // ground from the centre to the rim
constexpr double MAX_RADIUS = 126;    // px
constexpr double LABEL_ROOM = 12;     // px under the disc for its label
constexpr double SMALLEST = 8;        // px: below this radius there is no radar to draw
constexpr Color RADAR_INK = hex(0x38874c);
constexpr Color LOCKED_INK = hex(0x83dfff);
constexpr Color AIMING_INK = hex(0xff7850);

struct Contact {
  double x, y;
};

// A ground offset or direction (dx, dz) turned into the player's frame.
struct Turned {
  double right, ahead;
};
// Rotates by the player's heading p.a, which is measured from +z towards +x. At p.a = 0 an offset
// of (0, 10) gives ahead 10; at a quarter turn (10, 0) does. Lengths are unchanged, so it serves
// directions as well as offsets.
Turned turned(const Player& p, double dx, double dz) {
  const double c = math::cos(p.a), s = math::sin(p.a);
  return {dx * c - dz * s, dx * s + dz * c};
}

// The offset of (x, z) from the player in radar pixels, heading up.
Turned scaled(const Game& g, const RadarLayout& r, double x, double z) {
  const Player& p = g.sector.p;
  const Turned t = turned(p, x - p.x, z - p.z);
  // 85 m dead ahead on a disc of radius 126 comes out as 126 * 85 / 170 = 63 px ahead.
  return {t.right * r.radius / RADAR_METRES, t.ahead * r.radius / RADAR_METRES};
}

// Where a ground offset shows on the radar, heading up; nothing beyond the rim.
std::optional<Contact> place(const Game& g, const RadarLayout& r, double x, double z) {
  const Turned t = scaled(g, r, x, z);
  // The 5 px margin keeps a marker's centre off the rim: at radius 126 contacts vanish from 121
  // px, about 163 m, and not at the full 170 m.
  if (math::hypot(t.right, t.ahead) >= r.radius - 5) return std::nullopt;
  return Contact{r.cx + t.right, r.cy - t.ahead};
}

void lockLine(DrawList& d, const RadarLayout& r, const Contact& at) {
  d.segment(r.cx, r.cy, at.x, at.y, LOCKED_INK, 1.4);
}

// Strokes a closed outline whose points are offsets from the contact, y downwards, in the ink and
// line width the caller has set beforehand. The first point must open the path with moveTo; the
// rest join on to it.
void polygon(DrawList& d, const Contact& at, std::initializer_list<ScreenPoint> points) {
  d.beginPath();
  bool first = true;
  for (const ScreenPoint& q : points) {
    if (first) {
      d.moveTo(at.x + q.x, at.y + q.y);
    } else {
      d.lineTo(at.x + q.x, at.y + q.y);
    }
    first = false;
  }
  d.closePath();
  d.stroke();
}

void square(DrawList& d, const Contact& at, double side) {
  d.strokeRect(at.x - side / 2, at.y - side / 2, side, side);
}

bool locked(const Game& g, TargetRef o) {
  // The test for None keeps an empty lock from matching a reference that is itself empty.
  return g.sector.lock.target.kind != TargetRef::Kind::None && g.sector.lock.target == o;
}

void drawVehicle(Game& g, const RadarLayout& r, const Foe& f) {
  const auto at = place(g, r, f.x, f.z);
  if (!at) return;
  DrawList& d = g.frame.combat;
  const bool lock = locked(g, foeTarget(f.id)), aiming = f.aim > AIMING_ABOVE;
  // The order of the inks differs between the two branches: for a hover craft the lock colour
  // hides the aiming colour, so the two expressions cannot be merged.
  if (classFor(f.cls).shape == VehicleShape::Hover) {
    d.strokeStyle(lock ? LOCKED_INK : aiming ? AIMING_INK : hex(0xa8ffe1));
    d.beginPath();
    d.ellipse(at->x, at->y, 5, 3, 0, 0, TAU);
    d.stroke();
  } else {
    // A tank aiming at the player shows it even when locked.
    d.strokeStyle(aiming ? AIMING_INK : lock ? LOCKED_INK : hex(0xc3ffb0));
    polygon(d, *at, {{0, -5}, {4.6, 4}, {-4.6, 4}});
    if (aiming) square(d, *at, 13);
  }
  if (lock) lockLine(g.frame.combat, r, *at);
}

void drawProp(Game& g, const RadarLayout& r, const Prop& o) {
  if (o.type != PropType::Target && o.type != PropType::Turret && o.type != PropType::Cover) return;
  const auto at = place(g, r, o.x, o.z);
  if (!at) return;
  DrawList& d = g.frame.combat;
  const bool lock = locked(g, propTarget(o.id));
  switch (o.type) {
    case PropType::Cover: {
      // Cover shows its state by ink and returns before the lock line, so a lock on it leaves no
      // mark here.
      const CoverState state = coverState(g, o);
      d.strokeStyle(state == CoverState::Open      ? hex(0x245e36)
                    : state == CoverState::Warning ? hex(0xe1e37c)
                                                   : hex(0x62d98a));
      square(d, *at, 4.8);
      return;
    }
    case PropType::Turret:
      d.strokeStyle(lock ? LOCKED_INK : o.aim > AIMING_ABOVE ? AIMING_INK : hex(0xa0ff88));
      square(d, *at, 8);
      d.beginPath();
      d.moveTo(at->x - 4, at->y + 4);
      d.lineTo(at->x, at->y - 4);
      d.lineTo(at->x + 4, at->y + 4);
      d.stroke();
      break;
    default:
      d.strokeStyle(o.armed ? hex(0xff4b55) : lock ? LOCKED_INK : hex(0x65ad58));
      polygon(d, *at, {{0, -4.2}, {4.2, 0}, {0, 4.2}, {-4.2, 0}});
      break;
  }
  if (lock) lockLine(g.frame.combat, r, *at);
}

// A square with a line along its flight, turned into the player's frame.
void drawMissile(Game& g, const RadarLayout& r, const Missile& m) {
  const auto at = place(g, r, m.x, m.z);
  if (!at) return;
  DrawList& d = g.frame.combat;
  const bool lock = locked(g, missileTarget(m.id));
  // Turned but not scaled to metres: a level unit direction gives a line of 5 px however far away
  // the missile is.
  const Turned flight = turned(g.sector.p, m.dx, m.dz);
  d.strokeStyle(lock ? LOCKED_INK : hex(0xff9363));
  square(d, *at, 6);
  d.beginPath();
  d.moveTo(at->x, at->y);
  d.lineTo(at->x + 5 * flight.right, at->y - 5 * flight.ahead);
  d.stroke();
  if (lock) lockLine(d, r, *at);
}

// The UFO and the lander: a circle with a cross.
void drawCraft(Game& g, const RadarLayout& r, double x, double z, double radius, TargetRef ref) {
  const auto at = place(g, r, x, z);
  if (!at) return;
  DrawList& d = g.frame.combat;
  const bool lock = locked(g, ref);
  d.strokeStyle(lock ? LOCKED_INK : hex(0xb8ffe0));
  d.beginPath();
  d.arc(at->x, at->y, radius, 0, TAU);
  // moveTo lifts the pen, so circle and cross share one stroke without a line joining them.
  d.moveTo(at->x - 4, at->y);
  d.lineTo(at->x + 4, at->y);
  d.moveTo(at->x, at->y - 4);
  d.lineTo(at->x, at->y + 4);
  d.stroke();
  if (lock) lockLine(d, r, *at);
}

void drawRaider(Game& g, const RadarLayout& r, const Raider& o) {
  const auto at = place(g, r, o.x, o.z);
  if (!at) return;
  DrawList& d = g.frame.combat;
  const bool lock = locked(g, hazardTarget(TargetRef::Kind::Raider));
  d.strokeStyle(lock ? LOCKED_INK : hex(0xffc98d));
  polygon(d, *at, {{0, -4}, {3.5, 4}, {-3.5, 4}});
  if (lock) lockLine(d, r, *at);
}

// The meteor and the UFO also show at any distance: their camera-space
// position, pulled in to the rim.
ScreenPoint pulledIn(Game& g, const RadarLayout& r, double x, double y, double z) {
  const Vec3 c = camera(g, x, y, z);
  const double px = c.x * r.radius / RADAR_METRES, py = -c.z * r.radius / RADAR_METRES;
  // Shrinks only positions past the margin. At radius 126, 340 m ahead gives 252 px, k = 118 / 252
  // = .47 and a marker 118 px from the centre; nearer ones keep k = 1. The floor of 1.0 avoids
  // dividing by zero right at the centre.
  const double k = std::min(1.0, (r.radius - 8) / std::max(1.0, math::hypot(px, py)));
  return {r.cx + px * k, r.cy + py * k};
}

void drawMeteorMarker(Game& g, const RadarLayout& r, const Meteor& m) {
  const ScreenPoint at = pulledIn(g, r, m.x, m.y, m.z);
  DrawList& d = g.frame.combat;
  d.lineWidth(1.6);
  d.strokeStyle(locked(g, hazardTarget(TargetRef::Kind::Meteor)) ? LOCKED_INK : hex(0xe7ff99));
  d.beginPath();
  for (int i = 0; i < 10; ++i) {
    // Ten points 36 degrees apart, alternating between radius 6.2 and 2.7, make a five-pointed
    // star with its first point straight up.
    const double a = i * TAU / 10, k = i % 2 ? 2.7 : 6.2;
    const double x = at.x + math::sin(a) * k, y = at.y - math::cos(a) * k;
    if (i == 0) {
      d.moveTo(x, y);
    } else {
      d.lineTo(x, y);
    }
  }
  d.closePath();
  d.stroke();
}

// Comes on top of the circle drawCraft gives the same UFO when it is in range; beyond that this
// saucer is its one marker.
void drawUfoMarker(Game& g, const RadarLayout& r, const Ufo& o) {
  const ScreenPoint at = pulledIn(g, r, o.x, o.y, o.z);
  DrawList& d = g.frame.combat;
  d.strokeStyle(locked(g, hazardTarget(TargetRef::Kind::Ufo)) ? LOCKED_INK : hex(0xc3ffdc));
  d.beginPath();
  d.ellipse(at.x, at.y, 7, 3, 0, 0, TAU);
  d.moveTo(at.x - 3, at.y - 2);
  d.quadTo(at.x, at.y - 8, at.x + 3, at.y - 2);
  d.stroke();
}

void drawDisc(Game& g, const RadarLayout& r) {
  DrawList& d = g.frame.combat;
  const double R = r.radius;
  d.lineWidth(1.15);
  d.fillStyle(hex(0x04150b));
  d.strokeStyle(RADAR_INK);
  d.beginPath();
  d.arc(r.cx, r.cy, R, 0, TAU);
  d.fill();
  d.stroke();
  d.beginPath();
  for (const double k : {.33, .66}) {
    // Moves to where the arc will start, at angle 0, so no stray line links one ring to the next.
    // The rings mark 33% and 66% of the range, about 56 m and 112 m.
    d.moveTo(r.cx + k * R, r.cy);
    d.arc(r.cx, r.cy, k * R, 0, TAU);
  }
  d.moveTo(r.cx - R, r.cy);
  d.lineTo(r.cx + R, r.cy);
  d.moveTo(r.cx, r.cy - R);
  d.lineTo(r.cx, r.cy + R);
  d.stroke();
}

// A point at angle a (clockwise from straight up) and radius k.
ScreenPoint polar(const RadarLayout& r, double a, double k) {
  return {r.cx + math::sin(a) * k, r.cy - math::cos(a) * k};
}

void drawSweep(Game& g, const RadarLayout& r) {
  DrawList& d = g.frame.combat;
  const double R = r.radius, t = g.run.clock;
  d.lineWidth(1.4);
  d.strokeStyle(rgba(125, 255, 160, .22));
  d.beginPath();
  for (int i = 0; i < 4; ++i) {
    const double a = .25 * t + i * TAU / 4;
    const ScreenPoint from = polar(r, a, .82 * R), to = polar(r, a + .08, .94 * R);
    d.moveTo(from.x, from.y);
    d.lineTo(to.x, to.y);
  }
  d.stroke();
  const double sweep = 2.25 * t;
  // Canvas angles run from +x; the radar's from straight up.
  d.fillStyle(rgba(97, 247, 124, .07));
  d.beginPath();
  d.moveTo(r.cx, r.cy);
  d.arc(r.cx, r.cy, R, sweep - .18 - PI / 2, sweep + .03 - PI / 2);
  d.closePath();
  d.fill();
  const ScreenPoint tip = polar(r, sweep, R);
  d.segment(r.cx, r.cy, tip.x, tip.y, hex(0x61f77c), 1.4);
}

void drawShip(Game& g, const RadarLayout& r, const Ship& o) {
  const auto at = place(g, r, o.x, o.z);
  if (!at) return;
  DrawList& d = g.frame.combat;
  const bool lock = locked(g, shipTarget(o.id));
  d.strokeStyle(lock ? LOCKED_INK : hex(0xf6aeff));
  polygon(d, *at, {{0, -6}, {6, 4}, {0, 1}, {-6, 4}});
  if (lock) lockLine(d, r, *at);
}

// Where a portal, carrier or package shows: pulled in to the rim when beyond it.
Contact pinned(const Game& g, const RadarLayout& r, double x, double z) {
  auto [right, ahead] = scaled(g, r, x, z);
  const double len = math::hypot(right, ahead), room = r.radius - 8;
  // Inside the margin the true spot is kept. Beyond it both parts shrink by the same factor, which
  // keeps the bearing: at radius 126, (0, 252) px becomes (0, 118). Testing len > 0 guards the
  // division should room ever be negative.
  if (len > room && len > 0) {
    right *= room / len;
    ahead *= room / len;
  }
  return {r.cx + right, r.cy - ahead};
}

void drawSpecialRadar(Game& g, const RadarLayout& r) {
  DrawList& d = g.frame.combat;
  const Sector& k = g.sector;
  d.lineWidth(1.5);
  if (k.portal) {
    const Contact at = pinned(g, r, k.portal->x, k.portal->z);
    d.strokeStyle(k.portal->rare ? hex(0xf0a3ff) : hex(0x9cf8ff));
    for (const double radius : {7.0, 3.0, 10.0}) {
      d.beginPath();
      d.arc(at.x, at.y, radius, 0, TAU);
      d.stroke();
    }
  }
  d.strokeStyle(hex(0xe5ff9b));
  if (k.supply) {
    const Contact at = pinned(g, r, k.supply->x, k.supply->z);
    square(d, at, 8);
    d.segment(at.x - 2.5, at.y, at.x + 2.5, at.y, hex(0xe5ff9b), 1.5);
    d.segment(at.x, at.y - 2.5, at.x, at.y + 2.5, hex(0xe5ff9b), 1.5);
  }
  if (k.supportCraft) {
    const Contact at = pinned(g, r, k.supportCraft->x, k.supportCraft->z);
    polygon(d, at, {{0, -5}, {5, 3}, {0, 1}, {-5, 3}});
  }
  d.lineWidth(1.4);
}

void drawOwnMarker(Game& g, const RadarLayout& r) {
  DrawList& d = g.frame.combat;
  d.lineWidth(1.25);
  d.strokeStyle(hex(0xc2ffce));
  polygon(d, {r.cx, r.cy}, {{0, -8}, {5.8, 6}, {0, 3.5}, {-5.8, 6}});
  d.fillStyle(hex(0xc2ffce));
  d.fillRect(r.cx - 1.5, r.cy - 1.5, 3, 3);
}
}  // namespace

// The radius is the smallest of the cap and what width and height allow, never below 0. A slot of
// 200 by 180 gives min(126, 96, 82) = 82 and a centre 84 px down, so the disc spans 2 to 166 and
// the label's row at 178 still fits.
RadarLayout radarLayout(const Game& g) {
  const SlotRect& s = g.page.radarSlot;
  RadarLayout r;
  r.radius = std::max(0.0, std::min({MAX_RADIUS, (s.w - 8) / 2, (s.h - 16) / 2}));
  r.cx = s.x + s.w / 2;
  r.cy = s.y + (s.h - LABEL_ROOM) / 2;
  return r;
}

void drawRadar(Game& g) {
  const RadarLayout r = radarLayout(g);
  // A slot too small for a disc would fold markers over the centre.
  if (r.radius < SMALLEST) return;
  DrawList& d = g.frame.combat;
  d.save();
  drawDisc(g, r);
  drawSweep(g, r);
  // The vehicle, prop, missile, craft, raider and ship painters set no width themselves and rely
  // on this one.
  d.lineWidth(1.4);
  for (const Foe& f : g.sector.foes) drawVehicle(g, r, f);
  for (const Prop& o : g.sector.props) drawProp(g, r, o);
  for (const Missile& m : g.sector.missiles) drawMissile(g, r, m);
  const Sector& k = g.sector;
  if (k.ufo) drawCraft(g, r, k.ufo->x, k.ufo->z, 4.5, hazardTarget(TargetRef::Kind::Ufo));
  if (k.lander)
    drawCraft(g, r, k.lander->x, k.lander->z, 5.5, hazardTarget(TargetRef::Kind::Lander));
  if (k.raider) drawRaider(g, r, *k.raider);
  for (const Ship& o : k.ships) drawShip(g, r, o);
  drawSpecialRadar(g, r);
  drawOwnMarker(g, r);
  if (k.meteor) drawMeteorMarker(g, r, *k.meteor);
  if (k.ufo) drawUfoMarker(g, r, *k.ufo);
  d.lineWidth(1.4);
  text(d, "RADAR " + numberText(RADAR_METRES) + " m", r.cx, r.cy + r.radius + 12, 9,
       TextAlign::Center, hex(0x91ffa1));
  d.restore();
}

}  // namespace game
