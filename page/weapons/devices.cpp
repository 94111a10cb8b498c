/*
 * Runs two devices that each work once, guarded by a used flag in the sector's device state that
 * is set before any other work. The pulse goes in two phases: it gathers what lies within a radius
 * by distance alone, noting an end point for each bolt, and then destroys what it gathered. The
 * decoy copies the tank's pose, turns the missiles in flight to it and silences the threat
 * warning.
 */
#include "weapons/devices.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/math.h"
#include "combat/explosions.h"
#include "combat/field_devices.h"
#include "combat/ground_targets.h"
#include "combat/messages.h"
#include "combat/missiles.h"
#include "combat/sector_flow.h"
#include "combat/shells.h"
#include "game/audio_types.h"
#include "game/game.h"
#include "game/props.h"
#include "weapons/aim_candidates.h"
#include "world/terrain.h"

namespace game {

namespace {
constexpr double PULSE_HEIGHT = 1.8;   // m of the origin over the tank's base
constexpr double TARGET_HEIGHT = 1.6;  // a ground target is reached at this height
constexpr double BEACON_SPARK = 2.4;   // a beacon's bolt ends this high
constexpr double THING_HEIGHT = .4;    // other things are reached at this height
constexpr double FIGURE_SPARK = 1.8;   // a block's bolt ends this high
constexpr double PULSE_SHAKE = .85;

double distance(const Vec3& a, double x, double y, double z) {
  const double dx = x - a.x, dy = y - a.y, dz = z - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A height of exactly 0 stands for a thing without one of its own, so the fallback is used: a
// ground candidate with y 0 is measured at 1.6.
double heightOr(double y, double fallback) {
  return y != 0 ? y : fallback;
}

void finish(Game& g, TargetRef o, SkyVictim finishSky) {
  switch (o.kind) {
    case TargetRef::Kind::Foe:
      destroyFoe(g, o.id);
      break;
    case TargetRef::Kind::Prop:
      destroyProp(g, o.id);
      break;
    case TargetRef::Kind::Missile:
      removeMissile(g, o.id, true);
      break;
    case TargetRef::Kind::Meteor:
    case TargetRef::Kind::Ufo:
    case TargetRef::Kind::Lander:
    case TargetRef::Kind::Raider:
    case TargetRef::Kind::Ship:
      // Flying targets are finished only through the caller's callback; when it is null they are
      // left as they are.
      if (finishSky) finishSky(g, o);
      break;
    case TargetRef::Kind::Player:
    case TargetRef::Kind::Ghost:
    case TargetRef::Kind::None:
      break;
  }
}

void pulseSound(Game& g) {
  soundEffect(g, SoundKind::Laser);
  alertTone(g, 110, .65, 0, Wave::Sawtooth, 0, 1.5);
  alertTone(g, 880, .22, 0, Wave::Triangle, .1, 1.2);
  alertTone(g, 1460, .32, 0, Wave::Sine, .22, .9);
}
}  // namespace

bool firePlasma(Game& g, SkyVictim finishSky) {
  Devices& d = g.sector.devices;
  if (d.plasmaUsed) return false;
  // Spent even when the pulse then reaches nothing.
  d.plasmaUsed = true;
  const Player& p = g.sector.p;
  const Vec3 origin{p.x, PULSE_HEIGHT + p.lift, p.z};
  const auto near = [&origin](double x, double y, double z) {
    return distance(origin, x, heightOr(y, THING_HEIGHT), z) <= PLASMA_RADIUS;
  };
  std::vector<Vec3> ends;

  // Everything is found before anything goes: a removal must not hide or
  // reorder what the pulse reaches.
  std::vector<TargetRef> targets;
  for (const AimCandidate& c : aimCandidates(g)) {
    if (distance(origin, c.x, heightOr(c.y, TARGET_HEIGHT), c.z) > PLASMA_RADIUS) continue;
    targets.push_back(c.ref);
    const Prop* o = c.ref.kind == TargetRef::Kind::Prop ? findProp(g, c.ref.id) : nullptr;
    const bool beacon = o && o->type == PropType::Target;
    ends.push_back({c.x, heightOr(c.y, beacon ? BEACON_SPARK : TARGET_HEIGHT), c.z});
  }
  std::vector<uint32_t> figures;
  for (const Prop& o : g.sector.props)
    if ((o.type == PropType::Cube || o.type == PropType::Cover) && near(o.x, o.y, o.z)) {
      figures.push_back(o.id);
      ends.push_back({o.x, FIGURE_SPARK, o.z});
    }
  std::vector<Vec3> shells;
  for (Shot& s : g.sector.shots)
    if (!s.owner && s.ttl > 0 && near(s.x, s.y, s.z)) {
      // Zero life marks the shell as spent without erasing it from the list being walked; the
      // player's own shells are passed over.
      s.ttl = 0;
      shells.push_back({s.x, s.y, s.z});
      ends.push_back(shells.back());
    }
  std::vector<TimedCharge> charges;
  // The predicate copies each charge before it is erased, because its burst is set off later from
  // the copy.
  std::erase_if(d.charges, [&](const TimedCharge& c) {
    if (!near(c.x, THING_HEIGHT, c.z)) return false;
    charges.push_back(c);
    ends.push_back({c.x, THING_HEIGHT, c.z});
    return true;
  });

  // Ids, references and copied positions were gathered rather than pointers, so they stay usable
  // while these calls change the lists.
  for (const uint32_t id : figures) destroyFigure(g, id);
  for (const Vec3& at : shells) missileBurst(g, at);
  for (const TimedCharge& c : charges) missileBurst(g, {c.x, THING_HEIGHT, c.z});
  for (const TargetRef o : targets) finish(g, o, finishSky);

  g.sector.lock = Lock{};
  // One end was added for each thing reached, so 2 targets, 1 block and 1 shell give 4 in the
  // message below; the list is copied, not moved, to keep that count.
  g.sector.devices.plasma = PlasmaEffect{origin, ends, g.run.clock};
  g.run.impactShake = std::max(g.run.impactShake, PULSE_SHAKE);
  pulseSound(g);
  notifyDefense(g, "PLASMA PULSE • " + std::to_string(ends.size()) + " OBJECTS NEUTRALIZED");
  return true;
}

bool deployGhost(Game& g) {
  Devices& d = g.sector.devices;
  if (d.ghostUsed) return false;
  d.ghostUsed = true;
  const Player& p = g.sector.p;
  Ghost ghost;
  ghost.id = g.page.nextId++;
  ghost.x = p.x;
  ghost.z = p.z;
  ghost.a = p.a;
  ghost.lift = groundHeight(g, p.x, p.z);
  ghost.laserReady = p.laserReady;
  // An absolute time on the run clock, not a remaining duration.
  ghost.end = g.run.clock + GHOST_SECONDS;
  d.ghost = ghost;
  const DecoyPoint decoy{ghost.id, ghost.x, ghost.z, ghost.lift};
  // Only missiles already in the list are turned here.
  for (Missile& m : g.sector.missiles) m.decoy = decoy;
  // Nothing aims at the tank any more: the warning stops at once.
  g.sector.threat.list.clear();
  // updateThreat keeps it off for as long as the decoy is set.
  g.sector.threat.active = false;
  notifyDefense(g, "GHOST MODE • DECOY DEPLOYED");
  alertTone(g, 620, .12);
  alertTone(g, 1120, .2, 0, Wave::Sine, .13);
  return true;
}

}  // namespace game
