/*
 * Checks what a hit does to the player and how a cleared sector leads on to the next one, to
 * victory or out of the Centauri sector. The damage tests call damagePlayer directly and compare
 * the run's state afterwards. The flow tests start from clearedSector, which builds a real sector
 * and then empties it, and run the whole update through play. During a clear,
 * g.sector.intermission counts up, and the sector is left once it passes three seconds.
 */
#include "combat/sector_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "combat/destruction.h"
#include "combat_fixtures.h"
#include "game/game.h"
#include "game/props.h"
#include "shell/loop.h"
#include "shell/sector.h"

namespace game {
namespace {

using testing::addFoe;
using testing::openField;
using testing::STEP;

TEST(DamagePlayer, AHitKicksFlashesAndShakesByItsWeight) {
  struct Case {
    bool heavy;
    double shake;
  };
  for (const Case c : {Case{false, .65}, Case{true, 1}}) {
    SCOPED_TRACE(c.heavy);
    Game g = openField();
    g.page.mode = Mode::Play;
    // The shake is raised to the weight of the hit, not added to: a sum would give .95 for the
    // light hit instead of .65.
    g.run.impactShake = .3;
    damagePlayer(g, 18, c.heavy);
    EXPECT_EQ(g.sector.p.hp, 82);
    EXPECT_TRUE(g.sector.p.airborne);
    EXPECT_DOUBLE_EQ(g.run.flash, .22);
    EXPECT_DOUBLE_EQ(g.run.impactShake, c.shake);
    EXPECT_FALSE(g.run.dead);
  }
}

TEST(DamagePlayer, TheLastArmourEndsTheRunAndLaterHitsChangeNothing) {
  Game g = openField();
  g.page.mode = Mode::Play;
  g.sector.p.hp = 5;
  g.sector.p.speed = 12;
  g.run.driveLoad = .8;
  g.sector.zoomTarget = 2;
  g.sector.zoomOn = true;
  g.sector.intermission = 1.5;
  // Keys and sticks are held down on purpose, to show that death in play releases them.
  g.input.keys.press(HeldKey::Space);
  g.input.sticks = {1, -1};
  const Foe& f = addFoe(g, VehicleKind::Hunter, 12, 34, 1);
  Attacker source{AttackerKind::Vehicle, f.id, f.cls, 0, 0, 0};  // where it stood when it fired
  damagePlayer(g, 9, false, source, HitCause::CannonFire);

  // A hit of 9 on 5 would leave -4; the armour stops at 0.
  EXPECT_EQ(g.sector.p.hp, 0);
  EXPECT_TRUE(g.run.dead);
  EXPECT_EQ(g.run.deathCause, HitCause::CannonFire);
  EXPECT_STREQ(hitCauseText(g.run.deathCause), "CANNON FIRE");
  EXPECT_EQ(g.run.killer.id, f.id);
  // The source was passed with zeros for its place, so 12 can only come from looking up the living
  // vehicle by its id.
  EXPECT_EQ(g.run.killer.x, 12);  // where it stands now
  EXPECT_TRUE(g.input.keys.empty());
  EXPECT_EQ(g.input.sticks[0], 0);
  EXPECT_EQ(g.sector.p.speed, 0);
  EXPECT_EQ(g.run.driveLoad, 0);
  EXPECT_FALSE(g.sector.zoomOn);
  EXPECT_EQ(g.sector.intermission, 0);
  EXPECT_TRUE(g.sector.fx.empty());  // the destruction sequence shows the end in play

  // A copy of the whole game serves as the snapshot, because the next call works on g in place.
  const Game before = g;
  damagePlayer(g, 30, true, {}, HitCause::MeteorImpact);
  EXPECT_EQ(g.sector.p.hp, before.sector.p.hp);
  EXPECT_EQ(g.run.flash, before.run.flash);
  EXPECT_EQ(g.run.impactShake, before.run.impactShake);
  EXPECT_EQ(g.run.deathCause, HitCause::CannonFire);
}

TEST(DamagePlayer, InTheDemoTheTankJustExplodes) {
  Game g = openField();
  g.page.mode = Mode::Demo;
  g.sector.p.hp = 4;
  g.input.keys.press(HeldKey::W);
  damagePlayer(g, 9);
  EXPECT_TRUE(g.run.dead);
  // Unlike in play, the debris appears at once and held keys are kept.
  EXPECT_FALSE(g.sector.fx.empty());
  EXPECT_TRUE(g.input.keys.has(HeldKey::W));
}

// A built sector with nothing left to fight.
Game clearedSector(int level, bool centauri, double hp) {
  Game g;
  g.page.campaignSeed = 0xc1ea2u;
  g.page.mode = Mode::Play;
  g.run.level = level;
  g.run.premium = centauri;
  makeWorld(g);
  // The emptying must come after makeWorld, which would otherwise fill the sector again. Vehicles,
  // both reserves, beacons and turrets all have to go for the sector to be clear.
  g.sector.foes.clear();
  g.sector.reserve = 0;
  g.sector.shipReserve = 0;  // the Centauri sector's starfighters are gone too
  std::erase_if(g.sector.props, [](const Prop& o) {
    return o.type == PropType::Target || o.type == PropType::Turret;
  });
  g.sector.p.hp = hp;
  // A position and heading other than 0 let a test see that the next sector resets them.
  g.sector.p.x = 30;
  g.sector.p.a = 1;
  return g;
}

void play(Game& g, double seconds) {
  const int steps = static_cast<int>(std::round(seconds / STEP));
  for (int i = 0; i < steps; ++i) update(g, STEP);
}

TEST(SectorFlow, ASectorClearForMoreThanThreeSecondsLeadsToTheNext) {
  Game g = clearedSector(4, false, 90);
  g.sector.p.ammo = 1;
  // The two calls stop on either side of the limit: 2.95 s is too short, and .1 s more makes 3.05.
  play(g, 2.95);
  EXPECT_EQ(g.run.level, 4);
  EXPECT_NEAR(g.sector.intermission, 2.95, 1e-9);
  play(g, .1);
  EXPECT_EQ(g.run.level, 5);
  EXPECT_EQ(g.sector.p.hp, 100);  // +25, capped
  EXPECT_EQ(g.sector.p.ammo, 5);
  EXPECT_EQ(g.sector.p.x, 0);
  EXPECT_EQ(g.sector.p.a, 0);
  EXPECT_EQ(g.sector.intermission, 0);
  EXPECT_FALSE(g.sector.foes.empty());
  EXPECT_EQ(g.page.mode, Mode::Intro) << "the next sector opens with its landing";
  EXPECT_FALSE(g.run.dead);
}

TEST(SectorFlow, ArmourRepairAfterAClearIsCappedAtFull) {
  for (const double hp : {40.0, 75.0, 90.0, 100.0}) {
    SCOPED_TRACE(hp);
    Game g = clearedSector(7, false, hp);
    play(g, 3.1);
    // The repair is 25 up to a full 100, so 40 becomes 65 while 75, 90 and 100 all end at 100.
    EXPECT_EQ(g.sector.p.hp, std::min(100.0, hp + 25));
  }
}

TEST(SectorFlow, AnInterruptedPauseContinuesWhereItStood) {
  Game g = clearedSector(2, false, 50);
  play(g, 2);
  // The long reload and the distance keep this vehicle from harming the player while it holds the
  // sector open.
  addFoe(g, VehicleKind::Normal, 0, 150, 0).cool = 100;
  play(g, 5);
  // The count neither runs on nor restarts while an enemy is present, so .95 s more brings it to
  // 2.95, still short of the limit.
  EXPECT_NEAR(g.sector.intermission, 2, 1e-9);
  g.sector.foes.clear();
  play(g, .95);
  EXPECT_EQ(g.run.level, 2);
  play(g, .1);
  EXPECT_EQ(g.run.level, 3);
}

TEST(SectorFlow, ClearingTheLastSectorWinsTheCampaign) {
  Game g = clearedSector(TOTAL_LEVELS - 1, false, 60);
  g.run.score = 1234;
  play(g, 3.1);
  EXPECT_TRUE(g.run.victory);
  // Winning also sets dead, so dead alone does not mean that the player was destroyed.
  EXPECT_TRUE(g.run.dead);
  EXPECT_EQ(g.run.score, 1234 + 2000);
  EXPECT_EQ(g.run.level, TOTAL_LEVELS - 1);
  // No repair is given after the last sector, and the level does not move past the end.
  EXPECT_EQ(g.sector.p.hp, 60);
}

TEST(SectorFlow, CompletingTheCentauriSectorKeepsAtLeastFiveRockets) {
  struct Case {
    int level, rockets, rocketsAfter, levelAfter;
  };
  // Rockets are raised to 5 but not cut: 2 becomes 5 and 7 stays 7. On the last level the level
  // number stays, and the run goes on without a victory.
  for (const Case c :
       {Case{10, 2, 5, 11}, Case{10, 7, 7, 11}, Case{TOTAL_LEVELS - 1, 3, 5, TOTAL_LEVELS - 1}}) {
    SCOPED_TRACE(::testing::Message() << c.level << " " << c.rockets);
    Game g = clearedSector(c.level, true, 80);
    g.sector.p.ammo = c.rockets;
    play(g, 3.1);
    EXPECT_FALSE(g.run.premium);
    EXPECT_FALSE(g.run.dead);
    EXPECT_EQ(g.run.score, 6000);
    EXPECT_EQ(g.sector.p.hp, 100);  // +35, capped
    EXPECT_EQ(g.run.level, c.levelAfter);
    EXPECT_EQ(g.sector.p.ammo, c.rocketsAfter);
    EXPECT_EQ(g.sector.specialLine.text, "CENTAURI COMPLETED • BONUS +6000 PTS");
    // The message lasts 7 s, so taking 7 from its end gives the moment it was set, which must lie
    // after the three seconds of waiting.
    const double shownAt = g.sector.specialLine.until - 7;  // the step that left the sector
    EXPECT_GT(shownAt, 3);
    EXPECT_LE(shownAt, g.run.clock);
  }
}

TEST(SectorFlow, BeaconsAndTurretsKeepASectorOpen) {
  for (const PropType type : {PropType::Target, PropType::Turret}) {
    Game g = clearedSector(3, false, 50);
    EXPECT_TRUE(sectorClear(g));
    addProp(g.sector, newProp(g, type, 100, 100, 2));
    EXPECT_FALSE(sectorClear(g));
  }
  Game g = clearedSector(3, false, 50);
  // Vehicles still in reserve keep the sector open even with none on the field.
  g.sector.reserve = 1;
  EXPECT_FALSE(sectorClear(g));
}

}  // namespace
}  // namespace game
