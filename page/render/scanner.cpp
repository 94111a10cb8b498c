/*
 * Finds what the player is looking at and shows it in a console pane. scanObject prefers the
 * object under lock, wherever it is; failing that it offers the sector's objects to one filter,
 * inView, and keeps the nearest that passes. drawScanner turns the result, or its absence, into
 * lines of text, then has echoGraph and bars draw below them from the same reading. The search
 * runs afresh on each draw and keeps nothing between frames, so the pane follows the lock and the
 * view at once.
 */
#include "render/scanner.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "base/math.h"
#include "base/numeric.h"
#include "combat/collision.h"
#include "combat/ground_targets.h"
#include "combat/vehicle_classes.h"
#include "game/game.h"
#include "render/text.h"
#include "world/cover.h"
#include "world/view.h"

namespace game {

namespace {
constexpr double SCAN_REACH = 240;  // m
constexpr const char* MISSILE_NAME = "GUIDED MISSILE";
constexpr const char* SHIP_NAME = "CENTAURI STARFIGHTER";
// The rows stack to fit the fixed height: the graph spans 58 to 79, the bars start at 82 and their
// outlines end at 98, leaving 5 px below.
constexpr double PANE_HEIGHT = 103, MARGIN = 6;
constexpr double GRAPH_TOP = 58, GRAPH_HEIGHT = 21;

const char* propName(PropType t) {
  switch (t) {
    case PropType::Target:
      return "TARGET BEACON";
    case PropType::Turret:
      return "TURRET";
    case PropType::Cover:
      return "PHASE COVER";
    case PropType::Cube:
      return "BLOCK";
    case PropType::Rock:
      return "ROCK";
    case PropType::ImpactRim:
      break;
  }
  return "OBJECT";
}

// An object seen at `at` (its sight point) ahead within reach, near the line
// of view and in clear sight of the player: its distance, else nothing.
std::optional<double> inView(Game& g, const Vec3& at, double r) {
  const Vec3 c = camera(g, at.x, at.y, at.z);
  // Written as a negation so that a NaN depth is refused as well.
  if (!(c.z > 0)) return std::nullopt;
  const Player& p = g.sector.p;
  const double d = math::hypot(at.x - p.x, at.z - p.z);
  if (d > SCAN_REACH) return std::nullopt;
  // The sideways offset may reach the object's radius or .018 of the distance, whichever is wider:
  // 3.6 m at 200 m, halved at zoom 2. Height plays no part in this test.
  if (std::fabs(c.x) > std::max(r, .018 * d / opticalZoom(g))) return std::nullopt;
  if (!clearSight(g, sightPoint(p), at)) return std::nullopt;
  return d;
}

void echoGraph(Game& g, double left, double top, double width, bool found, bool ready) {
  DrawList& d = g.frame.combat;
  d.save();
  d.beginPath();
  d.rect(left, top, width, GRAPH_HEIGHT);
  d.clip();
  d.fillStyle(hex(0x03180e));
  d.fillRect(left, top, width, GRAPH_HEIGHT);
  d.strokeStyle(hex(0x20492e));
  d.lineWidth(.65);
  d.beginPath();
  for (double x = left; x <= left + width; x += 12) {
    d.moveTo(x, top);
    d.lineTo(x, top + GRAPH_HEIGHT);
  }
  for (double y = top; y <= top + GRAPH_HEIGHT; y += 7) {
    d.moveTo(left, y);
    d.lineTo(left + width, y);
  }
  d.stroke();
  // With a contact amp is 2.52 px, without one .79. The two sines add up to at most 1.3 * amp,
  // about 3.3 px, so traces centred 5.7 and 15.3 px down neither meet nor leave the 21 px box.
  const double amp = .15 * GRAPH_HEIGHT * (found ? .8 : .25);
  const double t = g.run.clock;
  for (int wave = 0; wave < 2; ++wave) {
    d.strokeStyle(wave == 1 ? hex(0x418b57) : ready ? hex(0xff6d66) : hex(0x8fffa1));
    d.lineWidth(1);
    d.beginPath();
    for (double px = 0; px <= width; px += 2) {
      const double phase = wave == 0 ? px * .10 - 6 * t : px * .13 - 3 * t;
      const double y = top + GRAPH_HEIGHT * (wave == 0 ? .27 : .73) + amp * math::sin(phase) +
                       .3 * amp * math::sin(2.7 * phase);
      if (px == 0) {
        d.moveTo(left + px, y);
      } else {
        d.lineTo(left + px, y);
      }
    }
    d.stroke();
  }
  // Ends the clip before the border, whose outer half would otherwise be cut off.
  d.restore();
  d.strokeStyle(hex(0x285e39));
  d.lineWidth(1);
  d.strokeRect(left, top, width, GRAPH_HEIGHT);
}

// The values go in the order of the labels, as fractions that are clamped to 0..1. For a width of
// 168 each column is 56, the outline 51 and a value of .5 fills 24.5 px, inset by 1.
void bars(Game& g, double left, double top, double width, const double (&values)[3]) {
  DrawList& d = g.frame.combat;
  const char* labels[] = {"SIG", "LCK", "SYS"};
  const Color fills[] = {hex(0x7ee98f), hex(0x83dfff), hex(0xd5d978)};
  const double cw = width / 3;
  for (int i = 0; i < 3; ++i) {
    const double x = left + i * cw;
    text(d, labels[i], x, top + 8, 8, TextAlign::Left, hex(0x75ca84));
    d.strokeStyle(hex(0x285e39));
    d.lineWidth(1);
    // Never a negative width, however narrow the slot.
    d.strokeRect(x, top + 11, std::max(0.0, cw - 5), 5);
    d.fillStyle(fills[i]);
    d.fillRect(x + 1, top + 12, std::max(0.0, (cw - 7) * clamp(values[i], 0, 1)), 3);
  }
}
}  // namespace

namespace {
struct Body {
  double y, r;
};
// One of the sky's hazards as the scanner names it, with its height and radius.
std::optional<std::pair<Scanned, Body>> hazardScan(const Game& g, TargetRef ref) {
  const Sector& k = g.sector;
  switch (ref.kind) {
    case TargetRef::Kind::Ufo:
      if (k.ufo)
        return {{{ref, "UFO", k.ufo->x, k.ufo->z, std::nullopt, false}, {k.ufo->y, k.ufo->r}}};
      break;
    case TargetRef::Kind::Lander:
      if (k.lander)
        return {{{ref, "UFO LANDER", k.lander->x, k.lander->z, std::nullopt, false},
                 {k.lander->y, k.lander->r}}};
      break;
    case TargetRef::Kind::Meteor:
      if (k.meteor)
        return {{{ref, "METEOR", k.meteor->x, k.meteor->z, std::nullopt, false},
                 {k.meteor->y, k.meteor->r}}};
      break;
    case TargetRef::Kind::Raider:
      if (k.raider)
        return {{{ref, "CYCLOBOT", k.raider->x, k.raider->z, k.raider->hp, false},
                 {k.raider->y, k.raider->r}}};
      break;
    default:
      break;
  }
  return std::nullopt;
}
}  // namespace

std::optional<Scanned> scanObject(Game& g) {
  // The lock is taken without a test of range or sight. When its object is gone the lookup fails
  // and control runs on into the search, so a stale lock does not blank the pane.
  const TargetRef lockOn = g.sector.lock.target;
  if (lockOn.kind == TargetRef::Kind::Foe)
    if (const Foe* f = findFoe(g, lockOn.id))
      return Scanned{lockOn, classFor(f->cls).name, f->x, f->z, f->hp, false};
  if (lockOn.kind == TargetRef::Kind::Prop)
    if (const Prop* o = findProp(g, lockOn.id))
      return Scanned{lockOn, propName(o->type), o->x, o->z, o->hp, false};
  if (lockOn.kind == TargetRef::Kind::Ship)
    for (const Ship& s : g.sector.ships)
      if (s.id == lockOn.id) return Scanned{lockOn, SHIP_NAME, s.x, s.z, s.hp, false};
  if (lockOn.kind == TargetRef::Kind::Missile)
    if (const Missile* m = findMissile(g, lockOn.id))
      return Scanned{lockOn, MISSILE_NAME, m->x, m->z, std::nullopt, false};
  if (const auto hazard = hazardScan(g, lockOn)) return hazard->first;
  std::optional<Scanned> best;
  double bestD = 0;
  const auto consider = [&](Scanned s, const Vec3& at, double r) {
    const auto d = inView(g, at, r);
    // Strictly nearer wins, so at equal distance the first one offered stays: foes, then ships,
    // props, missiles and hazards.
    if (d && (!best || *d < bestD)) {
      best = std::move(s);
      bestD = *d;
    }
  };
  for (const Foe& f : g.sector.foes)
    consider({foeTarget(f.id), classFor(f.cls).name, f.x, f.z, f.hp, false}, sightPoint(g, f), f.r);
  for (const Ship& s : g.sector.ships)
    consider({shipTarget(s.id), SHIP_NAME, s.x, s.z, s.hp, false}, {s.x, s.y, s.z}, s.r);
  for (const Prop& o : g.sector.props) {
    if (o.type == PropType::ImpactRim) continue;
    const bool off = o.type == PropType::Cover && coverState(g, o) == CoverState::Open;
    const bool armoured = o.type == PropType::Target || o.type == PropType::Turret;
    // Only beacons and turrets pass their hp here; other props show no armour. A prop without a
    // radius is tested with 1.
    consider({propTarget(o.id), propName(o.type), o.x, o.z,
              armoured ? std::optional<double>(o.hp) : std::nullopt, off},
             sightPoint(g, o), o.r > 0 ? o.r : 1);
  }
  for (const Missile& m : g.sector.missiles)
    consider({missileTarget(m.id), MISSILE_NAME, m.x, m.z, std::nullopt, false}, {m.x, m.y, m.z},
             m.r);
  // The hazards go through hazardScan again, one kind at a time, for name, height and radius
  // together; absent ones yield nothing.
  for (const TargetRef::Kind kind : {TargetRef::Kind::Ufo, TargetRef::Kind::Lander,
                                     TargetRef::Kind::Meteor, TargetRef::Kind::Raider})
    if (const auto hazard = hazardScan(g, hazardTarget(kind)))
      consider(hazard->first, {hazard->first.x, hazard->second.y, hazard->first.z},
               hazard->second.r);
  return best;
}

void drawScanner(Game& g) {
  const SlotRect& slot = g.page.scannerSlot;
  if (slot.w < 20 || slot.h < 20) return;
  DrawList& d = g.frame.combat;
  const double fs = slot.w < 140 ? 8 : 10;
  const double ww = slot.w - 2 * MARGIN;
  const double x0 = slot.x + MARGIN, y0 = slot.y;
  const std::optional<Scanned> o = scanObject(g);
  const Player& p = g.sector.p;
  const double dist = o ? math::hypot(o->x - p.x, o->z - p.z) : 0;
  d.save();
  d.fillStyle(hexAlpha(0x001309, 0xf5));
  d.fillRect(slot.x, slot.y, slot.w, PANE_HEIGHT);
  d.strokeStyle(hex(0x428953));
  d.lineWidth(1);
  d.strokeRect(slot.x, slot.y, slot.w, PANE_HEIGHT);
  text(d, "TARGET SCANNER", x0, y0 + 12, fs, TextAlign::Left, hex(0x7fdc91));
  d.segment(x0, y0 + 17, x0 + ww, y0 + 17, hex(0x285e39), 1);
  if (o) {
    fittedText(d, o->name, x0, y0 + 29, fs, hex(0xd2ffce), ww);
    std::string range = numberText(roundHalfUp(dist)) + " m";
    // Tests whether there is an hp at all, so an object at 0 still shows ARMOR 0.
    if (o->hp) range += " • ARMOR " + numberText(*o->hp);
    fittedText(d, range, x0, y0 + 41, fs, hex(0x8bd29b), ww);
  } else {
    text(d, "NO CONTACT", x0, y0 + 29, fs, TextAlign::Left, hex(0x6d9d77));
    text(d, "WAITING FOR ECHO", x0, y0 + 41, fs, TextAlign::Left, hex(0x8bd29b));
  }
  const Lock& lock = g.sector.lock;
  // A stale lock may leave another object on show, so the scanned reference is compared before
  // progress is credited to it.
  const bool locked = o && lock.target == o->ref;
  const bool ready = locked && lock.progress >= 1;
  // Offline cover comes first and hides any lock text; further down, a progress of .474 reads LOCK
  // 47%.
  if (o && o->coverOff) {
    text(d, "COVER OFFLINE", x0, y0 + 53, fs, TextAlign::Left, hex(0x579766));
  } else if (ready) {
    text(d, "LOCKED", x0, y0 + 53, fs, TextAlign::Left, hex(0xff6868));
  } else if (locked) {
    text(d, "LOCK " + numberText(roundHalfUp(lock.progress * 100)) + "%", x0, y0 + 53, fs,
         TextAlign::Left, hex(0x85df9c));
  } else {
    text(d, o ? "IDENTIFIED" : "SCANNING", x0, y0 + 53, fs, TextAlign::Left, hex(0x85df9c));
  }
  echoGraph(g, x0, y0 + GRAPH_TOP, ww, o.has_value(), ready);
  // SIG is full within 60 m and falls with distance: 120 m gives .5 and 240 m .25. The floor of
  // 1.0 keeps a distance of zero from dividing. LCK stays empty unless the object shown is the
  // locked one.
  const double values[3] = {o ? clamp(60 / std::max(1.0, dist), 0, 1) : 0,
                            locked ? lock.progress : 0, clamp(p.hp / 100, 0, 1)};
  bars(g, x0, y0 + GRAPH_TOP + GRAPH_HEIGHT + 3, ww, values);
  d.restore();
}

}  // namespace game
