/*
 * Tries out the plasma pulse and the ghost decoy on an open field in Play mode. A test puts foes,
 * props, shells or missiles straight into the sector, uses the device, then reads the sector's
 * lists, the score and the defence line's text. No time passes unless a test steps the game
 * itself, so a pulse can be judged the moment it is fired. The decoy tests place their missile or
 * foe before deploying, because they check what the decoy does to threats already there.
 */
#include "weapons/devices.h"

#include <gtest/gtest.h>

#include "../combat/combat_fixtures.h"
#include "combat/field_devices.h"
#include "hazards/sky.h"
#include "hazards/turrets.h"
#include "weapons/lock.h"

namespace game {
namespace {

using testing::addFoe;
using testing::addProp;
using testing::addShell;
using testing::openField;
using testing::STEP;

Game field() {
  Game g = openField();
  g.page.mode = Mode::Play;
  return g;
}

// Looks the prop up by id, since a reference kept from addProp may not outlive props being added
// or removed.
bool hasProp(const Game& g, uint32_t id) {
  for (const Prop& o : g.sector.props)
    if (o.id == id) return true;
  return false;
}

TEST(PlasmaPulse, ReachesThirtySixMetresAndNoFurther) {
  struct Case {
    double d;
    bool destroyed;
  };
  for (const Case c : {Case{35.9, true}, Case{36.1, false}}) {
    SCOPED_TRACE(c.d);
    Game g = field();
    // The .6 and .8 make a 3-4-5 triangle, so the foe stands exactly c.d from the tank at the
    // origin: 35.9 gives x 21.54 and z 28.72.
    addFoe(g, VehicleKind::Normal, c.d * .6, c.d * .8);
    ASSERT_TRUE(firePlasma(g, finishSkyTarget));
    EXPECT_EQ(g.sector.foes.empty(), c.destroyed);
    EXPECT_EQ(g.run.score > 0, c.destroyed);
    EXPECT_EQ(g.sector.defenseLine.text,
              std::string("PLASMA PULSE • ") + (c.destroyed ? "1" : "0") + " OBJECTS NEUTRALIZED");
  }
}

TEST(PlasmaPulse, TakesEverythingHostileInReachAndLeavesRocks) {
  Game g = field();
  Prop& cover = addProp(g, PropType::Cover, 8, 0, 3);
  cover.onTime = 1;
  cover.offTime = 20;
  cover.phase = 5;  // open: no shield, yet still blown apart
  // Copied before the next addProp, which may move the props and leave the reference dangling.
  const uint32_t coverId = cover.id;
  const uint32_t rockId = addProp(g, PropType::Rock, -8, 0, 2).id;
  Prop& turret = addProp(g, PropType::Turret, 0, 20, 2.5);
  const uint32_t turretId = turret.id;
  Missile own;  // the turret's missile, far out of reach: it goes with its launcher
  own.id = g.page.nextId++;
  own.launcher = turretId;
  own.z = 120;
  g.sector.missiles.push_back(own);
  // The order matters: the checks below read the enemy's shell as shots[0] and the player's as
  // shots[1].
  addShell(g, false, {0, 1.6, 15}, {0, 0, -1});
  addShell(g, true, {0, 1.6, 5}, {0, 0, 1});
  g.sector.devices.charges.push_back({77, {}, 3, 3, 0, 4});
  g.sector.meteor = Meteor{};
  g.sector.meteor->y = 20;
  g.sector.meteor->z = 10;

  ASSERT_TRUE(firePlasma(g, finishSkyTarget));
  EXPECT_FALSE(hasProp(g, coverId));
  EXPECT_TRUE(hasProp(g, rockId));
  EXPECT_FALSE(hasProp(g, turretId));
  EXPECT_TRUE(g.sector.missiles.empty());
  // A spent shell has its ttl set to 0 but stays in the list, so both indexes still hold after the
  // pulse.
  EXPECT_EQ(g.sector.shots[0].ttl, 0);  // the enemy's shell is spent, the player's flies on
  EXPECT_GT(g.sector.shots[1].ttl, 0);
  EXPECT_TRUE(g.sector.devices.charges.empty());
  EXPECT_TRUE(g.sector.devices.chargeBursts.empty());  // cleared, never exploded
  EXPECT_FALSE(g.sector.meteor);
  // The total is 1100, so the cover, the shell and the charge add nothing to the score.
  EXPECT_EQ(g.run.score, 350 + 750);  // the turret and the meteor; no credit for its missile
  // Turret, meteor, cover, shell and charge each draw a bolt.
  ASSERT_TRUE(g.sector.devices.plasma);
  // The turret's own missile is gone too, but it is not one of the five.
  EXPECT_EQ(g.sector.devices.plasma->targets.size(), 5u);
  EXPECT_EQ(g.sector.defenseLine.text, "PLASMA PULSE • 5 OBJECTS NEUTRALIZED");
  EXPECT_GE(g.run.impactShake, .85);
}

TEST(PlasmaPulse, AnEmptyPulseStillSpendsTheDevice) {
  Game g = field();
  ASSERT_TRUE(firePlasma(g, finishSkyTarget));
  EXPECT_TRUE(g.sector.devices.plasmaUsed);
  EXPECT_EQ(g.sector.defenseLine.text, "PLASMA PULSE • 0 OBJECTS NEUTRALIZED");
  // At 10 m the foe is well within reach, so the spent device alone explains why it survives.
  addFoe(g, VehicleKind::Normal, 0, 10);
  EXPECT_FALSE(firePlasma(g, finishSkyTarget));
  EXPECT_EQ(g.sector.foes.size(), 1u);
}

// The missile flies towards negative z, so one placed at positive z comes at the tank. The
// returned reference points into the list and holds only until missiles are added or removed.
Missile& incoming(Game& g, double x, double z) {
  Missile m;
  m.id = g.page.nextId++;
  m.launcher = 999;
  m.x = x;
  m.z = z;
  m.y = 2.5;
  m.dz = -1;
  g.sector.missiles.push_back(m);
  return g.sector.missiles.back();
}

void flyUntilGone(Game& g) {
  // The bound of 1200 steps stops a missile that never lands from hanging the test. Returning
  // therefore does not prove the list is empty; a test that relies on that must check it.
  for (int i = 0; i < 60 * 20 && !g.sector.missiles.empty(); ++i) {
    g.run.clock += STEP;
    updateMissiles(g, STEP);
  }
}

TEST(GhostDecoy, MissilesInFlightTurnToItAndBurstOnIt) {
  Game g = field();
  incoming(g, 0, 30);
  ASSERT_TRUE(deployGhost(g));
  // Moving the tank 40 m aside separates it from the decoy, so the untouched armour below shows
  // which of the two the missile went for.
  g.sector.p.x = 40;  // the tank slips away
  flyUntilGone(g);
  EXPECT_TRUE(g.sector.missiles.empty());
  EXPECT_FALSE(g.sector.devices.ghost);
  EXPECT_EQ(g.sector.defenseLine.text, "GHOST DECOY HIT • ESCAPE NOW");
  EXPECT_EQ(g.sector.p.hp, 100);
}

TEST(GhostDecoy, ADecoyedMissileKeepsToItsPlaceAfterItCollapses) {
  Game g = field();
  Missile& m = incoming(g, 0, 30);
  const uint32_t id = m.id;
  ASSERT_TRUE(deployGhost(g));
  collapseGhost(g, false);
  g.sector.p.x = 40;
  // Another way out: it still flies at the decoy's place, not the tank.
  for (int i = 0; i < 60 && !g.sector.missiles.empty(); ++i) updateMissiles(g, STEP);
  ASSERT_EQ(g.sector.missiles.size(), 1u);
  EXPECT_EQ(g.sector.missiles[0].id, id);
  // The missile carries the decoy's place itself, so it outlives the collapse. Its x is 0, where
  // the tank stood at deployment, not the 40 it moved to.
  ASSERT_TRUE(g.sector.missiles[0].decoy);
  EXPECT_EQ(g.sector.missiles[0].decoy->x, 0);
  flyUntilGone(g);
  EXPECT_EQ(g.sector.p.hp, 100);
  EXPECT_EQ(g.sector.defenseLine.text, "GHOST PROJECTION EXPIRED");  // nothing left to hit
}

TEST(GhostDecoy, SilencesTheThreatWarning) {
  Game g = field();
  addFoe(g, VehicleKind::Normal, 0, 30).aim = 1;
  updateThreat(g, STEP);
  ASSERT_TRUE(g.sector.threat.active);
  ASSERT_TRUE(deployGhost(g));
  // Checked before another update runs: deploying must silence the warning at once. The update
  // after it then shows that the foe, still aiming, does not raise it again.
  EXPECT_FALSE(g.sector.threat.active);
  updateThreat(g, STEP);
  EXPECT_FALSE(g.sector.threat.active);
  EXPECT_TRUE(g.sector.threat.list.empty());
}

}  // namespace
}  // namespace game
