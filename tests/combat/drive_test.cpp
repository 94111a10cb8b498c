/*
 * Exercises the tank's motion, from single collision queries up to whole seconds of driving.
 * blocked answers whether a body may stand at a point, move takes the free parts of a step and
 * returns the distance covered, and updateDrive carries held keys through to position and height.
 * settleTank and kickTank are also called directly, to test the vertical motion alone. All state
 * lives in the Game, so each step builds on the one before.
 */
#include "combat/drive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "base/numeric.h"
#include "game/game.h"
#include "game/props.h"
#include "world/terrain.h"
#include "world/worlds.h"

namespace game {
namespace {

Prop prop(PropType type, double x, double z, double r) {
  Prop o;
  o.type = type;
  o.x = x;
  o.z = z;
  o.r = r;
  return o;
}

Foe foe(uint32_t id, double x, double z, double r) {
  Foe f;
  f.id = id;
  f.x = x;
  f.z = z;
  f.r = r;
  return f;
}

TEST(Blocked, FieldWallAndRidgeRocks) {
  Game g;
  g.sector.terrain.ridges.push_back({50, 50, 0, 5, nullptr});  // blocks within r + 4
  const Mover self = playerMover(g);
  struct Row {
    double x, z;
    bool blocked;
  };
  // The wall limit is strict: a centre at exactly 196 is still free. The ridge rock reaches 2 + 4
  // = 6 from (50, 50), so 5.9 away is blocked and 6.1 is free.
  const Row rows[] = {{196, 0, false},  {196.01, 0, true}, {0, -196.01, true},
                      {50, 55.9, true}, {50, 56.1, false}, {0, 0, false}};
  for (const Row& row : rows)
    EXPECT_EQ(blocked(g, row.x, row.z, 2, self), row.blocked) << row.x << ", " << row.z;
}

TEST(Blocked, PropsStopUnlessMovingOutOfAnOverlap) {
  Game g;
  setProps(g.sector, {prop(PropType::Rock, 0, 10, 3)});
  Mover inside = playerMover(g);
  inside.x = 0;
  inside.z = 7;                                   // already overlapping the rock (3 < 1.6 + 3)
  // The rock's centre is at z = 10, so the distance is 3 now, 3.5 after backing away and 2.5 after
  // pushing on. Both new spots still overlap, being under 4.6, so only the change in distance
  // decides.
  EXPECT_FALSE(blocked(g, 0, 6.5, 1.6, inside));  // backing away
  EXPECT_TRUE(blocked(g, 0, 7.5, 1.6, inside));   // pushing deeper
  EXPECT_TRUE(blocked(g, 0, 7, 1.6, inside));     // staying put counts as no escape
  // A body with no current position gets no exemption.
  EXPECT_TRUE(blocked(g, 0, 6.5, 1.6, Mover{}));
}

TEST(Blocked, TargetBeaconsNeverBlock) {
  Game g;
  setProps(g.sector, {prop(PropType::Target, 0, 10, 1.5)});
  EXPECT_FALSE(blocked(g, 0, 10, 1.6, Mover{}));
  // Only the type changes; position and radius stay as they were in the free case.
  g.sector.props[0].type = PropType::Turret;
  EXPECT_TRUE(blocked(g, 0, 10, 1.6, Mover{}));
}

TEST(Blocked, VehiclesAndThePlayerBlockOthersButNotThemselves) {
  Game g;
  g.sector.p.x = 0;
  g.sector.p.z = 0;
  g.sector.foes = {foe(7, 10, 0, 2)};
  // The spot is 2 from the foe's centre, inside 1.6 + 2. The same spot is free for the foe itself,
  // because a mover's own entry does not count against it.
  EXPECT_TRUE(blocked(g, 8, 0, 1.6, playerMover(g)));
  EXPECT_FALSE(blocked(g, 8, 0, 1.6, foeMover(g.sector.foes[0])));
  EXPECT_FALSE(blocked(g, 0, 0, 2, playerMover(g)));
  EXPECT_TRUE(blocked(g, 1, 0, 2, foeMover(g.sector.foes[0])));
  EXPECT_FALSE(blocked(g, 3.7, 0, 2, foeMover(g.sector.foes[0])));
}

TEST(Move, SlidesAlongObstaclesAndStopsHeadOn) {
  Game g;
  setProps(g.sector, {prop(PropType::Rock, 0, 5, 3)});  // straight ahead of the tank
  // Head on: neither part of the step is free.
  g.sector.p.z = 0.4;
  // The tank's centre starts 4.6 from the rock's, which is 1.6 + 3. A step of .1 ahead would leave
  // 4.5 and is refused, while .3 sideways alone widens the distance to about 4.61 and is free.
  EXPECT_EQ(move(g, g.sector.p, 0, .1, 1.6), 0);
  EXPECT_EQ(g.sector.p.z, .4);
  // Diagonally: the sideways part still goes through.
  const double moved = move(g, g.sector.p, .3, .1, 1.6);
  EXPECT_DOUBLE_EQ(moved, .3);
  EXPECT_DOUBLE_EQ(g.sector.p.x, .3);
  EXPECT_EQ(g.sector.p.z, .4);
  // Out in the open the whole step is taken.
  g.sector.p.x = 50;
  EXPECT_NEAR(move(g, g.sector.p, .3, .4, 1.6), .5, 1e-12);
}

TEST(Move, AVehicleSlidesAgainstTheFieldWall) {
  Game g;
  g.sector.p.x = -100;
  g.sector.foes = {foe(3, 195, 0, 2)};
  Foe& f = g.sector.foes[0];
  // The x part would bring the foe to 197, past the 196 limit for radius 2, so it is dropped and
  // the z part of 1 is all that counts as moved.
  const double moved = move(g, f, 2, 1, f.r);
  EXPECT_EQ(f.x, 195);
  EXPECT_EQ(f.z, 1);
  EXPECT_DOUBLE_EQ(moved, 1);
}

constexpr double DT = 1.0 / 60;

// A built sector on open, flat ground of the given world: nothing to hit, no hills.
Game flatGround(WorldId world = WorldId::Earth) {
  Game g;
  g.sector.built = true;
  g.sector.terrain.world = worldFor(world);
  return g;
}

void hold(Game& g, std::initializer_list<HeldKey> keys) {
  // Clearing first makes each call replace the held keys, so an empty list lets go of everything.
  g.input.keys.clear();
  for (HeldKey k : keys) g.input.keys.press(k);
}

void drive(Game& g, double seconds) {
  // Rounding matters because the quotient can fall just under a whole number, and a plain cast
  // would then lose a step. Half a second gives 30 steps.
  const int steps = static_cast<int>(std::lround(seconds / DT));
  for (int i = 0; i < steps; ++i) updateDrive(g, DT);
}

TEST(TrackCommands, KeysAndSticksMixIntoClampedTracks) {
  using K = HeldKey;
  struct Row {
    std::initializer_list<HeldKey> keys;
    double stickLeft, stickRight;
    double left, right;
  };
  // Keys and sticks add up per track before the limit of -1 to 1 applies. W with ArrowLeft gives 1
  // - 1 = 0 on the left and 1 + 1 = 2, held to 1, on the right; A with a left stick of .4 gives
  // -.6.
  const Row rows[] = {
      {{K::W}, 0, 0, 1, 1},
      {{K::ArrowUp}, 1, 1, 1, 1},  // a full stick on top of the key stays at full
      {{K::S}, 0, 0, -1, -1},
      {{K::ArrowDown, K::W}, 0, 0, 0, 0},
      {{K::W, K::S}, 0, 0, 0, 0},
      {{K::ArrowRight}, 0, 0, 1, -1},
      {{K::ArrowLeft}, 0, 0, -1, 1},
      {{K::ArrowLeft, K::ArrowRight}, 0, 0, 0, 0},
      {{K::Q, K::L}, 0, 0, 1, -1},
      {{K::A, K::O}, 0, 0, -1, 1},
      {{K::Q, K::A}, 0, 0, 0, 0},
      {{K::W, K::ArrowLeft}, 0, 0, 0, 1},
      {{}, .5, -.25, .5, -.25},
      {{K::A}, .4, 0, -.6, 0},
  };
  for (const Row& row : rows) {
    Game g;
    hold(g, row.keys);
    g.input.sticks = {row.stickLeft, row.stickRight};
    const Tracks t = trackCommands(g.input);
    EXPECT_DOUBLE_EQ(t.left, row.left) << "sticks " << row.stickLeft << ", " << row.stickRight;
    EXPECT_DOUBLE_EQ(t.right, row.right) << "sticks " << row.stickLeft << ", " << row.stickRight;
  }
}

TEST(Drive, OpposedTracksTurnOnTheSpot) {
  using K = HeldKey;
  struct Row {
    std::initializer_list<HeldKey> keys;
    Mode mode;
    double turned;  // radians after one second
  };
  const Row rows[] = {
      {{K::Q, K::L}, Mode::Demo, 1.9},
      {{K::A, K::O}, Mode::Demo, -1.9},
      {{K::ArrowRight}, Mode::Play, 1.9},  // sub-stepped arrow turning
      {{K::ArrowLeft}, Mode::Demo, -1.9},
  };
  for (const Row& row : rows) {
    Game g = flatGround();
    g.page.mode = row.mode;
    hold(g, row.keys);
    drive(g, 1);
    const Player& p = g.sector.p;
    EXPECT_NEAR(p.a, row.turned, 1e-9);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.z, 0);
    EXPECT_EQ(p.speed, 0);
    // The treads run against each other.
    EXPECT_NEAR(g.run.trackPhase[0], row.turned / 1.9 * 2.7, 1e-9);
    // Dividing by 1.9 leaves just the sign of the turn, so a right turn expects 2.7 on tread 0 and
    // -2.7 on tread 1.
    EXPECT_NEAR(g.run.trackPhase[1], -row.turned / 1.9 * 2.7, 1e-9);
  }
}

TEST(Drive, TopSpeedFollowsTheWorldsDriveFactor) {
  struct Row {
    WorldId world;
    std::initializer_list<HeldKey> keys;
    double top;  // m/s, signed along the heading
  };
  const Row rows[] = {
      {WorldId::Earth, {HeldKey::W}, 17},
      {WorldId::Mercury, {HeldKey::ArrowUp}, 17 * 1.08},
      {WorldId::Earth, {HeldKey::S}, -8},
      {WorldId::Mercury, {HeldKey::ArrowDown}, -8 * 1.08},
  };
  for (const Row& row : rows) {
    Game g = flatGround(row.world);
    hold(g, row.keys);
    drive(g, 2);
    const Player& p = g.sector.p;
    // fabs keeps the tolerance positive in the reverse rows, since a negative one could not be
    // met. For Earth forward, the distance checked below is 17 * 1.75 = 29.75 m, give or take .85.
    EXPECT_NEAR(p.speed, row.top, .01 * std::fabs(row.top));
    EXPECT_EQ(p.x, 0);
    // Heading 0 drives along +z; the run-up costs about a quarter second.
    EXPECT_NEAR(p.z, row.top * (2 - .25), .05 * std::fabs(row.top));
    EXPECT_EQ(p.a, 0);
  }
}

TEST(Drive, LettingGoCoastsToRest) {
  Game g = flatGround();
  hold(g, {HeldKey::W});
  drive(g, 2);
  hold(g, {});
  drive(g, 3);
  EXPECT_NEAR(g.sector.p.speed, 0, .01);
}

TEST(Drive, TheFieldWallStopsHeadOnAndLetsADiagonalSlide) {
  struct Row {
    double heading;
    bool slides;
  };
  const Row rows[] = {{0, false}, {PI / 4, true}, {-PI / 4, true}};
  for (const Row& row : rows) {
    Game g = flatGround();
    g.sector.p.z = 185;
    g.sector.p.a = row.heading;
    hold(g, {HeldKey::W});
    drive(g, 3);
    const Player& p = g.sector.p;
    EXPECT_LE(p.z, FIELD_WALL);
    EXPECT_GT(p.z, FIELD_WALL - .5);
    if (row.slides) {
      // Along the wall at the sideways share of the top speed.
      EXPECT_GT(p.speed, 16);
      // At 45 degrees the tank gains as much x as z, so it is only about 11 across when it meets
      // the wall. More than 20 shows that it kept sliding after contact.
      EXPECT_GT(std::fabs(p.x), 20);
      EXPECT_EQ(p.x > 0, row.heading > 0);
    } else {
      EXPECT_EQ(p.speed, 0);
      EXPECT_EQ(p.x, 0);
    }
  }
}

TEST(Drive, ARockCanBeLeftButNotEntered) {
  Game g = flatGround();
  setProps(g.sector, {prop(PropType::Rock, 0, 4, 3)});  // overlaps the tank at the start
  // The centres are 4 apart, under 1.6 + 3. Driving forward would shorten that and is refused at
  // every step, while reversing lengthens it and is let through.
  hold(g, {HeldKey::W});
  drive(g, .5);
  EXPECT_EQ(g.sector.p.z, 0);
  hold(g, {HeldKey::S});
  drive(g, .5);
  EXPECT_LT(g.sector.p.z, -1);
}

// A hill across the tank's path, as the start hill stands ahead of the tank.
Game hillAhead(WorldId world) {
  Game g = flatGround(world);
  // The jump tests place the tank relative to the top at z = 28 and rely on z = 0 being flat, so
  // moving this hill means changing them too.
  g.sector.terrain.hills = {{0, 28, 10.8, 1.95}};
  return g;
}

TEST(HillJump, CrossingAHillAtSpeedJumpsOnceBelowTheCeiling) {
  for (WorldId world : {WorldId::Earth, WorldId::Mercury, WorldId::Enceladus}) {
    Game g = hillAhead(world);
    g.sector.p.z = -30;  // room to reach full speed before the hill
    hold(g, {HeldKey::W});
    int jumps = 0;
    bool wasAirborne = false;
    double highest = -1;
    // Far past the hill: even a floaty world's jump has landed well before.
    while (g.sector.p.z < 150) {
      updateDrive(g, DT);
      const Player& p = g.sector.p;
      // Counts the change from ground to air, since one jump stays airborne over many steps.
      if (p.airborne && !wasAirborne) ++jumps;
      wasAirborne = p.airborne;
      // The height is measured from where the jump began, because the ceiling applies above that
      // point and not above z-dependent ground. Starting highest at -1 makes the check for a
      // positive height fail when no jump happens.
      if (p.airborne) highest = std::max(highest, p.lift - p.jumpBase);
      ASSERT_GE(p.lift, groundHeight(g, p.x, p.z) - 1e-9);
    }
    EXPECT_EQ(jumps, 1) << worldFor(world).name;
    EXPECT_GT(highest, 0) << worldFor(world).name;
    EXPECT_LE(highest, 1.65) << worldFor(world).name;
    EXPECT_FALSE(g.sector.p.airborne) << worldFor(world).name;
    EXPECT_EQ(g.sector.p.lastJumpHill, -1) << worldFor(world).name;  // back on flat ground
  }
}

// The tank just short of the hill's top, climbing at a flattening rate.
struct Crest {
  double distance = .7;  // metres before the top
  double speed = 17;
  double prev = 1;  // the ground's rise in the step before, m/s
  double rise = .8;
  // Index of the hill last jumped from; -1 means none, and 0 is the single hill of hillAhead.
  int lastJumpHill = -1;
};

bool takesOff(const Crest& c) {
  Game g = hillAhead(WorldId::Earth);
  Player& p = g.sector.p;
  p.z = 28 - c.distance;
  p.speed = c.speed;
  p.groundRise = c.prev;
  p.lastJumpHill = c.lastJumpHill;
  const double ground = groundHeight(g, p.x, p.z);
  // The last argument is the ground height before the step. Lowering it by rise * DT, about .013 m
  // for .8 m/s, makes settleTank see that climb, which it weighs against the earlier rise in
  // groundRise.
  settleTank(g, DT, ground - c.rise * DT);
  return p.airborne;
}

TEST(HillJump, TakesOffOnlyFromAFlatteningCrestAtSpeed) {
  struct Row {
    const char* what;
    Crest crest;
    bool jumps;
  };
  // The values are distance, speed, prev, rise and lastJumpHill. Each refused row breaks the
  // condition it names; "no climb before" also lowers rise to .5, because .8 after .6 would be
  // steepening instead.
  const Row rows[] = {
      {"the crest at speed", {}, true},
      {"backwards at speed", {.7, -17, 1, .8, -1}, true},
      {"the hill last jumped from", {.7, 17, 1, .8, 0}, false},
      {"too slow", {.7, 10, 1, .8, -1}, false},
      {"too low on the hill", {5, 17, 1, .8, -1}, false},
      {"no climb before", {.7, 17, .6, .5, -1}, false},
      {"not climbing", {.7, 17, 1, 0, -1}, false},
      {"still steepening", {.7, 17, 1, 1.1, -1}, false},
      {"too steep for the speed", {.7, 11, 1, .95, -1}, false},
  };
  for (const Row& row : rows) EXPECT_EQ(takesOff(row.crest), row.jumps) << row.what;
}

TEST(HillJump, TheSameHillJumpsAgainOnlyAfterFlatGround) {
  Crest again;
  again.lastJumpHill = 0;
  // Confirms that the remembered hill blocks the jump; without this, the launch at the end would
  // prove nothing.
  ASSERT_FALSE(takesOff(again));
  // One step on flat ground forgets the hill, on the hill it is remembered.
  Game g = hillAhead(WorldId::Earth);
  Player& p = g.sector.p;
  p.lastJumpHill = 0;
  p.z = 20;  // on the hill's flank
  settleTank(g, DT, groundHeight(g, p.x, p.z));
  EXPECT_EQ(p.lastJumpHill, 0);
  p.z = 0;
  settleTank(g, DT, 0);
  EXPECT_EQ(p.lastJumpHill, -1);
  // And the crest launches again.
  p.z = 28 - .7;
  p.speed = 17;
  // Sets the earlier rise by hand, so that the launch does not depend on what the step on flat
  // ground left there.
  p.groundRise = 1;
  settleTank(g, DT, groundHeight(g, p.x, p.z) - .8 * DT);
  EXPECT_TRUE(p.airborne);
  EXPECT_EQ(p.lastJumpHill, 0);
}

TEST(Airborne, FallsUnderTheWorldsGravityNeverBelowAFloor) {
  struct Row {
    WorldId world;
    double gravity;  // m/s^2
  };
  const Row rows[] = {{WorldId::Earth, 9.81},
                      {WorldId::Jupiter, 9.81 * 1.35},
                      {WorldId::Moon, 2.6},
                      {WorldId::Enceladus, 2.6}};
  for (const Row& row : rows) {
    Game g = flatGround(row.world);
    // The kick puts the tank in the air, where gravity acts. Starting at 2.1 m/s, one step takes
    // off 9.81 / 60, about .16, on Earth but only about .04 on the worlds at the 2.6 floor.
    kickTank(g, false);
    const double before = g.sector.p.liftV;
    settleTank(g, DT, 0);
    EXPECT_NEAR((before - g.sector.p.liftV) / DT, row.gravity, 1e-9) << worldFor(row.world).name;
  }
}

TEST(Airborne, NeverRisesAboveTheCeilingAndLandsWithAShake) {
  Game g = flatGround(WorldId::Enceladus);
  Player& p = g.sector.p;
  p.airborne = true;
  p.jumpBase = 0;
  // Under a gravity of 2.6 this speed would carry the tank 100 / 5.2, about 19 m up, so the
  // ceiling has to cut the climb short.
  p.liftV = 10;  // far more than any jump gives
  double highest = 0;
  int steps = 0;
  // The step limit ends the loop even if the tank fails to land; the airborne check below then
  // reports it.
  while (p.airborne && steps < 1000) {
    settleTank(g, DT, 0);
    highest = std::max(highest, p.lift);
    ++steps;
  }
  EXPECT_DOUBLE_EQ(highest, 1.65);
  EXPECT_FALSE(p.airborne);
  EXPECT_EQ(p.lift, 0);
  EXPECT_EQ(p.liftV, 0);
  EXPECT_DOUBLE_EQ(g.run.impactShake, .2);
  // A stronger shake already running is not weakened by the landing.
  p.airborne = true;
  p.liftV = 1;
  g.run.impactShake = .5;
  while (p.airborne) settleTank(g, DT, 0);
  EXPECT_EQ(g.run.impactShake, .5);
}

TEST(Kick, LiftsByTheHitsWeightOnceUntilLanding) {
  struct Row {
    WorldId world;
    bool heavy;
    double liftV;
  };
  // This comes to about 2.93 m/s, the speed that just reaches 1.65 m under a gravity of 2.6. It
  // cuts the heavy kick of 3.1 but leaves the light one of 2.1 alone; on Earth the same sum gives
  // about 5.7, so neither is cut.
  const double lowCeiling = std::sqrt(2 * 2.6 * 1.65);  // the lightest worlds' jump ceiling
  const Row rows[] = {{WorldId::Earth, false, 2.1},
                      {WorldId::Earth, true, 3.1},
                      {WorldId::Enceladus, false, 2.1},
                      {WorldId::Enceladus, true, lowCeiling}};
  for (const Row& row : rows) {
    Game g = flatGround(row.world);
    g.sector.p.lift = .3;
    kickTank(g, row.heavy);
    Player& p = g.sector.p;
    EXPECT_TRUE(p.airborne);
    EXPECT_DOUBLE_EQ(p.liftV, row.liftV);
    EXPECT_EQ(p.jumpBase, .3);
    settleTank(g, DT, 0);
    // This must be a copy, as p refers to the live player. The step before it has already changed
    // liftV, so a second kick that started the jump over would show.
    const Player before = p;
    kickTank(g, true);  // a second hit in the air adds nothing
    EXPECT_EQ(p.liftV, before.liftV);
    EXPECT_EQ(p.lift, before.lift);
    EXPECT_EQ(p.jumpBase, before.jumpBase);
  }
}

TEST(Repair, AHeightThatIsNotANumberPutsTheTankOnTheGround) {
  struct Row {
    double lift, liftV;
    bool airborne;
  };
  const double nan = std::nan(""), inf = HUGE_VAL;
  const Row rows[] = {{nan, 0, false}, {nan, 2, true}, {1, inf, true}, {-inf, 0, false}};
  for (const Row& row : rows) {
    for (bool kick : {false, true}) {
      Game g = hillAhead(WorldId::Earth);
      Player& p = g.sector.p;
      // On top of the hill the ground is not at 0, so a repair that merely zeroed the height would
      // fail.
      p.z = 28;
      p.lift = row.lift;
      p.liftV = row.liftV;
      p.airborne = row.airborne;
      const double ground = groundHeight(g, p.x, p.z);
      if (kick) {
        // The repair has to come before the launch. In the rows already marked airborne a kick
        // would otherwise add nothing, yet here it starts a new jump from the ground at the full
        // 2.1.
        kickTank(g, false);
        EXPECT_EQ(p.jumpBase, ground);
        EXPECT_EQ(p.liftV, 2.1);
      } else {
        settleTank(g, DT, ground);
        EXPECT_EQ(p.lift, ground);
        EXPECT_EQ(p.liftV, 0);
        EXPECT_FALSE(p.airborne);
      }
    }
  }
}

TEST(DriveLoad, FollowsSpeedTurnAndThrottle) {
  using K = HeldKey;
  struct Row {
    std::initializer_list<HeldKey> keys;
    double seconds;
    double load;
  };
  // Full reverse expects 8 / 17 + .16, about .63: the share of the forward top speed plus a part
  // for the throttle. Full speed ahead would pass 1 by the same sum and is held there.
  const Row rows[] = {
      {{}, 1, 0},
      {{K::Q, K::L}, 1, .7},        // turning on the spot
      {{K::W}, 3, 1},               // full speed and throttle, clamped
      {{K::S}, 3, 8.0 / 17 + .16},  // full reverse
  };
  for (const Row& row : rows) {
    Game g = flatGround();
    hold(g, row.keys);
    // drive cannot be used here, because the load has to be updated within each step, after the
    // motion it follows.
    for (int i = 0; i < static_cast<int>(std::lround(row.seconds / DT)); ++i) {
      updateDrive(g, DT);
      updateDriveLoad(g, DT);
    }
    EXPECT_NEAR(g.run.driveLoad, row.load, 1e-3);
  }
}

}  // namespace
}  // namespace game
