/*
 * Exercises the timed charges that heavier vehicles drop and the ghost decoy that the player
 * deploys. Both live in g.sector.devices and end by the clock, so step advances g.run.clock before
 * it calls updateTacticalDevices. The charge tests go from the damage curve to the drop rules and
 * then to a full countdown with its blast. The decoy tests follow it from deployment to its end,
 * either by time or by an enemy shell, and check where enemies aim.
 */
#include "combat/field_devices.h"

#include <gtest/gtest.h>

#include "base/numeric.h"
#include "combat/aim.h"
#include "combat/shells.h"
#include "combat_fixtures.h"
#include "weapons/devices.h"

namespace game {
namespace {

using testing::addFoe;
using testing::openField;
using testing::STEP;

void step(Game& g) {
  g.run.clock += STEP;
  updateTacticalDevices(g, STEP);
}

TEST(TimedCharges, DamageFallsOffToNothingAtTwelveMetres) {
  struct Case {
    double d, damage;
  };
  // Damage falls in a straight line from 30 to 0 over 12 m, so 6 m gives 15. At 11.9 m the line
  // gives only .25, yet the expected damage is a whole point; at 12 m it is 0.
  for (const Case c : {Case{0, 30}, Case{6, 15}, Case{11.9, 1}, Case{12, 0}, Case{30, 0}}) {
    SCOPED_TRACE(c.d);
    EXPECT_EQ(chargeDamage(c.d), c.damage);
  }
}

TEST(TimedCharges, DropRules) {
  struct Case {
    const char* name;
    VehicleKind cls;
    double distance;  // from the player, straight ahead
    double clock;     // when the vehicle's step ends
    double spawned;   // when it arrived
    double chargeAt;  // an earlier charge this far ahead of the player, 0 for none
    int earlier;      // charges already elsewhere on the field
    bool drops;
  };
  const Case cases[] = {
      {"heavy in range", VehicleKind::Heavy, 15, 20, 0, 0, 0, true},
      {"siege", VehicleKind::Siege, 15, 20, 0, 0, 0, true},
      {"mammoth", VehicleKind::Mammoth, 15, 20, 0, 0, 0, true},
      {"hunter", VehicleKind::Hunter, 15, 20, 0, 0, 0, true},
      {"hammer", VehicleKind::Hammer, 15, 20, 0, 0, 0, true},
      {"a light class never", VehicleKind::Normal, 15, 20, 0, 0, 0, false},
      {"too near", VehicleKind::Heavy, 4, 20, 0, 0, 0, false},
      {"too far", VehicleKind::Heavy, 26, 20, 0, 0, 0, false},
      {"another charge within 8 m", VehicleKind::Heavy, 15, 20, 0, 20, 0, false},
      {"another charge beyond 8 m", VehicleKind::Heavy, 15, 20, 0, 24, 0, true},
      {"six on the field", VehicleKind::Heavy, 15, 20, 0, 0, MAX_CHARGES, false},
      {"five on the field", VehicleKind::Heavy, 15, 20, 0, 0, MAX_CHARGES - 1, true},
      {"arrived under 9 s ago", VehicleKind::Heavy, 15, 8.9, 0, 0, 0, false},
      {"arrived 9 s ago", VehicleKind::Heavy, 15, 39, 30, 0, 0, true},
      {"arrived late, 5 s ago", VehicleKind::Heavy, 15, 35, 30, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g = openField();
    g.run.clock = c.clock;
    Foe& o = addFoe(g, c.cls, 0, c.distance, PI);  // facing the player
    o.spawned = c.spawned;
    // The 8 m spacing is measured from the vehicle, not from the drop point. With the vehicle at
    // 15, a charge at 24 is 9 m away and allows the drop, although the new charge lands at 17.8,
    // only 6.2 m from it.
    if (c.chargeAt > 0) g.sector.devices.charges.push_back({99, {}, 0, c.chargeAt, 0, 100});
    // These lie far from the vehicle, so only their number can prevent the drop, not the spacing
    // rule.
    for (int i = 0; i < c.earlier; ++i)
      g.sector.devices.charges.push_back({100u + i, {}, 100.0 + 20 * i, -100, 0, 100});
    const std::size_t before = g.sector.devices.charges.size();
    EXPECT_EQ(maybeDropCharge(g, o), c.drops);
    EXPECT_EQ(g.sector.devices.charges.size(), before + (c.drops ? 1 : 0));
    if (!c.drops) continue;
    const TimedCharge& dropped = g.sector.devices.charges.back();
    EXPECT_NEAR(dropped.z, c.distance + 2.8, 1e-9);  // behind it, away from the player
    EXPECT_NEAR(dropped.end, c.clock + CHARGE_SECONDS, 1e-9);
    EXPECT_EQ(dropped.source.id, o.id);
    ASSERT_TRUE(o.nextCharge);
    // The vehicle's next drop is set 20 to 32 s after this one.
    EXPECT_GE(*o.nextCharge, c.clock + 20);
    EXPECT_LT(*o.nextCharge, c.clock + 32);
    EXPECT_EQ(g.sector.defenseLine.text, "WARNING • TIMED CHARGE DETECTED");
    // Its own next time holds it back, however close it stays.
    g.sector.devices.charges.clear();
    // With the field emptied, neither the limit nor the spacing can be the cause of this refusal.
    EXPECT_FALSE(maybeDropCharge(g, o));
  }
}

TEST(TimedCharges, BlastAfterFourAndAHalfSecondsHurtsWithinReach) {
  struct Case {
    double d, armourLeft;
  };
  for (const Case c : {Case{0, 70}, Case{6, 85}, Case{12, 100}}) {
    SCOPED_TRACE(c.d);
    Game g = openField();
    g.page.mode = Mode::Play;
    Foe& o = addFoe(g, VehicleKind::Heavy, 0, 15, 0);
    // An arrival at -20 puts the 9 s wait in the past without moving the clock.
    o.spawned = -20;
    ASSERT_TRUE(maybeDropCharge(g, o));
    // The charge is moved to the distance under test, measured from the player at the origin; its
    // countdown is left as it was.
    g.sector.devices.charges.back().x = c.d;
    g.sector.devices.charges.back().z = 0;
    int steps = 0;
    // The step limit keeps a charge that does not go off from hanging the test.
    while (!g.sector.devices.charges.empty() && steps < 600) {
      step(g);
      ++steps;
    }
    // The countdown is checked to within one step, since the blast can happen only on a step.
    EXPECT_NEAR(steps * STEP, CHARGE_SECONDS, STEP + 1e-9);
    ASSERT_EQ(g.sector.devices.chargeBursts.size(), 1u);
    EXPECT_EQ(g.sector.p.hp, c.armourLeft);
    // At 12 m there is no damage, so that row expects no blast message.
    if (c.armourLeft < 100) {
      EXPECT_EQ(g.sector.defenseLine.text,
                "CHARGE BLAST • -" + std::to_string(static_cast<int>(100 - c.armourLeft)) + "%");
    }
    for (int i = 0; i < 61; ++i) step(g);
    EXPECT_TRUE(g.sector.devices.chargeBursts.empty());
  }
}

TEST(GhostDecoy, TakesTheEnemyAimAndExpiresAfterTwelveSeconds) {
  Game g = openField();
  g.page.mode = Mode::Play;
  g.sector.p.x = 5;
  g.sector.p.z = 7;
  ASSERT_TRUE(deployGhost(g));
  EXPECT_EQ(g.sector.defenseLine.text, "GHOST MODE • DECOY DEPLOYED");
  EXPECT_FALSE(deployGhost(g));  // once a sector
  g.sector.p.x = 40;             // the tank drives away; the decoy stays
  EXPECT_EQ(enemyAimPoint(g).x, 5);
  EXPECT_EQ(enemyAimPoint(g).z, 7);
  int steps = 0;
  while (g.sector.devices.ghost && steps < 1200) {
    step(g);
    ++steps;
  }
  EXPECT_NEAR(steps * STEP, GHOST_SECONDS, STEP + 1e-9);
  EXPECT_EQ(g.sector.defenseLine.text, "GHOST PROJECTION EXPIRED");
  // With the decoy gone, the aim returns to where the tank is now, not to where the decoy stood.
  EXPECT_EQ(enemyAimPoint(g).x, 40);
  ASSERT_TRUE(g.sector.devices.ghostFade);
  // The fade outlasts the decoy itself and must be over within 49 steps.
  for (int i = 0; i < 49; ++i) step(g);
  EXPECT_FALSE(g.sector.devices.ghostFade);
}

TEST(GhostDecoy, AnEnemyShellOnItCollapsesItAndSparesThePlayer) {
  Game g = openField();
  g.page.mode = Mode::Play;
  ASSERT_TRUE(deployGhost(g));
  // The player moves aside after deploying, which leaves the decoy alone at the origin in the
  // shell's path.
  g.sector.p.x = 30;
  // An enemy shell flying at the decoy's hull from ahead.
  testing::addShell(g, false, {0, 1.2, 6}, {0, 0, -1}, 30);
  for (int i = 0; i < 30; ++i) updateShots(g, STEP);
  EXPECT_FALSE(g.sector.devices.ghost);
  EXPECT_EQ(g.sector.defenseLine.text, "GHOST DECOY HIT • ESCAPE NOW");
  EXPECT_EQ(g.sector.p.hp, 100);
}

}  // namespace
}  // namespace game
