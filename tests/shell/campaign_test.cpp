/*
 * Checks how the menu's level field, its seed and random buttons and the info line work together.
 * Events go in through handleEvent, and results are read from the fake host's elements and the
 * game's page state. The field counts sectors from 1, while levelChoice and levelWorld use an
 * index from 0.
 */
#include "shell/campaign.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "fake_host.h"
#include "game/game.h"
#include "shell/events.h"
#include "world/worlds.h"

namespace game {
namespace {

TEST(LevelChoice, ReadsTheMenuFieldAsASectorIndex) {
  // The rows amount to reading a number, dropping its fraction, holding it within 1 to 1000 and
  // taking one off: 12.9 gives 11, 2500 gives 999, and -5 or plain letters give 0.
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
  // The host's state is shared by the whole test program, while g is new for each test.
  void SetUp() override { fakehost::reset(); }
  std::string line() { return fakehost::state().elements["levelInfo"].text; }
  // What the page sends as the player types in the level field.
  bool typeLevel(const std::string& text) {
    return handleEvent(g, {"input", "levelInput", "", 0, 0, 0, text});
  }
  Game g;
};

TEST_F(MenuLine, NamesTheWorldAndZoneAndPadsTheSeedToEightDigits) {
  g.page.campaignSeed = 0xABC;
  EXPECT_FALSE(typeLevel("3"));  // the field keeps its own editing
  const World w = levelWorld(g, 2);
  EXPECT_EQ(line(), w.name + " • " + w.zone + " | SEED 00000ABC");
}

TEST_F(MenuLine, FollowsTheFieldAndTheSeedButtons) {
  g.page.playRng.seed(3);
  g.page.campaignSeed = 1;
  typeLevel("1");
  const std::string first = line();

  EXPECT_TRUE(handleEvent(g, {"click", "newSeed", "", 0, 0, 0}));
  EXPECT_NE(g.page.campaignSeed, 1u);
  char seed[16];
  std::snprintf(seed, sizeof seed, "%08X", g.page.campaignSeed);
  // The tail is 15 characters long: 7 for "| SEED " and 8 for the hex digits.
  EXPECT_EQ(line().substr(line().size() - 15), std::string("| SEED ") + seed);
  EXPECT_NE(line(), first);

  EXPECT_TRUE(handleEvent(g, {"click", "randomLevel", "", 0, 0, 0}));
  const int picked = std::stoi(fakehost::state().elements["levelInput"].value);
  EXPECT_GE(picked, 1);
  EXPECT_LE(picked, 1000);

  // Committing the field writes back the sector it was read as.
  handleEvent(g, {"change", "levelInput", "", 0, 0, 0, "12.9"});
  EXPECT_EQ(fakehost::state().elements["levelInput"].value, "12");
  EXPECT_EQ(levelChoice(g), 11);
}

}  // namespace
}  // namespace game
