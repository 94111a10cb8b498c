/*
 * Draws the weapon lock on the combat view during play: marker, laser track, enemy-lock warning
 * and range readouts. The lock refers to its target by kind and id, so drawing first resolves that
 * reference into a snapshot of position, size and kind, which is then moved to camera space and
 * projected. A target that has gone resolves to nothing and its marker drops out, while the
 * warning and the rocket messages can still appear. All strokes go to the one combat list, so
 * later calls paint over earlier ones.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "base/math.h"
#include "base/numeric.h"
#include "combat/ground_targets.h"
#include "combat/vehicle_classes.h"
#include "game/game.h"
#include "render/hud.h"
#include "render/text.h"
#include "weapons/lock.h"
#include "weapons/rockets.h"
#include "weapons/sight.h"
#include "world/view.h"
#include "world/worlds.h"

namespace game {

namespace {
constexpr Color LOCKED_MARK = hex(0xc9ff99), ACQUIRING_MARK = hex(0x83dfff);

// What kind of object the lock is on, for its status line and readout.
enum class MarkedKind : uint8_t {
  Vehicle,
  // Any prop that is not a turret is shown as this kind.
  Beacon,
  Turret,
  Missile,
  Meteor,
  Ufo,
  Lander,
  Raider,
  Ship
};

// A snapshot for one drawing pass. It is filled by position in the order x, z, y, r, foe, kind, so
// swapping fields of the same type would silently mix up the numbers. foe is borrowed from the
// game and null for every kind but Vehicle.
struct Marked {
  double x, z, y;  // where the marker sits
  double r;
  const Foe* foe;  // the vehicle, for its name and armour
  MarkedKind kind;
};

// The lock target as the marker shows it; nothing once it has gone.
std::optional<Marked> lockTarget(const Game& g) {
  // When the kind matches but the object cannot be found, control falls through the remaining
  // tests, which all want another kind, to the empty result.
  const TargetRef o = g.sector.lock.target;
  if (o.kind == TargetRef::Kind::Foe)
    if (const Foe* f = findFoe(g, o.id))
      return Marked{f->x, f->z, 1.25 * classFor(f->cls).scale, f->r, f, MarkedKind::Vehicle};
  if (o.kind == TargetRef::Kind::Prop)
    if (const Prop* p = findProp(g, o.id))
      return Marked{
          // A prop at height 0 gets its marker at 1.25 instead of at its foot.
          p->x, p->z,    p->y != 0 ? p->y : 1.25,
          p->r, nullptr, p->type == PropType::Turret ? MarkedKind::Turret : MarkedKind::Beacon};
  if (o.kind == TargetRef::Kind::Missile)
    if (const Missile* m = findMissile(g, o.id))
      return Marked{m->x, m->z, m->y, m->r, nullptr, MarkedKind::Missile};
  const Sector& k = g.sector;
  // Meteor, UFO, lander and raider are held singly, so being present is enough; ships come in a
  // list and are matched by id.
  if (o.kind == TargetRef::Kind::Meteor && k.meteor)
    return Marked{k.meteor->x, k.meteor->z, k.meteor->y, k.meteor->r, nullptr, MarkedKind::Meteor};
  if (o.kind == TargetRef::Kind::Ufo && k.ufo)
    return Marked{k.ufo->x, k.ufo->z, k.ufo->y, k.ufo->r, nullptr, MarkedKind::Ufo};
  if (o.kind == TargetRef::Kind::Lander && k.lander)
    return Marked{k.lander->x, k.lander->z, k.lander->y, k.lander->r, nullptr, MarkedKind::Lander};
  if (o.kind == TargetRef::Kind::Ship)
    for (const Ship& s : k.ships)
      if (s.id == o.id) return Marked{s.x, s.z, s.y, s.r, nullptr, MarkedKind::Ship};
  if (o.kind == TargetRef::Kind::Raider && k.raider)
    return Marked{k.raider->x, k.raider->z, k.raider->y, k.raider->r, nullptr, MarkedKind::Raider};
  return std::nullopt;
}

// Decides who gets the laser's dashed track and the AUTO TRACK wording; a raider counts as a
// ground target here.
bool flying(MarkedKind k) {
  return k == MarkedKind::Missile || k == MarkedKind::Meteor || k == MarkedKind::Ufo ||
         k == MarkedKind::Lander || k == MarkedKind::Ship;
}

// The weapon is judged first: cannon and laser have wording that ignores the lock's progress, and
// only the rocket goes on to the percentage and the text for each kind.
std::string statusLine(const Game& g, const Marked& m) {
  const Lock& lock = g.sector.lock;
  switch (g.sector.weapon) {
    case Weapon::Cannon:
      return "CANNON • ON TARGET";
    case Weapon::Laser:
      return flying(m.kind) ? "LASER • AUTO TRACK" : "LASER • ON TARGET";
    case Weapon::Rocket:
      break;
  }
  // Rounding can show 100% early: progress .996 reads 100% but stays on ACQUIRING until it reaches
  // 1.
  if (lock.progress < 1)
    return "ACQUIRING LOCK " + numberText(roundHalfUp(lock.progress * 100)) + "%";
  switch (m.kind) {
    case MarkedKind::Turret:
      return "TURRET LOCKED";
    case MarkedKind::Missile:
      return "MISSILE LOCKED • ROCKET";
    case MarkedKind::Meteor:
      return "METEOR LOCKED";
    case MarkedKind::Ufo:
      return "UFO LOCKED • ROCKET";
    case MarkedKind::Lander:
      return "UFO LANDER • ROCKET";
    case MarkedKind::Raider:
      return "CYCLOBOT LOCKED";
    case MarkedKind::Ship:
      return "STARFIGHTER LOCKED";
    case MarkedKind::Vehicle:
    case MarkedKind::Beacon:
      break;
  }
  return "TARGET LOCKED";
}

// Strokes four chamfered corners as one path, in the ink and width the caller has set. For r = 50,
// k is 19 and b about 8: each corner starts 31 from the centre, runs out to 42, cuts across the
// corner and comes back to 31.
void brackets(DrawList& d, const LockMarker& m) {
  const double k = .38 * m.r, b = .42 * k;
  d.beginPath();
  for (const double i : {-1.0, 1.0}) {
    for (const double j : {-1.0, 1.0}) {
      d.moveTo(m.x + i * (m.r - k), m.y + j * m.r);
      d.lineTo(m.x + i * (m.r - b), m.y + j * m.r);
      d.lineTo(m.x + i * m.r, m.y + j * (m.r - b));
      d.lineTo(m.x + i * m.r, m.y + j * (m.r - k));
    }
  }
  d.stroke();
}

void drawThreat(Game& g, const ScreenPoint& sight) {
  const Threat& t = g.sector.threat;
  if (!t.active) return;
  DrawList& d = g.frame.combat;
  const double W = g.page.W, H = g.page.H;
  // The ink swaps whenever the sine changes sign, about every .17 of the run clock.
  const Color ink = math::sin(g.run.clock * 18) > 0 ? hex(0xff7850) : hex(0xffb35a);
  d.strokeStyle(ink);
  d.lineWidth(2);
  d.strokeRect(3, 3, W - 6, H - 6);
  hudText(g, "! ENEMY LOCK !", sight.x, .25 * H, std::min(16.0, W / 24), TextAlign::Center, ink);
  hudText(g, "SOURCES: " + std::to_string(t.list.size()), sight.x, .25 * H + 15, 10,
          TextAlign::Center, ink);
  const Player& p = g.sector.p;
  const double R = std::min(55.0, .13 * H);
  for (const TargetRef& o : t.list) {
    double x = 0, z = 0;
    if (!targetPosition(g, o, x, z)) continue;
    // Bearing relative to the player's heading: 0 is dead ahead and puts the arrow above the
    // sight, a positive quarter turn puts it to the right. The same angle rotates the arrow, so it
    // points outwards.
    const double a = wrap(math::atan2(x - p.x, z - p.z) - p.a);
    d.save();
    d.translate(sight.x + math::sin(a) * R, sight.y - math::cos(a) * R);
    d.rotate(a);
    d.beginPath();
    d.moveTo(-5, 5);
    d.lineTo(0, -6);
    d.lineTo(5, 5);
    d.stroke();
    d.restore();
  }
}

// The laser's auto track: a dashed line from the sight to the flying target.
void drawLaserTrack(Game& g, const ScreenPoint& sight) {
  const auto m = lockTarget(g);
  if (!m || !flying(m->kind)) return;
  const Vec3 c = camera(g, m->x, m->y, m->z);
  // Written as a negation so that a depth that is not a number is turned away too, before the
  // division by c.z below.
  if (!(c.z > NEAR_PLANE)) return;
  const ScreenPoint at = project(g, c);
  DrawList& d = g.frame.combat;
  const Color ink = g.sector.lock.progress >= 1 ? hex(0xffb6ff) : hex(0xbd80ff);
  d.save();
  d.strokeStyle(ink);
  d.lineWidth(1.2);
  d.lineDash({5, 4});
  d.beginPath();
  d.moveTo(sight.x, sight.y);
  d.lineTo(at.x, at.y);
  d.stroke();
  d.lineDash({});
  const double r = clamp(focal(g) * m->r / c.z + 9, 14, 55);
  d.beginPath();
  d.arc(at.x, at.y, r, 0, TAU);
  d.moveTo(at.x - 7, at.y);
  d.lineTo(at.x + 7, at.y);
  d.moveTo(at.x, at.y - 7);
  d.lineTo(at.x, at.y + 7);
  d.stroke();
  text(d, "AUTO TRACK • READY", at.x, at.y - 27, 10, TextAlign::Center, hex(0xffbbff));
  d.restore();
}

bool guidingRocket(const Game& g) {
  return std::any_of(g.sector.shots.begin(), g.sector.shots.end(), [](const Shot& s) {
    return s.rocket && s.owner && s.ttl > 0 && s.target.kind != TargetRef::Kind::None;
  });
}

void drawReadouts(Game& g, const ScreenPoint& sight) {
  const double W = g.page.W, H = g.page.H;
  if (g.sector.weapon == Weapon::Rocket) {
    // On a canvas narrower than 230 both bounds become W / 2, which keeps the lower one from
    // passing the upper: for W = 200 they are 100 and 100.
    const double x = clamp(sight.x, std::min(115.0, W / 2), std::max(W - 115, W / 2));
    const double y = clamp(sight.y + 74, 14, H - 55);
    // Guidance outranks a notice, which stays hidden while such a rocket flies.
    if (guidingRocket(g)) {
      hudText(g, "GUIDING • KEEP TARGET IN SIGHT", x, y, 11, TextAlign::Center, hex(0xb5ffc7));
    } else if (g.run.clock < g.sector.rockets.noticeUntil) {
      hudText(g, g.sector.rockets.notice, x, y, 11, TextAlign::Center, hex(0xffcf86));
    }
  }
  // Nothing to time against what flies.
  const auto m = lockTarget(g);
  if (!m || g.sector.weapon == Weapon::Laser || m->kind == MarkedKind::Missile ||
      m->kind == MarkedKind::Meteor || m->kind == MarkedKind::Ufo || m->kind == MarkedKind::Ship)
    return;
  const Player& p = g.sector.p;
  const double dist = math::hypot(m->x - p.x, m->z - p.z);
  const bool rocket = g.sector.weapon == Weapon::Rocket;
  const double reach = rocket ? ROCKET_RANGE : PLAYER_RANGE;
  if (dist > reach) {
    hudText(g, "OUT OF RANGE", W / 2, sight.y + 42, 11, TextAlign::Center, hex(0xffae79));
    return;
  }
  // The laser has already returned, so what is not a rocket is the cannon. The world's projectile
  // factor scales the speed: at .5 the flight time shown doubles.
  const double speed = (rocket ? ROCKET_SPEED : PLAYER_SPEED) * phys(g).projectile;
  hudText(g, "FLIGHT " + toFixed(dist / speed, 1) + " s", W / 2, sight.y + 42, 11,
          TextAlign::Center, hex(0xa9ffad));
}
}  // namespace

void drawLock(Game& g) {
  if (g.page.mode != Mode::Play || g.run.dead || g.run.paused) return;
  const ScreenPoint sight = sightPosition(g);
  DrawList& d = g.frame.combat;
  if (g.sector.p.laserReady && g.sector.weapon == Weapon::Laser) drawLaserTrack(g, sight);
  if (const auto m = lockTarget(g)) {
    const Vec3 c = camera(g, m->x, m->y, m->z);
    // At or behind the near plane the projection has no usable place for the marker, so its status
    // line is left out as well.
    if (c.z > NEAR_PLANE) {
      const ScreenPoint at = project(g, c);
      const double raw = clamp(m->r * focal(g) / c.z + 9, 15, 66);
      // Brackets, bar, distance and armour all hang from the smoothed marker, not from the raw
      // projection, so they move as one.
      const LockMarker mk = smoothMarker(g, g.sector.lock.target, at.x, at.y, raw, g.page.last);
      const bool locked = g.sector.lock.progress >= 1;
      const Color ink = locked ? LOCKED_MARK : ACQUIRING_MARK;
      d.strokeStyle(ink);
      d.lineWidth(1.6);
      brackets(d, mk);
      d.fillStyle(ink);
      // The bar grows from the left bracket: with r = 40 and progress .25 it is 20 of 80 pixels
      // wide.
      d.fillRect(mk.x - mk.r, mk.y + mk.r + 5, 2 * mk.r * g.sector.lock.progress, 3);
      const double W = g.page.W, H = g.page.H;
      hudText(g, statusLine(g, *m),
              clamp(sight.x, std::min(110.0, W / 2), std::max(W - 110, W / 2)),
              clamp(sight.y - 35, 14, H - 14), 12, TextAlign::Center, ink);
      const Player& p = g.sector.p;
      hudText(g, numberText(roundHalfUp(math::hypot(m->x - p.x, m->z - p.z))) + " m", mk.x,
              mk.y - mk.r - 6, 10, TextAlign::Center, ink);
      if (m->foe)
        hudText(g, std::string(classFor(m->foe->cls).name) + " • ARMOR " + numberText(m->foe->hp),
                mk.x, mk.y + mk.r + 19, 10, TextAlign::Center, ink);
    }
  }
  drawThreat(g, sight);
  drawReadouts(g, sight);
}

}  // namespace game
