#include "shell/probe_query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "combat/vehicles.h"
#include "fake_host.h"
#include "game/game.h"
#include "hazards/turrets.h"
#include "shell/layout_digest.h"
#include "shell/math_table.h"
#include "shell/probe.h"
#include "world/worlds.h"

namespace game {
namespace {

constexpr uint32_t UNTOUCHED = 0x5EED5EED;

class ProbeQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    fakehost::reset();
    g.page.campaignSeed = UNTOUCHED;
  }
  std::string query(const std::string& name, const std::string& args) {
    return probeQuery(g, name, args);
  }
  Game g;
};

// Seeds reach the probe as JSON numbers from JavaScript; the menu shows them as
// eight hex digits, so every finite number must land on one 32-bit seed.
struct SeedCase {
  const char* arg;
  bool accepted;
  uint32_t seed;  // when accepted
};
const SeedCase SEEDS[] = {
    {"0", true, 0},
    {"3735928559", true, 0xDEADBEEF},
    {"4294967295", true, 0xFFFFFFFF},
    {"4294967296", true, 0},                     // wraps
    {"4294967297.9", true, 1},                   // truncated, then wrapped
    {"-1", true, 0xFFFFFFFF},                    // as two's complement shows it
    {"-4294967295", true, 1},                    //
    {"-0.5", true, 0},                           // toward zero
    {"-1.5", true, 0xFFFFFFFF},                  //
    {"12.99", true, 12},                         //
    {"9007199254740993", true, 1},               // 2^53 + 1: integers wrap exactly
    {"18446744073709551615", true, 0xFFFFFFFF},  // the largest unsigned JSON integer
    {"1e300", true, 0},                          // 2^300 * 5^300: a multiple of 2^32
    {"-1e300", true, 0},                         //
    {"1e400", false, 0},                         // past the doubles: not a finite number
    {"null", false, 0},                          // what JSON.stringify makes of NaN
    {"\"5\"", false, 0},
    {"true", false, 0},
    {"[5]", false, 0},
    {"{}", false, 0},
};

TEST_F(ProbeQuery, SetSeedTakesFiniteNumbersModulo2To32AndRefusesTheRest) {
  for (const SeedCase& c : SEEDS) {
    g.page.campaignSeed = UNTOUCHED;
    fakehost::reset();
    g.page.dom = DomMirror{};  // a fresh page: the menu line is written again
    const std::string answer = query("setSeed", std::string("[") + c.arg + "]");
    if (c.accepted) {
      EXPECT_EQ(answer, std::to_string(c.seed)) << c.arg;
      EXPECT_EQ(g.page.campaignSeed, c.seed) << c.arg;
      EXPECT_FALSE(fakehost::state().elements["levelInfo"].text.empty())
          << "menu line for " << c.arg;
    } else {
      EXPECT_EQ(answer, "null") << c.arg;
      EXPECT_EQ(g.page.campaignSeed, UNTOUCHED) << c.arg;
      EXPECT_TRUE(fakehost::state().domWrites.empty()) << c.arg;
    }
  }
}

TEST_F(ProbeQuery, EveryQueryReadsItsSeedTheSameWay) {
  for (const SeedCase& c : SEEDS) {
    const std::string seed = c.arg;
    const std::string world = query("levelWorld", "[" + seed + ", 4]");
    const std::string digest = query("layoutDigest", "[" + seed + ", 4, false]");
    if (c.accepted) {
      EXPECT_EQ(world, worldJson(levelWorld(c.seed, 4))) << seed;
      EXPECT_EQ(digest, nlohmann::json(layoutDigestFor(c.seed, 4, false)).dump()) << seed;
    } else {
      EXPECT_EQ(world, "null") << seed;
      EXPECT_EQ(digest, "null") << seed;
    }
  }
}

TEST_F(ProbeQuery, LevelsAndIndicesOutside0To999AreRefused) {
  const struct {
    const char* arg;
    int index;  // -1: refused
  } cases[] = {
      {"0", 0},      {"999", 999},
      {"1e2", 100},  {"7.0", 7},
      {"-1", -1},    {"1000", -1},
      {"-0.5", -1},  {"2.5", -1},
      {"1e9", -1},   {"-1e300", -1},
      {"\"3\"", -1}, {"null", -1},
      {"false", -1}, {"18446744073709551615", -1},
  };
  for (const auto& c : cases) {
    const std::string index = c.arg;
    const std::string world = query("levelWorld", "[77, " + index + "]");
    const std::string digest = query("layoutDigest", "[77, " + index + ", true]");
    const std::string bench = query("benchSector", "[77, " + index + ", 1]");
    if (c.index < 0) {
      EXPECT_EQ(world, "null") << index;
      EXPECT_EQ(digest, "null") << index;
      EXPECT_EQ(bench, "null") << index;
    } else {
      EXPECT_EQ(world, worldJson(levelWorld(77, c.index))) << index;
      EXPECT_EQ(digest, nlohmann::json(layoutDigestFor(77, c.index, true)).dump()) << index;
      const auto b = nlohmann::json::parse(bench, nullptr, false);
      ASSERT_TRUE(b.is_object()) << index;
      EXPECT_GT(b["props"].get<int>(), 0) << index;
    }
  }
}

TEST_F(ProbeQuery, MalformedOrUnknownQueriesAnswerNullAndChangeNothing) {
  const struct {
    const char* name;
    const char* args;
  } cases[] = {
      {"nosuch", "[]"},
      {"", "[]"},
      {"State", "[]"},                // names are exact
      {"state", "[1]"},               // extra argument
      {"state", "{}"},                // arguments must be an array
      {"state", ""},                  //
      {"state", "[1"},                // malformed JSON
      {"setSeed", "[]"},              // missing argument
      {"setSeed", "[1, 2]"},          //
      {"setSeed", "1"},               //
      {"layoutDigest", "[1, 2, 1]"},  // centauri must be a boolean
      {"layoutDigest", "[1, 2]"},     //
      {"benchSector", "[1, 2, 0]"},   // at least one iteration
      {"benchSector", "[1, 2, 1001]"},
      {"benchSector", "[1, 2, 1.5]"},
      {"mathTable", "[1]"},
      {"mathTable", "[true, true]"},
      {"launch", "[0, \"abcde\"]"},  // not a callsign
      {"launch", "[0, 5]"},          //
      {"launch", "[0, \"ABCDE\", 1]"},
      {"creditKill", "[]"},     // outside a mission
      {"destroyPlayer", "[]"},  //
      {"crowd", "[]"},          //
      {"crowd", "[1]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(query(c.name, c.args), "null") << c.name << " " << c.args;
    EXPECT_EQ(g.page.campaignSeed, UNTOUCHED) << c.name << " " << c.args;
    EXPECT_TRUE(fakehost::state().domWrites.empty()) << c.name << " " << c.args;
  }
}

TEST_F(ProbeQuery, StateAndMathTableAnswerAsTheirFunctionsDo) {
  EXPECT_EQ(query("state", "[]"), probeState(g));
  EXPECT_EQ(query("state", " [ ] "), probeState(g));
  EXPECT_EQ(query("mathTable", "[]"), mathTable(false));
  EXPECT_EQ(query("mathTable", "[false]"), mathTable(false));
  EXPECT_EQ(query("mathTable", "[true]"), mathTable(true));
}

// The measured runs' busiest moment: every enemy the rules allow, at once.
TEST_F(ProbeQuery, CrowdBringsEveryEnemyTheRulesAllowInAtOnce) {
  ASSERT_NE(query("launch", "[230, \"BENCH\"]"), "null");
  ASSERT_NE(query("crowd", "[]"), "null");
  const Sector& s = g.sector;
  EXPECT_TRUE(s.reserve == 0 || static_cast<int>(s.foes.size()) == maxVehicles(g));
  EXPECT_GE(s.foes.size(), 1u);
  EXPECT_TRUE(s.meteor && s.ufo && s.lander && s.raider);
  EXPECT_EQ(s.missiles.size(), static_cast<std::size_t>(MAX_MISSILES));
  EXPECT_NE(query("crowd", "[]"), "null");  // again: nothing beyond the limits
  EXPECT_EQ(s.missiles.size(), static_cast<std::size_t>(MAX_MISSILES));
}

TEST_F(ProbeQuery, InterceptAheadLaunchesARocketWhateverTheGroundAhead) {
  // Hills and objects ahead differ from campaign to campaign; the missile is
  // put where the lock can hold it.
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    fakehost::reset();
    Game fresh;
    fresh.page.campaignSeed = seed * 2654435761u;
    ASSERT_NE(probeQuery(fresh, "launch", "[0]"), "null");
    ASSERT_NE(probeQuery(fresh, "clearSector", "[]"), "null");
    EXPECT_NE(probeQuery(fresh, "interceptAhead", "[80]"), "null") << "campaign " << seed;
    const auto rockets = std::count_if(fresh.sector.shots.begin(), fresh.sector.shots.end(),
                                       [](const Shot& s) { return s.rocket; });
    EXPECT_EQ(rockets, 1) << "campaign " << seed;
    EXPECT_EQ(fresh.sector.missiles.size(), 1u) << "only the missile it aims at is left";
  }
}

TEST_F(ProbeQuery, FastForwardPlaysOnAtFixedStepsOnlyInPlay) {
  EXPECT_EQ(query("fastForward", "[1]"), "null");  // the attract mode is not a mission
  ASSERT_NE(query("launch", "[0]"), "null");
  for (const char* refused : {"[0]", "[61]", "[1.5]", "[\"1\"]", "[]"}) {
    EXPECT_EQ(query("fastForward", refused), "null") << refused;
  }
  const double before = g.run.clock;
  ASSERT_NE(query("fastForward", "[2]"), "null");
  EXPECT_NEAR(g.run.clock - before, 2.0, 1e-9);
  g.run.paused = true;  // a paused mission stands still, as in the frames
  ASSERT_NE(query("fastForward", "[1]"), "null");
  EXPECT_NEAR(g.run.clock - before, 2.0, 1e-9);
}

}  // namespace
}  // namespace game
