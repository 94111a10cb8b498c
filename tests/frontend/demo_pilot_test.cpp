/*
 * Pins down which keys demoAI holds for a given field. Each test sets up an open field with the
 * player at the origin facing +z, calls demoAI and reads the answer back from g.input.keys. There
 * is no simulation step in between, so position, speed and clock are exactly what the test wrote.
 */
#include "frontend/demo_pilot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "../combat/combat_fixtures.h"

namespace game {
namespace {

using testing::addFoe;
using testing::addProp;
using testing::openField;

// Collects in the fixed order of this list, so expected vectors must name their keys in the same
// order. Other keys are left out, which is why M needs its own check.
std::vector<HeldKey> held(const Game& g) {
  std::vector<HeldKey> out;
  for (HeldKey k : {HeldKey::ArrowUp, HeldKey::ArrowDown, HeldKey::ArrowLeft, HeldKey::ArrowRight,
                    HeldKey::Space})
    if (g.input.keys.has(k)) out.push_back(k);
  return out;
}

TEST(DemoPilot, TurnsDrivesAndFiresByBearingAndDistance) {
  struct Case {
    const char* what;
    double x, z;
    std::vector<HeldKey> keys;
  };
  const Case cases[] = {
      {"far and straight ahead: drive and fire", 0, 60, {HeldKey::ArrowUp, HeldKey::Space}},
      {"close ahead: stand and fire", 0, 20, {HeldKey::Space}},
      {"beyond the gun's reach: only drive", 0, 120, {HeldKey::ArrowUp}},
      {"a little to the right: turn, drive, hold fire",
       std::sin(.3) * 60,
       std::cos(.3) * 60,
       {HeldKey::ArrowUp, HeldKey::ArrowRight}},
      {"behind on the left: turn only", -30, -40, {HeldKey::ArrowLeft}},
  };
  for (const Case& c : cases) {
    Game g = openField();
    g.input.keys.press(HeldKey::M);  // a key from an earlier frame is let go
    addFoe(g, VehicleKind::Normal, c.x, c.z);
    demoAI(g);
    EXPECT_EQ(held(g), c.keys) << c.what;
    EXPECT_FALSE(g.input.keys.has(HeldKey::M)) << c.what;
  }
}

TEST(DemoPilot, GoesForTheNearestOfVehiclesTurretsAndBeacons) {
  Game g = openField();
  // Behind on the left at about 70.7 m, it would call for ArrowLeft. The target at about 14.1 m on
  // the right wins.
  addFoe(g, VehicleKind::Normal, -50, -50);
  addProp(g, PropType::Rock, 0, -10, 2);  // not a target
  addProp(g, PropType::Target, 10, -10, 1.5);
  demoAI(g);
  EXPECT_EQ(held(g), std::vector<HeldKey>{HeldKey::ArrowRight});
}

TEST(DemoPilot, WithNothingLeftTurnsOnTheSpot) {
  Game g = openField();
  demoAI(g);
  EXPECT_EQ(held(g), std::vector<HeldKey>{HeldKey::ArrowRight});
}

TEST(DemoPilot, BacksOutWhenStandingInEveryThirdSixSecondSpell) {
  Game g = openField();
  addFoe(g, VehicleKind::Normal, 0, 60);
  // Spells count from 0, so the third one runs from 12 to 18 s.
  g.run.clock = 13;  // floor(13 / 6) = 2
  demoAI(g);
  EXPECT_TRUE(g.input.keys.has(HeldKey::ArrowDown));
  g.sector.p.speed = 3;  // moving: not stuck
  demoAI(g);
  EXPECT_FALSE(g.input.keys.has(HeldKey::ArrowDown));
  g.sector.p.speed = 0;
  g.run.clock = 7;  // floor(7 / 6) = 1
  demoAI(g);
  EXPECT_FALSE(g.input.keys.has(HeldKey::ArrowDown));
}

}  // namespace
}  // namespace game
