/*
 * Runs a headless game frame by frame, tallies what turned up and tests the state after each
 * frame. The run loop copies the clock, score, premium flag and hazards present, advances one
 * frame, then counts the differences. The same copy goes to the invariant checks, which only read
 * the game and return their findings as text. Those messages gather in the report, and the loop
 * ends at a limit, after too many messages, or once a requested Centauri visit is completed.
 */
#include "simulate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

#include "game/game.h"
#include "hazards/portals.h"
#include "hazards/ships.h"
#include "hazards/turrets.h"
#include "shell/headless.h"

namespace sim {

namespace {
constexpr std::size_t LIST_LIMIT = 4096;  // far beyond anything a sector holds

bool finite(double v) {
  return std::isfinite(v);
}

// Range tests elsewhere use greater-than, which is false for NaN, so a NaN position would pass the
// field wall test and has to be caught here. Each bad element adds its own message.
void checkFinite(const game::Game& g, std::vector<std::string>& out) {
  const auto& p = g.sector.p;
  if (!finite(p.x) || !finite(p.z) || !finite(p.a) || !finite(p.speed) || !finite(p.lift) ||
      !finite(p.hp))
    out.push_back("player state is not finite");
  for (const auto& f : g.sector.foes)
    if (!finite(f.x) || !finite(f.z) || !finite(f.a) || !finite(f.hp))
      out.push_back("vehicle state is not finite");
  for (const auto& b : g.sector.shots)
    if (!finite(b.x) || !finite(b.y) || !finite(b.z)) out.push_back("shell state is not finite");
  for (const auto& q : g.sector.fx)
    if (!finite(q.x) || !finite(q.y) || !finite(q.z)) out.push_back("effect state is not finite");
  const game::Sector& s = g.sector;
  // Takes any optional with x, y and z; an empty one passes, since an absent hazard has nothing to
  // test.
  const auto hazardFinite = [](const auto& o) {
    return !o || (finite(o->x) && finite(o->y) && finite(o->z));
  };
  if (!hazardFinite(s.meteor) || !hazardFinite(s.ufo) || !hazardFinite(s.lander) ||
      !hazardFinite(s.raider))
    out.push_back("hazard state is not finite");
  if (!hazardFinite(s.portal) || !hazardFinite(s.supportCraft) || !hazardFinite(s.supply))
    out.push_back("portal or supply state is not finite");
  for (const auto& o : s.ships)
    if (!finite(o.x) || !finite(o.y) || !finite(o.z) || !finite(o.a) || !finite(o.hp))
      out.push_back("starfighter state is not finite");
  for (const auto& m : s.missiles)
    if (!finite(m.x) || !finite(m.y) || !finite(m.z)) out.push_back("missile state is not finite");
  for (const auto& c : s.devices.charges)
    if (!finite(c.x) || !finite(c.z) || !finite(c.end)) out.push_back("charge state is not finite");
  if (!finite(g.run.clock) || g.run.clock < 0) out.push_back("clock is not a time");
  if (!finite(g.run.score)) out.push_back("score is not finite");
}

// The collision tests scan the props' compact bounds; once built for the
// current version they must describe the list exactly, or a change bypassed
// game/props.h.
void checkPropBounds(const game::Game& g, std::vector<std::string>& out) {
  const game::Sector& s = g.sector;
  const game::PropIndex& index = s.propIndex;
  if (index.version != s.propsVersion) return;  // rebuilt at the next scan
  // The sizes are compared first because both loops index by them: on a mismatch same is false and
  // neither loop runs.
  bool same = index.bounds.size() == s.props.size() && index.byX.size() == s.props.size();
  for (std::size_t i = 0; same && i < s.props.size(); ++i) {
    const game::Prop& o = s.props[i];
    const game::PropBound& b = index.bounds[i];
    same = b.x == o.x && b.z == o.z && b.r == o.r && b.sz == o.sz;
  }
  // byX lists indices into bounds by rising x, equal values allowed. With x values 5, 9 and -3,
  // the order 2, 0, 1 reads -3, 5, 9 and passes.
  for (std::size_t k = 1; same && k < index.byX.size(); ++k)
    same = index.bounds[index.byX[k - 1]].x <= index.bounds[index.byX[k]].x;
  if (!same) out.push_back("the props changed outside game/props.h");
}

// Props and vehicles have separate sets, so a prop and a vehicle may share an id. Three props with
// one id give two messages.
void checkIds(const game::Game& g, std::vector<std::string>& out) {
  std::set<uint32_t> props, foes;
  for (const auto& o : g.sector.props)
    if (!props.insert(o.id).second) out.push_back("two props share an id");
  for (const auto& f : g.sector.foes)
    if (!foes.insert(f.id).second) out.push_back("two vehicles share an id");
}
}  // namespace

// Expects the state just after a frame and the values copied just before it. Every check runs even
// when an earlier one fails; an empty result means no rule was broken.
std::vector<std::string> checkInvariants(const game::Game& g, const Watch& before) {
  std::vector<std::string> out;
  checkFinite(g, out);
  checkIds(g, out);
  checkPropBounds(g, out);
  const auto& p = g.sector.p;
  if (std::fabs(p.x) > game::FIELD_WALL || std::fabs(p.z) > game::FIELD_WALL)
    out.push_back("player left the field");
  if (g.sector.foes.size() > LIST_LIMIT || g.sector.props.size() > LIST_LIMIT ||
      g.sector.shots.size() > LIST_LIMIT || g.sector.fx.size() > LIST_LIMIT)
    out.push_back("a list grew without bound");
  if (g.sector.ships.size() > static_cast<std::size_t>(game::SHIPS_IN_AIR))
    out.push_back("more starfighters in the air than allowed");
  if (g.sector.shipReserve < 0 || (!g.run.premium && game::airCount(g) > 0))
    out.push_back("starfighters outside the Centauri sector");
  // Keeps heat within 0 to 100: a heat of 100 is 50 from the middle and passes, 100.5 is 50.5 away
  // and is reported.
  if (std::fabs(g.sector.p.laserHeat - 50) > 50) out.push_back("laser heat out of its range");
  if (g.page.mode == game::Mode::Warp || g.page.mode == game::Mode::Intro)
    out.push_back("a sequence was left unfinished");
  if (g.page.generationRng) out.push_back("the layout stream outlived sector building");
  if (g.sector.missiles.size() > static_cast<std::size_t>(game::MAX_MISSILES))
    out.push_back("more missiles in the air than launchers may keep");
  if (g.sector.devices.charges.size() > static_cast<std::size_t>(game::MAX_CHARGES))
    out.push_back("more timed charges than the field may hold");
  // At most one beacon is unstable, and it is the one the schedule follows. A
  // beacon shot down stays the schedule's until its next step notices it gone.
  const auto& props = g.sector.props;
  const auto armed =
      std::count_if(props.begin(), props.end(), [](const game::Prop& o) { return o.armed; });
  // With nothing armed this holds whatever the schedule's id is. One armed beacon with id 7 while
  // the schedule follows 9 is reported.
  const bool followed = std::all_of(props.begin(), props.end(), [&g](const game::Prop& o) {
    return !o.armed || o.id == g.sector.beacons.active;
  });
  if (armed > 1 || !followed) out.push_back("an unstable beacon the schedule does not follow");
  // A clock that went backwards means a new run began during the frame, where a lower score is no
  // error.
  const bool sameRun = g.run.clock >= before.clock;
  if (sameRun && g.run.score < before.score) out.push_back("the score fell");
  return out;
}

namespace {
// The way into the Centauri sector without waiting minutes for the rare
// portal: one opens under the tank, already materialised.
void openRarePortalUnderTank(game::Game& g) {
  const game::Player& p = g.sector.p;
  if (g.page.mode != game::Mode::Play || g.run.premium || g.run.dead) return;
  if (g.sector.portal && g.sector.portal->rare) return;
  game::openPortal(g, true, p.x, p.z);
  // Moving the birth time back by the materialising span makes the portal old enough at once.
  g.sector.portal->born -= game::PORTAL_MATERIALIZE;
}
}  // namespace

// A frame or sector limit of 0 means no limit.
Report run(game::Game& g, uint32_t campaignSeed, uint64_t playSeed, Limits limits) {
  Report report;
  game::startHeadless(g, campaignSeed, playSeed);
  if (limits.play) game::headlessPlay(g);
  // Taken after the start-up calls, so sectors they built don't count towards the report or the
  // limit.
  const uint64_t firstSectors = g.page.sectorsBuilt;
  const auto start = std::chrono::steady_clock::now();
  while ((limits.frames == 0 || report.steps < limits.frames) &&
         (limits.sectors == 0 || report.sectors < limits.sectors)) {
    // Comes before the copies below, so a portal planted here is already present in them and isn't
    // counted as an arrival.
    if (limits.centauri && report.centauriCompleted == 0) openRarePortalUnderTank(g);
    const Watch before{g.run.clock, g.run.score, g.run.premium};
    // k refers to the live sector, so it shows the new state after the frame; anything to be
    // compared must be copied first.
    const game::Sector& k = g.sector;
    const bool hadMeteor = k.meteor.has_value(), hadUfo = k.ufo.has_value(),
               hadLander = k.lander.has_value(), hadRaider = k.raider.has_value();
    const bool hadPortal = k.portal.has_value(), hadCarrier = k.supportCraft.has_value();
    const std::size_t ships = k.ships.size();
    const int shipReserve = k.shipReserve;
    const uint32_t hadBeacon = k.beacons.active;
    game::headlessFrame(g);
    // Each sum adds 1 only when something absent before the frame is present after it, so a meteor
    // in flight for many frames counts once.
    report.meteors += !hadMeteor && k.meteor;
    report.ufos += !hadUfo && k.ufo;
    report.landers += !hadLander && k.lander;
    report.raiders += !hadRaider && k.raider;
    // Compares ids, so a change from 4 to 9 counts as a new beacon, while 9 to 0 does not.
    report.unstableBeacons += k.beacons.active && k.beacons.active != hadBeacon;
    report.portals += !hadPortal && k.portal;
    report.carriers += !hadCarrier && k.supportCraft;
    report.starfighters += k.shipReserve < shipReserve && k.ships.size() > ships;
    const bool sameRun = g.run.clock >= before.clock;
    report.centauriReached += !before.premium && g.run.premium;
    // Leaving the sector counts as completing it only if the tank lives and the clock hasn't
    // restarted.
    report.centauriCompleted += before.premium && !g.run.premium && sameRun && !g.run.dead;
    report.sectors = static_cast<int>(g.page.sectorsBuilt - firstSectors);
    // A rise from 1200 to 1350 adds 150; a fall adds nothing, and a frame that starts a new run is
    // skipped.
    if (g.run.clock >= before.clock) report.scoreGained += std::fmax(0, g.run.score - before.score);
    ++report.steps;
    for (auto& v : checkInvariants(g, before))
      report.violations.push_back("frame " + std::to_string(report.steps) + ": " + v);
    // Tested after the whole frame's messages are added, so the report can hold more than 21.
    if (report.violations.size() > 20) break;
    if (limits.centauri && report.centauriCompleted > 0) break;
  }
  // Covers the invariant checks as well as the frames, but not the digest, which is worked out
  // afterwards.
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  report.digest = game::digestText(game::stateDigest(g));
  return report;
}

}  // namespace sim
