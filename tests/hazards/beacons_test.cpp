/*
 * Steps updateBeacons through the life of an unstable beacon: it arms when beacons.next falls due,
 * warns for BEACON_WARNING seconds, then bursts unless a shell destroys it first. Both endings
 * schedule the next beacon 25 to 55 s ahead. The tests advance run.clock themselves, because the
 * due time is measured against it.
 */
#include "hazards/beacons.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/numeric.h"
#include "game/props.h"
#include "hazard_fixtures.h"

namespace game {
namespace {

using testing::addProp;
using testing::openField;
using testing::STEP;

Prop& beaconAt(Game& g, double x, double z) {
  Prop& o = addProp(g, PropType::Target, x, z, 1.5);
  o.hp = 1;
  return o;
}

// Moves the clock before the update, and stops early once the player is dead.
void tick(Game& g, int steps = 1) {
  for (int i = 0; i < steps && !g.run.dead; ++i) {
    g.run.clock += STEP;
    updateBeacons(g, STEP);
  }
}

Game playField() {
  Game g = openField();
  g.page.mode = Mode::Play;
  // Due at once: the first tick in play arms a beacon.
  g.sector.beacons.next = 0;
  return g;
}

TEST(Beacons, BlastDamageAndMessagesByDistance) {
  struct Case {
    double distance, damage;
    const char* message;
  };
  // The damages fit a straight fall-off over 14 m with fractions rounded up: at 7 m, 35 * (1 - 7 /
  // 14) = 17.5 becomes 18, and at 13.9 m 0.25 becomes 1. Messages reach further, to 65 m.
  for (const Case c :
       {Case{0, 35, "BEACON BLAST • -35% ARMOR"}, Case{7, 18, "BEACON BLAST • -18% ARMOR"},
        Case{13.9, 1, "BEACON BLAST • -1% ARMOR"}, Case{14, 0, "BEACON EXPLODED"},
        Case{64, 0, "BEACON EXPLODED"}, Case{66, 0, ""}}) {
    SCOPED_TRACE(c.distance);
    Game g = playField();
    beaconAt(g, c.distance, 0);
    tick(g);
    ASSERT_TRUE(g.sector.props[0].armed);
    EXPECT_EQ(g.sector.defenseLine.text, c.distance < 65 ? "BEACON UNSTABLE • KEEP CLEAR" : "");
    tick(g, static_cast<int>(BEACON_WARNING / STEP) + 2);
    EXPECT_TRUE(g.sector.props.empty());
    EXPECT_DOUBLE_EQ(100 - g.sector.p.hp, c.damage);
    EXPECT_EQ(g.sector.defenseLine.text, c.message);
    EXPECT_EQ(g.run.score, 0);
    ASSERT_FALSE(g.sector.fx.empty());
    for (const Effect& q : g.sector.fx) EXPECT_EQ(q.kind, EffectKind::BeaconShard);
    // The clock may run up to two steps past the burst, hence the slack below 25.
    EXPECT_GE(g.sector.beacons.next - g.run.clock, 25 - 2 * STEP);
    EXPECT_LE(g.sector.beacons.next - g.run.clock, 55);
  }
}

TEST(Beacons, ShootingTheUnstableBeaconScoresAndPreventsTheBlast) {
  Game g = playField();
  beaconAt(g, 0, 6);
  tick(g);
  ASSERT_TRUE(g.sector.props[0].armed);
  testing::addShell(g, true, {0, 1.2, 2}, {0, 0, 1});
  // Only shots move here; the clock stands still, so the warning cannot run out meanwhile.
  for (int i = 0; i < 30 && !g.sector.props.empty(); ++i) updateShots(g, STEP);
  ASSERT_TRUE(g.sector.props.empty());
  tick(g);
  EXPECT_EQ(g.run.score, 100);
  EXPECT_GE(g.sector.beacons.next - g.run.clock, 25 - STEP);
  EXPECT_LE(g.sector.beacons.next - g.run.clock, 55);
  tick(g, static_cast<int>(BEACON_WARNING / STEP) + 2);
  EXPECT_EQ(g.sector.p.hp, 100);
  EXPECT_TRUE(g.sector.beacons.bursts.empty());
}

TEST(Beacons, NoHazardInTheDemoNorWithoutBeacons) {
  Game g = playField();
  g.page.mode = Mode::Demo;
  beaconAt(g, 5, 5);
  tick(g, 60);
  EXPECT_FALSE(g.sector.props[0].armed);
  g.page.mode = Mode::Play;
  setProps(g.sector, {});
  tick(g);
  // With no beacon left the due time becomes infinite, so nothing can arm.
  EXPECT_TRUE(std::isinf(g.sector.beacons.next));
}

TEST(Beacons, TheUnstableBeaconSpinsUpWithinOneTurn) {
  Game g = playField();
  beaconAt(g, 30, 30);
  tick(g, static_cast<int>(3.9 / STEP));
  const Prop& o = g.sector.props[0];
  EXPECT_GE(o.a, 0);
  EXPECT_LT(o.a, TAU);
  EXPECT_GE(o.beaconSpin, 0);
  EXPECT_LT(o.beaconSpin, TAU);
}

}  // namespace
}  // namespace game
