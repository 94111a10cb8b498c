/*
 * Steps a small game forward and checks when starfighters arrive, how they steer, what their
 * shells cost and what damage they take, then tests the laser's beam against a sphere on its own.
 * centauriField gives a fresh field in play, and tick moves the clock, the ships and the shots
 * together. Where one behaviour is under test, the reserve is set to 0 and a hand-built Ship is
 * pushed, so that no other fighter joins in.
 */
#include "hazards/ships.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/math.h"
#include "combat/sector_flow.h"
#include "hazard_fixtures.h"
#include "weapons/laser_lock.h"

namespace game {
namespace {

using testing::openField;
using testing::STEP;

Game centauriField() {
  Game g = openField(WorldId::Centauri);
  g.page.mode = Mode::Play;
  g.run.premium = true;
  resetShips(g);
  return g;
}

// The clock moves first, so both updates see the time at the end of the step. Ships go before
// shots, so a shell fired in a step is already in the list when the shots are updated.
void tick(Game& g, int steps = 1) {
  for (int i = 0; i < steps; ++i) {
    g.run.clock += STEP;
    updateShips(g, STEP);
    updateShots(g, STEP, nullptr, hitSkyHazards);
  }
}

TEST(Starfighters, NoneOutsideTheCentauriSector) {
  Game g = openField();
  g.page.mode = Mode::Play;
  resetShips(g);
  EXPECT_EQ(airCount(g), 0);
  g.run.clock = 10;
  updateShips(g, STEP);
  EXPECT_TRUE(g.sector.ships.empty());
}

TEST(Starfighters, AThirdWaitsForAKillAndThenComesWithin4s) {
  Game g = centauriField();
  g.sector.p.hp = 1e6;  // their fire is not what this is about
  EXPECT_EQ(airCount(g), SHIP_RESERVE);
  tick(g, static_cast<int>(2 / STEP) + 1);
  ASSERT_EQ(g.sector.ships.size(), 1u);
  EXPECT_EQ(g.sector.specialLine.text, "CENTAURI • HOSTILE STARFIGHTER");
  EXPECT_EQ(g.sector.ships[0].side, 1);
  tick(g, static_cast<int>(11 / STEP) + 1);
  ASSERT_EQ(g.sector.ships.size(), 2u);
  EXPECT_EQ(g.sector.ships[1].side, -1);
  tick(g, static_cast<int>(30 / STEP));
  EXPECT_EQ(g.sector.ships.size(), 2u) << "at most two in the air";
  EXPECT_EQ(g.sector.shipReserve, SHIP_RESERVE - 2);
  const double score = g.run.score;
  damageShip(g, g.sector.ships[0].id, 4);
  EXPECT_EQ(g.run.score - score, SHIP_POINTS);
  EXPECT_EQ(g.sector.specialLine.text, "STARFIGHTER DESTROYED • +1350");
  ASSERT_EQ(g.sector.ships.size(), 1u);
  const double killed = g.run.clock;
  while (g.sector.ships.size() < 2 && g.run.clock < killed + 10) tick(g);
  EXPECT_LE(g.run.clock - killed, SHIP_NEXT_AFTER_KILL + STEP);
  // airCount adds the waiting ships to those flying: three have left the reserve and two are up,
  // so SHIP_RESERVE - 3 + 2.
  EXPECT_EQ(airCount(g), SHIP_RESERVE - 1);
}

TEST(Starfighters, AShellFromTheAirCosts12ArmourAsAirborneFire) {
  // The second value leaves nothing after a 12-point shell, which must already count as death.
  for (const double armour : {100.0, 12.0}) {
    Game g = centauriField();
    g.sector.shipReserve = 0;
    Ship o;
    o.id = g.page.nextId++;
    o.x = 0;
    o.z = 60;
    o.y = 25;  // a steep shot
    // Runs out within the first tick, so exactly one shell is in the list afterwards.
    o.cool = STEP / 2;
    o.a = PI;
    g.sector.ships.push_back(o);
    g.sector.p.hp = armour;
    tick(g);
    ASSERT_EQ(g.sector.shots.size(), 1u);
    const Shot& s = g.sector.shots[0];
    EXPECT_NEAR(math::hypot(math::hypot(s.dx, s.dz), s.dy), 1, 1e-12) << "a 3D unit direction";
    for (int i = 0; i < 6 * 60 && g.sector.p.hp == armour; ++i) tick(g);
    EXPECT_EQ(g.sector.p.hp, armour - SHIP_SHELL_DAMAGE);
    if (armour <= SHIP_SHELL_DAMAGE) {
      EXPECT_TRUE(g.run.dead);
      EXPECT_EQ(g.run.deathCause, HitCause::AirborneFire);
    }
  }
}

TEST(Starfighters, BreaksAwayWhenCloseAndClosesInFromAfar) {
  struct Case {
    double distance, off;  // wanted heading off the bearing to the player
  };
  // The offsets are in radians: 1.95 is more than a quarter turn (1.57), so that ship gains
  // distance, while 1.15 closes in at a slant and .28 almost directly.
  for (const Case c : {Case{30, 1.95}, Case{60, 1.15}, Case{100, .28}}) {
    Game g = centauriField();
    g.sector.shipReserve = 0;
    Ship o;
    o.id = 1;
    o.z = -c.distance;
    o.cool = 100;
    o.a = c.off;  // already on the wanted heading (the player lies at bearing 0)
    g.sector.ships.push_back(o);
    tick(g);
    EXPECT_NEAR(g.sector.ships[0].a, c.off, 1e-3) << c.distance;
  }
}

TEST(Starfighters, PlayerShellsTakeOneRocketsTwo) {
  Game g = centauriField();
  g.sector.shipReserve = 0;
  Ship o;
  o.id = g.page.nextId++;
  o.z = 20;
  o.y = 1.6;
  o.cool = 100;
  g.sector.ships.push_back(o);
  testing::playerShot(g, {0, 1.6, 16.5}, false);
  testing::flyShots(g);
  // A ship starts with 4 hp: the shell leaves 3 and the rocket then takes 2, leaving 1.
  EXPECT_EQ(g.sector.ships[0].hp, 3);
  testing::playerShot(g, {0, 1.6, 16.5}, true);
  testing::flyShots(g);
  EXPECT_EQ(g.sector.ships[0].hp, 1);
}

TEST(Laser, BeamSphere) {
  AimCandidate o;
  o.x = 0;
  o.z = 10;
  o.y = 2;
  o.r = 1;
  o.air = true;
  struct Case {
    Vec3 a, b;
    // The fraction of the way from a to b: entering at z = 9 on a beam 20 long gives 9 / 20 = .45.
    double t;  // infinity for a miss
  };
  const double miss = std::numeric_limits<double>::infinity();
  const Case table[] = {
      {{0, 2, 0}, {0, 2, 20}, .45},    // enters at z = 9
      {{0, 2, 10.5}, {0, 2, 20}, 0},   // starts inside
      {{0, 2, 0}, {0, 2, 5}, miss},    // stops short
      {{3, 2, 0}, {3, 2, 20}, miss},   // passes by
      {{0, 2, 20}, {0, 2, 30}, miss},  // points away
      {{5, 5, 5}, {5, 5, 5}, miss},    // no length
  };
  for (const Case& c : table) {
    const double t = beamSphere(o, c.a, c.b);
    // Misses are compared apart, since the difference of two infinities is NaN and fits no
    // tolerance.
    if (std::isinf(c.t))
      EXPECT_TRUE(std::isinf(t)) << c.a.x << "," << c.a.z << " " << t;
    else
      EXPECT_NEAR(t, c.t, 1e-12) << c.a.z;
  }
}

}  // namespace
}  // namespace game
