/*
 * Keeps a rolling record of recent play and, once the tank is lost, runs the timed sequence that
 * ends by replaying it. Snapshots gather in the sector's recording; startDestruction forces a last
 * one, copies the frames into a Destruction held by the run, and adds the glass pattern and the
 * voice call. From then on updateDestruction advances the age each step, and the timeline
 * constants turn that age into the blast and the end. The text lookups and the crack generator are
 * independent of this state.
 */
#include "combat/destruction.h"

#include <algorithm>
#include <cmath>

#include "base/math.h"
#include "base/numeric.h"
#include "base/rng.h"
#include "combat/explosions.h"
#include "combat/vehicle_classes.h"
#include "game/game.h"

namespace game {

namespace {

// Fades at 2.8 per second, so the blast's shake lasts about .64 s unless raised again.
constexpr double BLAST_SHAKE = 1.8;
constexpr double SEQUENCE_SHAKE_DECAY = 2.8;  // per second
constexpr double SEQUENCE_FLASH_DECAY = 1;

// The killer's name by its kind; a vehicle is named by its class instead.
struct KillerRow {
  AttackerKind kind;
  const char* name;
};
constexpr KillerRow KILLERS[] = {
    {AttackerKind::None, "UNKNOWN SOURCE"},
    {AttackerKind::Vehicle, nullptr},
    {AttackerKind::Turret, "MISSILE TURRET"},
    {AttackerKind::Raider, "CYCLOBOT"},
    {AttackerKind::Meteor, "METEOR"},
    {AttackerKind::Beacon, "HOSTILE UNIT"},
    {AttackerKind::Ship, "CENTAURI STARFIGHTER"},
};

struct CauseRow {
  HitCause cause;
  const char* text;
};
constexpr CauseRow CAUSES[] = {
    {HitCause::HostileFire, "HOSTILE FIRE"},   {HitCause::CannonFire, "CANNON FIRE"},
    {HitCause::AirborneFire, "AIRBORNE FIRE"}, {HitCause::GuidedMissile, "GUIDED MISSILE"},
    {HitCause::MeteorImpact, "METEOR IMPACT"}, {HitCause::BeaconExplosion, "BEACON EXPLOSION"},
    {HitCause::TimedCharge, "TIMED CHARGE"},
};

ReplayFrame snapshot(const Game& g, const Recording& previous) {
  const Sector& s = g.sector;
  ReplayFrame f;
  f.t = g.run.clock;
  f.player = s.p;
  f.foes.reserve(s.foes.size());
  for (const Foe& live : s.foes) {
    ReplayFoe copy{live, nullptr};
    // The part list is dropped from the copied foe because frames share one through a pointer,
    // which spares a deep copy per snapshot.
    copy.foe.parts.clear();
    // A vehicle seen before keeps the part list taken then.
    if (!previous.frames.empty())
      for (const ReplayFoe& seen : previous.frames.back().foes)
        if (seen.foe.id == live.id) copy.parts = seen.parts;
    // Only the newest frame is searched, so a foe new to the recording gets its list copied here
    // once.
    if (!copy.parts) copy.parts = std::make_shared<const Model>(live.parts);
    f.foes.push_back(std::move(copy));
  }
  for (const Prop& o : s.props) {
    if (o.type == PropType::Turret) f.turrets.push_back(o);
    if (o.type == PropType::Target) f.beacons.push_back(o);
  }
  for (const Shot& b : s.shots)
    if (b.ttl > 0) f.shots.push_back(b);
  f.missiles = s.missiles;
  f.raider = s.raider;
  f.meteor = s.meteor;
  f.ships = s.ships;
  f.charges = s.devices.charges;
  return f;
}

// Shard i of the glass flying out with the blast.
GlassShard shard(int i) {
  // No random draw is used, so shard i is the same in every sequence. For i = 8 the second value
  // is .07 + .026 * 1 = .096 and the third .24 + .055 * 8 = .68.
  return {2.39996 * i, .07 + .026 * (i % 7), .24 + .055 * (i % 9), .73 * i, .012 + .006 * (i % 5)};
}

}  // namespace

void captureReplay(Game& g, bool force) {
  if (g.page.mode != Mode::Play) return;
  Recording& r = g.sector.replay;
  const double now = g.run.clock;
  if (!force && now < r.next) return;
  r.frames.push_back(snapshot(g, r));
  r.next = now + 1 / REPLAY_RATE;
  // The frame just pushed has age 0 and cannot be dropped, so front() always has a frame to read.
  // At 12 a second, 6 s is about 72 frames, so age normally trims before the count of 90 does.
  while (static_cast<int>(r.frames.size()) > REPLAY_MAX_FRAMES ||
         now - r.frames.front().t > REPLAY_SPAN)
    r.frames.pop_front();
}

void startDestruction(Game& g, const Attacker& source, HitCause cause) {
  // Must come before the frames are copied, or the replay would stop up to a twelfth of a second
  // short of the hit.
  captureReplay(g, true);
  Destruction d;
  d.frames.assign(g.sector.replay.frames.begin(), g.sector.replay.frames.end());
  d.source = source;
  d.cause = cause;
  d.cracks = makeCracks(g.page.campaignSeed, g.run.level);
  for (int i = 0; i < static_cast<int>(d.shards.size()); ++i) d.shards[i] = shard(i);
  g.run.destruction = std::move(d);
  playVoice(g, DEATH_SEQUENCE_VOICE);
}

bool destructionRunning(const Game& g) {
  return g.run.destruction && !g.run.destruction->done;
}

double recordingSpan(const std::vector<ReplayFrame>& frames) {
  return frames.empty() ? 0 : frames.back().t - frames.front().t;
}

double destructionLength(const std::vector<ReplayFrame>& frames) {
  // With 6 s recorded this is 11.75 + 6 + 2.6 = 20.35 s; with no frames the minimum run gives
  // 14.45 s.
  return REPLAY_START + std::max(REPLAY_MIN_RUN, recordingSpan(frames)) + REPLAY_HOLD;
}

void updateDestruction(Game& g, double dt) {
  if (!destructionRunning(g)) return;
  Destruction& d = *g.run.destruction;
  d.age += dt;
  g.run.impactShake = std::max(0.0, g.run.impactShake - SEQUENCE_SHAKE_DECAY * dt);
  g.run.flash = std::max(0.0, g.run.flash - SEQUENCE_FLASH_DECAY * dt);
  const double t = d.age - DESTRUCTION_LEAD;
  // The flag makes the blast happen once, at age 10.2. It follows the decay above, so the new
  // shake is not reduced in the same step, and precedes the end test, so even one very long step
  // still blasts.
  if (t >= DESTRUCTION_COUNT && !d.blasted) {
    d.blasted = true;
    g.run.impactShake = BLAST_SHAKE;
    boom(g, g.sector.p);
  }
  if (d.age >= destructionLength(d.frames)) {
    d.done = true;
    g.run.impactShake = 0;
    g.run.flash = 0;
  }
}

std::string replayName(const Attacker& killer) {
  if (killer.kind == AttackerKind::Vehicle) return classFor(killer.cls).name;
  // The name test skips the vehicle row, whose null pointer must not become a std::string.
  for (const KillerRow& row : KILLERS)
    if (row.kind == killer.kind && row.name) return row.name;
  return "HOSTILE UNIT";
}

const char* hitCauseText(HitCause cause) {
  for (const CauseRow& row : CAUSES)
    if (row.cause == cause) return row.text;
  return "HOSTILE FIRE";
}

std::vector<GlassPoints> makeCracks(uint32_t campaignSeed, int level) {
  // The order of the draws below fixes the pattern: adding, removing or moving one changes every
  // later crack.
  Mulberry32 rng = seeded(campaignSeed ^ imul(static_cast<uint32_t>(level + 3), 0x6d2b79f5u));
  const auto rnd = [&rng](double lo, double hi) { return lo + (hi - lo) * rng.next(); };
  std::vector<GlassPoints> lines;
  const ScreenPoint origin{rnd(.38, .62), rnd(.38, .62)};
  for (int i = 0; i < 11; ++i) {
    // Rays start 2 pi / 11 = .571 apart and shift by at most .16 each, so neighbours begin at
    // least .25 rad apart.
    double a = i * TAU / 11 + rnd(-.16, .16);
    ScreenPoint at = origin;
    GlassPoints ray{origin};
    for (int j = 0; j < 7; ++j) {
      const double l = rnd(.065, .15);
      at = {at.x + math::cos(a) * l, at.y + math::sin(a) * l * 1.35};
      a += rnd(-.26, .26);
      ray.push_back(at);
      if (j < 1 || j > 4) continue;
      // A side crack leaves the ray here and bends once.
      const double b = a + (i % 2 ? 1 : -1) * rnd(.45, 1.05);
      const double dx = math::cos(b) * rnd(.04, .12);
      const ScreenPoint p1{at.x + dx, at.y + math::sin(b) * rnd(.045, .15)};
      lines.push_back({at, p1, {p1.x + math::cos(b + .4) * .045, p1.y + math::sin(b + .4) * .065}});
    }
    lines.push_back(std::move(ray));
  }
  for (int j = 1; j <= 3; ++j) {
    GlassPoints ring;
    for (int i = 0; i < 12; ++i) {
      // The twelfth point wraps to the first one's direction. Radii vary by 18 percent at most, so
      // the rings stay apart: ring 1 reaches .040, ring 2 spans .056 to .080 and ring 3 starts at
      // .084.
      const double angle = (i % 11) * TAU / 11;
      const double radius = .034 * j * (1 + .18 * math::sin(3.2 * i + j));
      ring.push_back(
          {origin.x + math::cos(angle) * radius, origin.y + math::sin(angle) * radius * 1.5});
    }
    lines.push_back(std::move(ring));
  }
  return lines;
}

}  // namespace game
