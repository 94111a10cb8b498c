#include "shell/campaign.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "fake_host.h"
#include "game/game.h"
#include "shell/events.h"

namespace game {
namespace {

TEST(LevelChoice, ReadsTheMenuFieldAsASectorIndex) {
  const struct {
    const char* field;
    int index;
  } table[] = {
      {"", 0},      {"0", 0},      {"-5", 0},     {"abc", 0}, {"1", 0},
      {"12.9", 11}, {"1000", 999}, {"2500", 999}, {" 7 ", 6}, {"1e2", 99},
  };
  for (const auto& c : table) EXPECT_EQ(levelChoice(std::string(c.field)), c.index) << c.field;
}

class MenuLine : public ::testing::Test {
 protected:
  void SetUp() override { fakehost::reset(); }
  std::string line() { return fakehost::state().elements["levelInfo"].text; }
  static void typeLevel(const std::string& text) {
    fakehost::state().elements["levelInput"].value = text;
  }
  Game g;
};

TEST_F(MenuLine, NamesTheWorldAndZoneAndPadsTheSeedToEightDigits) {
  g.campaignSeed = 0xABC;
  typeLevel("3");
  refreshChoice(g);
  const World w = levelWorld(g, 2);
  EXPECT_EQ(line(), w.name + " • " + w.zone + " | SEED 00000ABC");
}

TEST_F(MenuLine, FollowsTheFieldAndTheSeedButtons) {
  g.playRng.seed(3);
  g.campaignSeed = 1;
  typeLevel("1");
  EXPECT_FALSE(handleEvent(g, {"input", "levelInput", "", 0, 0, 0}));
  const std::string first = line();

  EXPECT_TRUE(handleEvent(g, {"click", "newSeed", "", 0, 0, 0}));
  EXPECT_NE(g.campaignSeed, 1u);
  char seed[16];
  std::snprintf(seed, sizeof seed, "%08X", g.campaignSeed);
  EXPECT_EQ(line().substr(line().size() - 15), std::string("| SEED ") + seed);
  EXPECT_NE(line(), first);

  EXPECT_TRUE(handleEvent(g, {"click", "randomLevel", "", 0, 0, 0}));
  const int picked = std::stoi(fakehost::state().elements["levelInput"].value);
  EXPECT_GE(picked, 1);
  EXPECT_LE(picked, 1000);

  typeLevel("12.9");
  handleEvent(g, {"change", "levelInput", "", 0, 0, 0});
  EXPECT_EQ(fakehost::state().elements["levelInput"].value, "12");
}

}  // namespace
}  // namespace game
