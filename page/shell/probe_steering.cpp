// The probe's calls that change play: tests steer the page's game or its
// mission through them (launch a mission, force a hit, open a portal, ...).
// Only test builds link this table (the test page, the native tests and
// tools); the page players get and the ranking server's replayer link
// probe_steering_off.cpp instead. A row marked recorded is held by a run
// record when made in a mission, so its replay makes it too.
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/math.h"
#include "combat/sector_flow.h"
#include "combat/shells.h"
#include "frontend/commander_gate.h"
#include "game/game.h"
#include "game/props.h"
#include "hazards/portals.h"
#include "shell/bench.h"
#include "shell/campaign.h"
#include "shell/headless.h"
#include "shell/loop.h"
#include "shell/probe.h"
#include "shell/probe_calls.h"
#include "shell/run_record.h"
#include "shell/sequences.h"
#include "weapons/aim_candidates.h"
#include "weapons/lock.h"
#include "weapons/rockets.h"
#include "world/terrain.h"

namespace game {

namespace {

using nlohmann::json;
using Answer = std::optional<std::string>;  // a query's JSON text, or none when refused

constexpr int MAX_STRIKES = 100;

// Places a missile ahead of the tank where the rocket's lock can hold it and
// launches a rocket at it; false when no place in sight was found.
bool interceptAhead(Game& g, int distance) {
  const Player& p = g.sector.p;
  g.sector.weapon = Weapon::Rocket;
  for (int d = distance; d >= std::min(distance, 20); d -= 10) {
    for (const double above : {2.2, 8.0, 16.0}) {
      Missile m;
      m.id = g.page.nextId++;
      m.dx = -math::sin(p.a);
      m.dz = -math::cos(p.a);
      m.x = p.x - m.dx * d;
      m.z = p.z - m.dz * d;
      m.y = groundHeight(g, m.x, m.z) + above;
      g.sector.missiles.push_back(m);
      g.sector.lock = Lock{missileTarget(m.id), 1};
      const auto held = findCandidate(g, g.sector.lock.target);
      if (held && trackPoint(g, *held)) return launchRocket(g);
      g.sector.missiles.pop_back();
    }
  }
  g.sector.lock = Lock{};
  return false;
}

// The one list of the probe's calls that change play. Launching a mission and
// restarting the attract mode happen outside a mission, so no record holds them.
const ProbeCall STEERING[] = {
    // Sets the campaign seed as NEW SYSTEM would and refreshes the menu line;
    // answers the seed set.
    {"setSeed", 1, 1, true,
     [](Game& g, const json& args) -> Answer {
       const auto seed = seedOf(args[0]);
       if (!seed) return std::nullopt;
       g.page.campaignSeed = *seed;
       refreshChoice(g);
       return json(*seed).dump();
     }},
    // Starts a mission at this sector index as the gate's PLAY LOCAL would for
    // a commander already known: under the given callsign, else the current
    // one, else "PROBE" (kept in memory only). The landing is skipped, as if
    // its last frame had come: tests of play start in play. Answers with the
    // state after it.
    {"launch", 1, 2, false,
     [](Game& g, const json& args) -> Answer {
       const auto level = levelOf(args[0]);
       if (!level) return std::nullopt;
       if (args.size() == 2) {
         if (!args[1].is_string() || !validCall(args[1].get<std::string>())) return std::nullopt;
         g.page.ranking.callsign = args[1].get<std::string>();
       } else if (!validCall(g.page.ranking.callsign)) {
         g.page.ranking.callsign = "PROBE";
       }
       if (!launchMission(g, *level)) return std::nullopt;
       // Recorded as the call that does the same, so the run still replays.
       recordProbe(g, "passSequences", "[]");
       endLanding(g);
       return probeState(g);
     }},
    // The mission plays on for this many seconds at fixed steps within the
    // call, as the frames would have played it, so a test waiting for
    // something to come need not wait for it in real time. Null outside play.
    {"fastForward", 1, 1, true,
     [](Game& g, const json& args) -> Answer {
       const auto seconds = wholeIn(args[0], 1, 60);
       if (!seconds || g.page.mode != Mode::Play) return std::nullopt;
       const int steps = static_cast<int>(std::lround(*seconds / HEADLESS_STEP));
       for (int i = 0; i < steps && g.page.mode == Mode::Play; ++i) advance(g, HEADLESS_STEP);
       return probeState(g);
     }},
    // Every enemy of the sector is gone at once, as if destroyed without
    // points: the sector then counts as clear. Null outside play.
    {"clearSector", 0, 0, true,
     [](Game& g, const json&) -> Answer {
       if (g.page.mode != Mode::Play || g.run.dead) return std::nullopt;
       g.sector.foes.clear();
       g.sector.reserve = 0;
       g.sector.missiles.clear();
       removePropsIf(g.sector, [](const Prop& o) {
         return o.type == PropType::Turret || o.type == PropType::Target;
       });
       g.sector.lock = Lock{};
       return probeState(g);
     }},
    // The nearest enemy vehicle is destroyed as a player's hit would destroy
    // it (its points counted); null in play without one, or outside play.
    {"creditKill", 0, 0, true,
     [](Game& g, const json&) -> Answer {
       if (g.page.mode != Mode::Play || g.run.dead || g.sector.foes.empty()) return std::nullopt;
       destroyFoe(g, g.sector.foes.front().id);
       return probeState(g);
     }},
    // Turns the tank to face the index-th thing it may aim at (vehicles, then
    // beacons and turrets), as a player steering there would; null past the end.
    {"faceTarget", 1, 1, true,
     [](Game& g, const json& args) -> Answer {
       const auto index = wholeIn(args[0], 0, 1000);
       const std::vector<AimCandidate> all = aimCandidates(g);
       if (g.page.mode != Mode::Play || !index || *index >= static_cast<int>(all.size()))
         return std::nullopt;
       const AimCandidate& o = all[static_cast<std::size_t>(*index)];
       g.sector.p.a = math::atan2(o.x - g.sector.p.x, o.z - g.sector.p.z);
       return probeState(g);
     }},
    // Opens a portal (rare when asked) `distance` m straight ahead of the tank,
    // as if its time had come; a rare one already materialised. Null outside
    // play or where that portal may not open.
    {"openPortal", 2, 2, true,
     [](Game& g, const json& args) -> Answer {
       const auto rare = flagOf(args[0]);
       const auto distance = wholeIn(args[1], 0, 100);
       if (!rare || !distance || g.page.mode != Mode::Play || g.run.dead || g.run.premium ||
           (!*rare && g.run.level >= TOTAL_LEVELS - 1))
         return std::nullopt;
       const Player& p = g.sector.p;
       openPortal(g, *rare, p.x + math::sin(p.a) * *distance, p.z + math::cos(p.a) * *distance);
       if (*rare) g.sector.portal->born -= PORTAL_MATERIALIZE;
       return probeState(g);
     }},
    // A warp and the landing after it end at once, as the headless player's
    // do: tests of the destination start in play there.
    {"passSequences", 0, 0, true,
     [](Game& g, const json&) -> Answer {
       if (g.page.mode == Mode::Warp) finishWarp(g);
       if (g.page.mode == Mode::Intro) endLanding(g);
       return probeState(g);
     }},
    // The player's tank is destroyed as a fatal hit would destroy it.
    {"destroyPlayer", 0, 0, true,
     [](Game& g, const json&) -> Answer {
       if (g.page.mode != Mode::Play || g.run.dead) return std::nullopt;
       damagePlayer(g, g.sector.p.hp, true);
       return probeState(g);
     }},
    // A hit with no known source on the tank, as any hit lands: armour,
    // shake and, at zero, the destruction sequence. Null outside live play.
    {"damage", 1, 1, true,
     [](Game& g, const json& args) -> Answer {
       const auto amount = wholeIn(args[0], 0, 1000);
       if (g.page.mode != Mode::Play || g.run.dead || !amount) return std::nullopt;
       damagePlayer(g, *amount);
       return probeState(g);
     }},
    // Armour back by `amount`, as a supply package mends it, so a scripted
    // pilot can fly a long mission. Null outside live play.
    {"repair", 1, 1, true,
     [](Game& g, const json& args) -> Answer {
       const auto amount = wholeIn(args[0], 1, 100);
       if (g.page.mode != Mode::Play || g.run.dead || !amount) return std::nullopt;
       repair(g, *amount);
       return probeState(g);
     }},
    // A turret missile straight ahead, flying at the tank, with the rockets
    // selected, the lock complete on it and a rocket launched at it, as a
    // player would intercept one. It is put `distance` m ahead, low over the
    // ground, or nearer and higher where a hill or an object hides that spot.
    // Null outside live play or when no rocket could leave.
    {"interceptAhead", 1, 1, true,
     [](Game& g, const json& args) -> Answer {
       const auto distance = wholeIn(args[0], 10, 150);
       if (!distance || g.page.mode != Mode::Play || g.run.dead) return std::nullopt;
       if (!interceptAhead(g, *distance)) return std::nullopt;
       return probeState(g);
     }},
    // Restarts the attract mode on these seeds, as start-up would have, so a
    // test can watch a known fight.
    {"restartDemo", 2, 2, false,
     [](Game& g, const json& args) -> Answer {
       const auto seed = seedOf(args[0]);
       const auto playSeed = playSeedOf(args[1]);
       if (!seed || !playSeed) return std::nullopt;
       g.page.playRng.seed(*playSeed);
       g.page.campaignSeed = *seed;
       showMenu(g);
       return probeState(g);
     }},
    // Meteors strike around the tank as in a long sector (for measured runs);
    // null outside live play.
    {"strikeMeteors", 1, 1, true,
     [](Game& g, const json& args) -> Answer {
       const auto count = wholeIn(args[0], 1, MAX_STRIKES);
       if (!count || g.page.mode != Mode::Play || g.run.dead) return std::nullopt;
       strikeMeteorsAround(g, *count);
       return probeState(g);
     }},
    // Every enemy at once around the tank (for measured runs); null outside live play.
    {"crowd", 0, 0, true,
     [](Game& g, const json&) -> Answer {
       if (g.page.mode != Mode::Play || g.run.dead) return std::nullopt;
       crowdAround(g);
       return probeState(g);
     }},
};

}  // namespace

std::span<const ProbeCall> steeringCalls() {
  return STEERING;
}

}  // namespace game
