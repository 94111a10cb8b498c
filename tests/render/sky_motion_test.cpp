/*
 * Checks how the sky changes with game time, heading, zoom and sideways driving. The schedule
 * tests set the run clock by hand, let the celestial code place its streaks and comets, and gather
 * what it drew at random in a Spread, which is then held against the allowed range. The drawing
 * tests render into a draw list and read the recorded commands back, so they judge positions and
 * colours without a real canvas. The tests that use a Game reset the fake host before creating it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/math.h"
#include "base/numeric.h"
#include "draw_list_reader.h"
#include "fake_host.h"
#include "game/game.h"
#include "render/sky.h"
#include "render/weather_fx.h"
#include "world/celestial.h"
#include "world/weather.h"
#include "world/worlds.h"

namespace game {
namespace {

// The low and high ends of what a schedule gave.
struct Spread {
  // The ends start inverted, so the first value added sets both. A schedule that never fired
  // leaves them so and fails expectSpread.
  double lo = 1e9, hi = -1e9;
  void add(double v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
};

// Within [a, b], and reaching within `slack` of both ends over many draws.
void expectSpread(const Spread& s, double a, double b, double slack, const char* what) {
  // The first pair of checks must hold for every value gathered. The second pair needs enough
  // draws to come near both ends, so the slack has to grow when events are few.
  EXPECT_GE(s.lo, a) << what;
  EXPECT_LE(s.hi, b) << what;
  EXPECT_LT(s.lo, a + slack) << what;
  EXPECT_GT(s.hi, b - slack) << what;
}

TEST(SkySchedule, ANewSectorWaitsForItsFirstStreakAndComet) {
  fakehost::reset();
  Game g;
  Spread streak, comet;
  for (int i = 0; i < 400; ++i) {
    g.run.clock = 50 + i;
    // Plants a streak so that the check after the reset shows it being cleared, not merely absent
    // from the start.
    g.sector.sky.streak = SkyTransient{};
    resetCelestial(g);
    EXPECT_FALSE(g.sector.sky.streak || g.sector.sky.comet);
    streak.add(g.sector.sky.nextStreak - g.run.clock);
    // The next times are absolute clock values, so the clock is taken off to get the wait.
    comet.add(g.sector.sky.nextComet - g.run.clock);
  }
  expectSpread(streak, 8, 17, .5, "first streak");
  expectSpread(comet, 35, 85, 2, "first comet");
}

TEST(SkySchedule, StreaksAndCometsComeAndGoOnTheirClockAroundTheHeading) {
  fakehost::reset();
  Game g;
  resetCelestial(g);
  Spread streakLife, streakGap, streakOff, streakY, cometLife, cometGap, cometOff, cometY;
  double lastStreak = -1, lastComet = -1;
  int streakDirs = 0, cometDirs = 0;
  const double dt = 1.0 / 60;
  // One hour of game time in steps of a sixtieth of a second. With gaps of 75 to 160 s that gives
  // only some 30 comets, hence the wide slack on their ranges below.
  for (int step = 0; step < 60 * 3600; ++step) {
    g.run.clock = step * dt;
    // Over the hour this adds up to 64.8 radians, more than ten full turns, so the offsets from
    // the heading below have to be wrapped as well.
    g.sector.p.a = wrap(.0003 * step);  // turning slowly the whole time
    updateCelestial(g, dt);
    const SkyTransients& s = g.sector.sky;
    const double now = g.run.clock, heading = g.sector.p.a;
    // A birth time equal to the current clock marks the step on which the streak appeared, so each
    // one is recorded once however long it lasts.
    if (s.streak && s.streak->born == now) {
      if (lastStreak >= 0) streakGap.add(now - lastStreak);
      lastStreak = now;
      streakLife.add(s.streak->end - s.streak->born);
      streakOff.add(wrap(s.streak->a - heading));
      streakY.add(s.streak->y);
      // Bit 1 stands for a positive direction and bit 2 for the other, so 3 at the end means both
      // were seen.
      streakDirs |= s.streak->dir > 0 ? 1 : 2;
    }
    if (s.comet && s.comet->born == now) {
      if (lastComet >= 0) cometGap.add(now - lastComet);
      lastComet = now;
      cometLife.add(s.comet->end - s.comet->born);
      // A comet is placed around a point .40 behind the heading, against its direction: with
      // heading 1 and dir 1 that centre is .60, and the spread of .15 is measured from there.
      cometOff.add(wrap(s.comet->a - (heading - .40 * s.comet->dir)));
      cometY.add(s.comet->y);
      cometDirs |= s.comet->dir > 0 ? 1 : 2;
    }
    // Gone once its time is up.
    if (s.streak) {
      EXPECT_LT(now, s.streak->end);
    }
    if (s.comet) {
      EXPECT_LT(now, s.comet->end);
    }
  }
  expectSpread(streakLife, .85, 1.5, .1, "streak life");
  // Births fall only on steps, so a measured gap may differ from the scheduled one by up to dt.
  expectSpread(streakGap, 11 - dt, 26 + dt, 2, "streak gap");
  expectSpread(streakOff, -.4, .4, .05, "streak azimuth");
  expectSpread(streakY, .30, .43, .02, "streak height");
  expectSpread(cometLife, 10, 15, 1.5, "comet life");
  expectSpread(cometGap, 75 - dt, 160 + dt, 25, "comet gap");
  expectSpread(cometOff, -.15, .15, .05, "comet azimuth");
  expectSpread(cometY, .24, .37, .05, "comet height");
  EXPECT_EQ(streakDirs, 3);
  EXPECT_EQ(cometDirs, 3);
}

// The life here is 14 s, so each fade takes 2 s. At 100.5 the comet is a quarter of the way in,
// and .25 × .9 gives 0.225; at 113 it has 1 s left, and .5 × .9 gives 0.450.
TEST(SkySchedule, ACometFadesInAndOutOverASeventhOfItsLife) {
  fakehost::reset();
  Game g;
  g.page.W = 1280;
  g.page.H = 720;
  SkyTransient c;
  c.a = .1;
  c.y = .3;
  c.born = 100;
  c.end = 114;
  g.sector.sky.comet = c;
  struct Case {
    double t;
    const char* head;  // the head's fill: rgba 211, 255, 234 at 0.9 × the alpha
  };
  const Case table[] = {
      {100.5, "rgba(211,255,234,0.225)"}, {101, "rgba(211,255,234,0.450)"},
      {102, "rgba(211,255,234,0.900)"},   {107, "rgba(211,255,234,0.900)"},
      {113, "rgba(211,255,234,0.450)"},
  };
  for (const Case& k : table) {
    g.run.clock = k.t;
    g.frame.combat.clear();
    drawSkyTransients(g);
    const DrawList& d = g.frame.combat;
    std::string fill;
    // Each fill style overwrites the one before, so the last one set is compared.
    for (const drawlist::Command& cmd : drawlist::commands(d))
      if (cmd.op == DrawOp::FillStyle) fill = drawlist::stringArg(d, cmd);
    EXPECT_EQ(fill, k.head) << k.t;
  }
  // Just before birth and exactly at the end: the end time itself no longer belongs to the life.
  for (const double t : {99.9, 114.0}) {
    g.run.clock = t;
    g.frame.combat.clear();
    drawSkyTransients(g);
    EXPECT_TRUE(drawlist::strokedSegments(g.frame.combat).empty()) << t;
  }
}

// The top left corners of the stars' squares and the bodies' centres.
std::vector<ScreenPoint> skyPoints(Game& g) {
  g.frame.combat.clear();
  drawStars(g);
  std::vector<ScreenPoint> out;
  for (const drawlist::Command& c : drawlist::commands(g.frame.combat))
    if (c.op == DrawOp::Rect) out.push_back({c.args[0], c.args[1]});
  return out;
}

Game skyGame() {
  fakehost::reset();
  Game g;
  g.page.mode = Mode::Play;
  g.page.W = 1280;
  g.page.H = 720;
  g.sector.stars = {{.05, .2, 1}, {-.3, .35, .6}, {.6, .1, .8}, {-.9, .4, .4}};
  // Heights run between 2 and 18, and each ridge is shifted by one radian so the three differ.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 180; ++i)
      g.sector.ridges[j].push_back(10 + 8 * math::sin(i * TAU / 60 + j));  // three broad peaks
  return g;
}

TEST(SkyParallax, ZoomSpreadsTheSkyApartAndKeepsItsHeights) {
  Game g = skyGame();
  const std::vector<ScreenPoint> plain = skyPoints(g);
  g.sector.zoomValue = 2.5;
  const std::vector<ScreenPoint> zoomed = skyPoints(g);
  ASSERT_EQ(plain.size(), 4u);
  ASSERT_EQ(zoomed.size(), 4u);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    // 640 is the middle of the screen: a point 100 pixels right of it must move to 250 pixels
    // right.
    EXPECT_NEAR(zoomed[i].x - 640, 2.5 * (plain[i].x - 640), .01) << i;
    EXPECT_FLOAT_EQ(zoomed[i].y, plain[i].y) << i;
  }
}

// Each ridge's outline, farthest first: the closed paths of drawRidges.
std::vector<std::vector<ScreenPoint>> ridgeOutlines(Game& g) {
  g.frame.combat.clear();
  drawRidges(g);
  std::vector<std::vector<ScreenPoint>> out;
  std::vector<ScreenPoint> path;
  for (const drawlist::Command& c : drawlist::commands(g.frame.combat)) {
    if (c.op == DrawOp::BeginPath) path.clear();
    if (c.op == DrawOp::MoveTo || c.op == DrawOp::LineTo) path.push_back({c.args[0], c.args[1]});
    if (c.op == DrawOp::ClosePath) {
      // These corners close the shape and are not part of the crest, whose points alone are
      // compared.
      path.resize(path.size() - 2);  // the two corners down on the horizon
      out.push_back(path);
    }
  }
  return out;
}

TEST(SkyParallax, DrivingSidewaysShiftsTheNearRidgesMoreWhileTheStarsStay) {
  Game g = skyGame();
  const auto stars = skyPoints(g);
  const auto before = ridgeOutlines(g);
  g.sector.p.x = 100;
  const auto after = ridgeOutlines(g);
  ASSERT_EQ(before.size(), 3u);
  ASSERT_EQ(after.size(), 3u);
  std::vector<double> shift;
  for (int j = 0; j < 3; ++j) {
    ASSERT_EQ(before[j].size(), after[j].size());
    double most = 0;
    for (std::size_t i = 0; i < before[j].size(); ++i) {
      // The outline is sampled at fixed screen columns, so a sideways move shows as a change of
      // height in a column, and the largest such change serves as the ridge's shift.
      EXPECT_EQ(before[j][i].x, after[j][i].x);
      most = std::max(most, std::fabs(before[j][i].y - after[j][i].y));
    }
    shift.push_back(most);
  }
  EXPECT_GT(shift[2], 10);  // the nearest, 210 m away: plainly moved
  EXPECT_GT(shift[2], shift[1]);
  EXPECT_GT(shift[1], shift[0]);
  const auto starsAfter = skyPoints(g);
  ASSERT_EQ(stars.size(), starsAfter.size());
  for (std::size_t i = 0; i < stars.size(); ++i) {
    EXPECT_EQ(stars[i].x, starsAfter[i].x);
    EXPECT_EQ(stars[i].y, starsAfter[i].y);
  }
}

TEST(SkyWeather, CloudBandsReachPastTheRightEdgeAtEveryWidth) {
  for (const WorldId id : {WorldId::Jupiter, WorldId::Venus, WorldId::Mars}) {
    const World& world = worldFor(id);
    for (const double w : {800.0, 1024.0, 1280.0, 1366.0, 1440.0, 1920.0, 2561.0}) {
      DrawList d;
      planetSkyFX(d, world, w, 600, 280, .4, 12);
      // Starts far to the left, so a sky without any strokes fails too.
      double rightmost = -1e9;
      for (const drawlist::Segment& s : drawlist::strokedSegments(d))
        rightmost = std::max({rightmost, double(s.x0), double(s.x1)});
      EXPECT_GE(rightmost, w + 8) << world.name << " at " << w;
    }
  }
}

}  // namespace
}  // namespace game
