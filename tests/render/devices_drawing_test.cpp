/*
 * Checks the row on which the player's barrel rests for three places of the console's panel.
 */
#include <gtest/gtest.h>

#include "../combat/combat_fixtures.h"
#include "render/devices.h"

namespace game {
namespace {

TEST(PlayerBarrel, StandsAboveTheConsoleOrAboveTheBottomEdgeWhenItIsHidden) {
  struct Case {
    const char* name;
    SlotRect dock;
    double row;
  };
  // 597 is 3 px above the panel's top; 705 is 15 px above the 720 px bottom, also when the panel
  // starts below it.
  const Case cases[] = {
      {"console shown", {300, 600, 680, 110}, 597},
      {"console hidden: no box", {0, 0, 0, 0}, 705},
      {"console below the view", {300, 760, 680, 110}, 705},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g = testing::openField();
    g.page.W = 1280;
    g.page.H = 720;
    g.page.actionsSlot = c.dock;
    EXPECT_EQ(barrelBaseRow(g), c.row);
  }
}

}  // namespace
}  // namespace game
