/*
 * Covers a meteor from its due time to its end, which is either an impact or a kill by a player's
 * shot. An impact sends out a shock wave and leaves a crater with a broken rim of props; a kill
 * scores and leaves no crater. Either way the next meteor is scheduled 28 to 48 s ahead. Tests
 * step updateMeteor with a clock they advance themselves, or move shots alone with flyShots.
 */
#include "hazards/meteors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "base/math.h"
#include "base/numeric.h"
#include "combat/explosions.h"
#include "combat/shells.h"
#include "hazard_fixtures.h"

namespace game {
namespace {

using testing::flyShots;
using testing::openField;
using testing::playerShot;
using testing::STEP;

// Replaces any meteor in the sector. Without sideways speed it falls straight down, so the
// distance given here is also the distance of the impact.
Meteor& meteorAt(Game& g, double x, double y, double z) {
  Meteor m;
  m.x = x;
  m.y = y;
  m.z = z;
  m.vx = m.vz = 0;
  g.sector.meteor = m;
  return *g.sector.meteor;
}

TEST(Meteors, ShockWaveDamageFallsOffToNothingAtTwentyFourMetres) {
  struct Case {
    double distance, damage;
  };
  // The fall-off is not a straight line: halfway out, at 12 m, the damage is 25 and not 22.5.
  for (const Case c : {Case{0, 45}, Case{12, 25}, Case{23.9, 1}, Case{24, 0}}) {
    SCOPED_TRACE(c.distance);
    Game g = openField();
    g.page.mode = Mode::Play;
    // Impact comes at a height of 1.5 m and the fall is 1.55 m/s, so the remaining 0.1 m takes
    // about 0.065 s, within the 10 steps below.
    meteorAt(g, c.distance, 1.6, 0);
    for (int i = 0; i < 10 && g.sector.meteor; ++i) {
      g.run.clock += STEP;
      updateMeteor(g, STEP);
    }
    ASSERT_FALSE(g.sector.meteor);
    EXPECT_DOUBLE_EQ(100 - g.sector.p.hp, c.damage);
    if (c.damage == 0) {
      EXPECT_EQ(g.sector.meteorLine.text, "METEOR SURFACE IMPACT");
    } else {
      EXPECT_GE(g.run.impactShake, 1.3);
    }
    if (c.distance == 12) {
      EXPECT_EQ(g.sector.meteorLine.text, "METEOR SHOCKWAVE • -25% ARMOR");
    }
    ASSERT_TRUE(g.sector.meteorShock);
    EXPECT_GE(g.sector.meteorDue - g.run.clock, 28);
    EXPECT_LE(g.sector.meteorDue - g.run.clock, 48);
  }
}

TEST(Meteors, TheImpactRimHasTwoOppositeGapsAndNeverBreaks) {
  Game g = openField();
  Meteor m;
  m.x = 40;
  m.z = -30;
  m.a = .7;
  addImpactCrater(g, m);
  ASSERT_EQ(g.sector.terrain.craters.size(), 1u);
  const Crater c = g.sector.terrain.craters[0];
  EXPECT_TRUE(c.impact);
  EXPECT_EQ(c.n, 18);
  EXPECT_GE(c.r, 11);
  EXPECT_LE(c.r, 15);
  // 18 slots less the 4 of the gaps.
  ASSERT_EQ(g.sector.props.size(), 14u);
  // Each standing segment sits on the middle bearing of its slot; the gaps' slots are empty.
  for (int i = 0; i < 18; ++i) {
    // A slot spans 20 degrees, so slot 0 has its middle 10 degrees past the phase and slot 2 at
    // 50.
    const double mid = c.phase + (i + .5) * TAU / 18;
    const double x = c.x + math::sin(mid) * c.r, z = c.z + math::cos(mid) * c.r;
    const bool standing = std::any_of(
        g.sector.props.begin(), g.sector.props.end(),
        [&](const Prop& o) { return std::fabs(o.x - x) < 1e-9 && std::fabs(o.z - z) < 1e-9; });
    // Slots 2 and 11, like 3 and 12, are nine slots apart, which is 180 degrees: the gaps face
    // each other.
    const bool gap = i == 2 || i == 3 || i == 11 || i == 12;
    EXPECT_EQ(standing, !gap) << "segment " << i;
  }
  for (const Prop& o : g.sector.props) {
    EXPECT_EQ(o.type, PropType::ImpactRim);
    ASSERT_TRUE(o.model);
    EXPECT_EQ(o.model->v.size(), 6u);
    EXPECT_EQ(o.model->e->size(), 11u);
    EXPECT_GT(o.r, 2);
  }
  // A rocket into the rim bursts on it and leaves it standing.
  const Prop& first = g.sector.props[0];
  // Bearings are measured from +z towards +x, hence atan2(x, z). The shot starts 5 m short of the
  // segment on the line from the origin.
  const double towards = math::atan2(first.x, first.z);
  Shot& r = playerShot(g, {first.x - math::sin(towards) * 5, 1, first.z - math::cos(towards) * 5},
                       true, 30);
  // playerShot sends its shot along +z, so it has to be turned towards the rim.
  r.dx = math::sin(towards);
  r.dz = math::cos(towards);
  testing::flyShots(g, 30);
  // Destroying a segment directly by its id must have no effect either.
  destroyFigure(g, g.sector.props[1].id);
  EXPECT_EQ(g.sector.props.size(), 14u);
}

TEST(Meteors, ShootingTheMeteorScoresAndSchedulesTheNext) {
  Game g = openField();
  g.page.mode = Mode::Play;
  meteorAt(g, 0, 20, 30);
  // A finished lock on the meteor, to show that the kill releases it.
  g.sector.lock.target = hazardTarget(TargetRef::Kind::Meteor);
  g.sector.lock.progress = 1;
  playerShot(g, {0, 20, 28}, false);
  flyShots(g, 10);
  EXPECT_FALSE(g.sector.meteor);
  EXPECT_EQ(g.run.score, METEOR_POINTS);
  EXPECT_EQ(g.sector.meteorLine.text, "METEOR DESTROYED +750 PTS");
  EXPECT_EQ(g.sector.lock.target.kind, TargetRef::Kind::None);
  EXPECT_GE(g.sector.meteorDue - g.run.clock, 28);
  EXPECT_LE(g.sector.meteorDue - g.run.clock, 48);
  EXPECT_EQ(g.sector.fx.size(), 18u);
  EXPECT_TRUE(g.sector.props.empty());  // no crater from a kill
  EXPECT_EQ(g.sector.p.hp, 100);
  // Enemy fire passes it by.
  meteorAt(g, 0, 1.6, 30);
  testing::addShell(g, false, {0, 1.6, 28}, {0, 0, 1});
  flyShots(g, 10);
  EXPECT_TRUE(g.sector.meteor);
}

TEST(Meteors, OneFallsWhenDueAndStrikesAfterItsDescent) {
  Game g = openField();
  g.page.mode = Mode::Play;
  g.sector.meteorDue = 1;
  int steps = 0;
  while (!g.sector.meteor && steps < 200) {
    g.run.clock += STEP;
    updateMeteor(g, STEP);
    ++steps;
  }
  ASSERT_TRUE(g.sector.meteor);
  EXPECT_NEAR(g.run.clock, 1, STEP + 1e-9);
  EXPECT_EQ(g.sector.meteorLine.text, "METEOR DETECTED • LOCATE ON RADAR");
  // A copy, since the optional is empty after the impact and the fall time is worked out from the
  // starting height.
  const Meteor m = *g.sector.meteor;
  const double d = math::hypot(m.x, m.z);
  EXPECT_GE(d, 58 - 1e-9);
  EXPECT_LE(d, 110 + 1e-9);
  EXPECT_GE(m.y, 34);
  EXPECT_LE(m.y, 48);
  EXPECT_NEAR(math::hypot(m.vx, m.vz), 1.25, 1e-12);
  // From 34 m the fall takes about 21 s and from 48 m 30 s, so the limit of 60 s below is ample.
  const double fall = (m.y - 1.5) / 1.55;
  const double start = g.run.clock;
  while (g.sector.meteor && g.run.clock < start + 60) {
    g.run.clock += STEP;
    updateMeteor(g, STEP);
  }
  EXPECT_FALSE(g.sector.meteor);
  EXPECT_NEAR(g.run.clock - start, fall, 2 * STEP);
  // The full rim shows that a scheduled impact leaves its crater too.
  EXPECT_EQ(g.sector.props.size(), 14u);
}

}  // namespace
}  // namespace game
