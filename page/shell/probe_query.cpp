#include "shell/probe_query.h"

#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "base/math.h"
#include "combat/sector_flow.h"
#include "combat/shells.h"
#include "frontend/commander_gate.h"
#include "game/game.h"
#include "game/props.h"
#include "hazards/portals.h"
#include "ranking/settings.h"
#include "render/detail.h"
#include "shell/bench.h"
#include "shell/campaign.h"
#include "shell/detail_control.h"
#include "shell/headless.h"
#include "shell/layout_digest.h"
#include "shell/loop.h"
#include "shell/math_table.h"
#include "shell/probe.h"
#include "shell/run_record.h"
#include "shell/sequences.h"
#include "shell/watch.h"
#include "weapons/aim_candidates.h"
#include "weapons/lock.h"
#include "weapons/rockets.h"
#include "world/terrain.h"
#include "world/worlds.h"

namespace game {

namespace {

using nlohmann::json;
using Answer = std::optional<std::string>;  // a query's JSON text, or none when refused

constexpr int MAX_BENCH_ITERATIONS = 1000;
constexpr int MAX_HEAVIEST = 20;
constexpr int MAX_STRIKES = 100;
constexpr int MAX_SIMULATED_FRAMES = 60 * 60 * 10;        // ten minutes of play
constexpr double MAX_EXACT_INTEGER = 9007199254740992.0;  // 2^53, a page number's limit

// Seeds as the menu would show them (8 hex digits). Integers convert modulo 2^32,
// which unsigned conversion defines; other numbers go through fmod first, since
// converting a double outside the target's range is undefined.
std::optional<uint32_t> seedOf(const json& v) {
  if (v.is_number_unsigned()) return static_cast<uint32_t>(v.get<uint64_t>());
  if (v.is_number_integer()) return static_cast<uint32_t>(v.get<int64_t>());
  if (!v.is_number_float()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  constexpr double TWO_TO_32 = 4294967296.0;
  double m = std::fmod(std::trunc(d), TWO_TO_32);  // exact, in (-2^32, 2^32)
  if (m < 0) m += TWO_TO_32;
  return static_cast<uint32_t>(m);
}

// A whole number in lo..hi; fractions, strings and anything outside are refused.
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

std::optional<int> wholeIn(const json& v, int lo, int hi) {
  const auto inRange = [&](auto n) -> std::optional<int> {
    if (n < lo || n > hi) return std::nullopt;
    return static_cast<int>(n);
  };
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    return u > static_cast<uint64_t>(hi) ? std::nullopt : inRange(static_cast<int64_t>(u));
  }
  if (v.is_number_integer()) return inRange(v.get<int64_t>());
  if (!v.is_number_float()) return std::nullopt;
  const double d = v.get<double>();
  if (d != std::trunc(d)) return std::nullopt;  // also refuses NaN; infinities fail the range
  return inRange(d);
}

std::optional<int> levelOf(const json& v) {
  return wholeIn(v, 0, TOTAL_LEVELS - 1);
}

// The play-time seed: a whole number the page can hold exactly, 0 .. 2^53.
std::optional<uint64_t> playSeedOf(const json& v) {
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    return u > static_cast<uint64_t>(MAX_EXACT_INTEGER) ? std::nullopt : std::optional(u);
  }
  if (v.is_number_integer()) return std::nullopt;  // negative
  if (!v.is_number_float()) return std::nullopt;
  const double d = v.get<double>();
  if (d != std::trunc(d) || d < 0 || d > MAX_EXACT_INTEGER) return std::nullopt;
  return static_cast<uint64_t>(d);
}

std::optional<bool> flagOf(const json& v) {
  if (!v.is_boolean()) return std::nullopt;
  return v.get<bool>();
}

struct Query {
  const char* name;
  std::size_t minArgs, maxArgs;
  // The answer, or nothing when an argument is refused.
  Answer (*answer)(Game& g, const json& args);
};

const Query QUERIES[] = {
    {"state", 0, 0, [](Game& g, const json&) -> Answer { return probeState(g); }},
    {"setSeed", 1, 1,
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
    {"launch", 1, 2,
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
    {"fastForward", 1, 1,
     [](Game& g, const json& args) -> Answer {
       const auto seconds = wholeIn(args[0], 1, 60);
       if (!seconds || g.page.mode != Mode::Play) return std::nullopt;
       const int steps = static_cast<int>(std::lround(*seconds / HEADLESS_STEP));
       for (int i = 0; i < steps && g.page.mode == Mode::Play; ++i) advance(g, HEADLESS_STEP);
       return probeState(g);
     }},
    // Every enemy of the sector is gone at once, as if destroyed without
    // points: the sector then counts as clear. Null outside play.
    {"clearSector", 0, 0,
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
    {"creditKill", 0, 0,
     [](Game& g, const json&) -> Answer {
       if (g.page.mode != Mode::Play || g.run.dead || g.sector.foes.empty()) return std::nullopt;
       destroyFoe(g, g.sector.foes.front().id);
       return probeState(g);
     }},
    // Turns the tank to face the index-th thing it may aim at (vehicles, then
    // beacons and turrets), as a player steering there would; null past the end.
    {"faceTarget", 1, 1,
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
    {"openPortal", 2, 2,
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
    {"passSequences", 0, 0,
     [](Game& g, const json&) -> Answer {
       if (g.page.mode == Mode::Warp) finishWarp(g);
       if (g.page.mode == Mode::Intro) endLanding(g);
       return probeState(g);
     }},
    // The player's tank is destroyed as a fatal hit would destroy it.
    {"destroyPlayer", 0, 0,
     [](Game& g, const json&) -> Answer {
       if (g.page.mode != Mode::Play || g.run.dead) return std::nullopt;
       damagePlayer(g, g.sector.p.hp, true);
       return probeState(g);
     }},
    // A hit with no known source on the tank, as any hit lands: armour,
    // shake and, at zero, the destruction sequence. Null outside live play.
    {"damage", 1, 1,
     [](Game& g, const json& args) -> Answer {
       const auto amount = wholeIn(args[0], 0, 1000);
       if (g.page.mode != Mode::Play || g.run.dead || !amount) return std::nullopt;
       damagePlayer(g, *amount);
       return probeState(g);
     }},
    // Armour back by `amount`, as a supply package mends it, so a scripted
    // pilot can fly a long mission. Null outside live play.
    {"repair", 1, 1,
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
    {"interceptAhead", 1, 1,
     [](Game& g, const json& args) -> Answer {
       const auto distance = wholeIn(args[0], 10, 150);
       if (!distance || g.page.mode != Mode::Play || g.run.dead) return std::nullopt;
       if (!interceptAhead(g, *distance)) return std::nullopt;
       return probeState(g);
     }},
    // Restarts the attract mode on these seeds, as start-up would have, so a
    // test can watch a known fight.
    {"restartDemo", 2, 2,
     [](Game& g, const json& args) -> Answer {
       const auto seed = seedOf(args[0]);
       const auto playSeed = playSeedOf(args[1]);
       if (!seed || !playSeed) return std::nullopt;
       g.page.playRng.seed(*playSeed);
       g.page.campaignSeed = *seed;
       showMenu(g);
       return probeState(g);
     }},
    // Plays a scratch attract-mode game at fixed steps, leaving the page's own
    // game as it was; answers with the digest of its final state.
    {"simulate", 3, 3,
     [](Game&, const json& args) -> Answer {
       const auto seed = seedOf(args[0]);
       const auto playSeed = playSeedOf(args[1]);
       const auto frames = wholeIn(args[2], 0, MAX_SIMULATED_FRAMES);
       if (!seed || !playSeed || !frames) return std::nullopt;
       return json(simulateDigest(*seed, *playSeed, static_cast<uint64_t>(*frames))).dump();
     }},
    {"layoutDigest", 3, 3,
     [](Game&, const json& args) -> Answer {
       const auto seed = seedOf(args[0]);
       const auto level = levelOf(args[1]);
       const auto centauri = flagOf(args[2]);
       if (!seed || !level || !centauri) return std::nullopt;
       return json(layoutDigestFor(*seed, *level, *centauri)).dump();
     }},
    {"levelWorld", 2, 2,
     [](Game&, const json& args) -> Answer {
       const auto seed = seedOf(args[0]);
       const auto index = levelOf(args[1]);
       if (!seed || !index) return std::nullopt;
       return worldJson(levelWorld(*seed, *index));
     }},
    {"benchSector", 3, 3,
     [](Game&, const json& args) -> Answer {
       const auto seed = seedOf(args[0]);
       const auto level = levelOf(args[1]);
       const auto iterations = wholeIn(args[2], 1, MAX_BENCH_ITERATIONS);
       if (!seed || !level || !iterations) return std::nullopt;
       return benchSector(*seed, *level, *iterations);
     }},
    {"heaviestSectors", 2, 2,
     [](Game&, const json& args) -> Answer {
       const auto seed = seedOf(args[0]);
       const auto count = wholeIn(args[1], 1, MAX_HEAVIEST);
       if (!seed || !count) return std::nullopt;
       return heaviestSectors(*seed, *count);
     }},
    // Meteors strike around the tank as in a long sector (for measured runs);
    // null outside live play.
    {"strikeMeteors", 1, 1,
     [](Game& g, const json& args) -> Answer {
       const auto count = wholeIn(args[0], 1, MAX_STRIKES);
       if (!count || g.page.mode != Mode::Play || g.run.dead) return std::nullopt;
       strikeMeteorsAround(g, *count);
       return probeState(g);
     }},
    // Every enemy at once around the tank (for measured runs); null outside live play.
    {"crowd", 0, 0,
     [](Game& g, const json&) -> Answer {
       if (g.page.mode != Mode::Play || g.run.dead) return std::nullopt;
       crowdAround(g);
       return probeState(g);
     }},
    {"mathTable", 0, 1,
     [](Game&, const json& args) -> Answer {
       const auto all = args.empty() ? std::optional<bool>(false) : flagOf(args[0]);
       if (!all) return std::nullopt;
       return mathTable(*all);
     }},
    // The detail in force: its level (1 the full look, 2 hairlines, 3 fewer
    // backing pixels too), the player's setting and what the adaptation saw.
    {"detail", 0, 0,
     [](Game& g, const json&) -> Answer {
       const Detail& d = g.page.detail;
       return json({{"level", static_cast<int>(d.level)},
                    {"setting", settingsJson(d.setting)["detail"]},
                    {"pinned", d.setting != DetailSetting::Auto},
                    {"rate", d.lastRate},
                    {"changes", d.changes},
                    {"strokeCap", detailStrokeCap(d.level)},
                    {"scale", g.page.scale},
                    {"density", g.page.density}})
           .dump();
     }},
    // Chooses the detail setting as the menu's toggle would ("auto", "full",
    // "hairline", "lowres"), for measured runs at each level.
    {"setDetail", 1, 1,
     [](Game& g, const json& args) -> Answer {
       const json record = {{"detail", args[0]}};
       const DetailSetting s = detailSettingFromJson(record);
       if (settingsJson(s) != record) return std::nullopt;
       chooseDetail(g, s);
       return json(true).dump();
     }},
    // The core's memory for soak runs: the linear memory's size (it only ever
    // grows) and the bytes the allocator has handed out and not taken back.
    // The last finished run record as base64, with the score, 0-based level
    // and state digest its end saw; null before the first mission has ended.
    {"lastRun", 0, 0,
     [](Game& g, const json&) -> Answer {
       const RunTape& t = g.page.tape;
       if (t.last.bytes.empty()) return std::nullopt;
       return json({{"record", base64Encode(t.last.bytes)},
                    {"bytes", t.last.bytes.size()},
                    {"score", t.last.score},
                    {"level", t.last.level},
                    {"digest", digestText(t.last.digest)}})
           .dump();
     }},
    // The run being watched: where its replay stands and how it ended; null
    // while none is watched.
    {"watch", 0, 0,
     [](Game& g, const json&) -> Answer {
       if (!watching(g)) return std::nullopt;
       const Watch& w = g.page.watch;
       const ReplayResult r = replayResult(*w.replay);
       return json({{"over", w.replay->over},
                    {"error", r.error},
                    {"frames", r.frames},
                    {"score", r.score},
                    {"level", r.level},
                    {"digest", digestText(r.digest)},
                    {"paused", w.paused},
                    {"speed", w.speed},
                    {"who", w.who}})
           .dump();
     }},
    {"memory", 0, 0,
     [](Game&, const json&) -> Answer {
#ifdef __EMSCRIPTEN__
       const double linear = static_cast<double>(__builtin_wasm_memory_size(0)) * 65536.0;
       const double allocated = static_cast<double>(mallinfo().uordblks);
#else
       const double linear = 0;  // a native process has no single linear memory
       const double allocated = static_cast<double>(mallinfo2().uordblks);
#endif
       return json({{"linearBytes", linear}, {"allocatedBytes", allocated}}).dump();
     }},
};

}  // namespace

std::string probeQuery(Game& g, const std::string& name, const std::string& argsJson) {
  for (const Query& q : QUERIES) {
    if (name != q.name) continue;
    const json args = json::parse(argsJson, nullptr, false);
    if (args.is_discarded() || !args.is_array()) break;
    if (args.size() < q.minArgs || args.size() > q.maxArgs) break;
    // A query that changes play is part of a recorded run, so a replay makes it too.
    recordProbe(g, name, argsJson);
    const auto answer = q.answer(g, args);
    if (answer) return *answer;
    break;
  }
  return "null";
}

}  // namespace game
