/*
 * These tests follow the player's tank from its first cracks to the recorded score. The early ones
 * build damage visuals and crack patterns from given armour or seeds and check growth, colours and
 * geometry. The fixture tests start a real mission on the fake host, kill the player through
 * damagePlayer and then either step the game with advance or set the sequence's age directly and
 * render. What was drawn is read back from the combat draw list as texts and stroked colours, so a
 * colour check has to follow the render it is about.
 */
#include "combat/destruction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "combat/sector_flow.h"
#include "combat/vehicle_classes.h"
#include "combat/vehicle_models.h"
#include "draw_list_reader.h"
#include "fake_host.h"
#include "game/game.h"
#include "render/damage.h"
#include "render/destruction_drawing.h"
#include "render/frame.h"
#include "shell/events.h"
#include "shell/loop.h"
#include "shell/sequences.h"
#include "world/view.h"

namespace game {
namespace {

// Also the tolerance of the timing checks: an event is noticed in the first step that reaches its
// time, so it can be seen up to one step late.
constexpr double STEP = 1.0 / 60;

// Compares whole texts, so looking for "1" does not match a longer text that merely contains that
// digit.
bool has(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

bool stroked(const DrawList& d, const std::string& colour) {
  const auto segments = drawlist::strokedSegments(d);
  return std::any_of(segments.begin(), segments.end(),
                     [&](const auto& s) { return s.colour == colour; });
}

// Each test begins in Play, in the first sector of a mission started with a fixed seed. An ASSERT
// that fails in SetUp keeps the test body from running when the framework makes the call, but only
// returns from SetUp when a test calls it by hand.
class DestructionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakehost::reset();
    fakehost::state().elements["scoreEntry"].hidden = true;
    startUp(g, 99);
    g.page.ranking.callsign = "ABCDE";
    ASSERT_TRUE(launchMission(g, 0));
    endLanding(g);
    ASSERT_EQ(g.page.mode, Mode::Play);
  }

  // Plays on with armour to spare, so the recording fills up.
  void fight(double seconds) {
    // Hits taken while the recording fills must not start the destruction. Armour goes back to 100
    // afterwards, so a later hit of 500 is fatal.
    g.sector.p.hp = 1e9;
    for (double t = 0; t < seconds; t += STEP) advance(g, STEP);
    g.sector.p.hp = 100;
  }

  std::vector<std::string> drawnTexts() {
    // The list is emptied first so that the texts belong to this one frame.
    g.frame.combat.clear();
    renderCombat(g);
    return drawlist::texts(g.frame.combat);
  }

  // The sequence jumped to `age` seconds, as far as the pictures go.
  std::vector<std::string> textsAt(double age) {
    // Only the age changes; no step is played, so nothing that advance does on the way takes
    // place. The sequence must already have begun, as destruction is dereferenced without a check.
    g.run.destruction->age = age;
    return drawnTexts();
  }

  Game g;
};

TEST(DamageVisuals, GlassAndSmokeFollowTheArmourLost) {
  struct Case {
    double armour;
    double firstSpot, sixthSpot;  // growth, 0 when not shown
    double firstSmoke, secondSmoke;
  };
  // Growth is .05 for each point lost beyond a spot's threshold, up to 1: at 70 armour, 30 are
  // lost and the spot at 12 has (30 - 12) * .05 = .9. The first smoke is (lost - 30) / 42 and the
  // second (lost - 65) / 30, both held within 0 and 1. At 34 armour, 66 are lost, giving 36/42 and
  // 1/30.
  const Case table[] = {
      {100, 0, 0, 0, 0},        {88, 0, 0, 0, 0},
      {87, .05, 0, 0, 0},       {70, .9, 0, 0, 0},
      {68, 1, 0, 2.0 / 42, 0},  {65, 1, 0, 5.0 / 42, 0},
      {35, 1, 0, 35.0 / 42, 0}, {34, 1, 0, 36.0 / 42, 1.0 / 30},
      {18, 1, 0, 1, 17.0 / 30}, {0, 1, .9, 1, 1},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.armour);
    Game g;
    g.page.campaignSeed = 0x1234;
    g.sector.p.hp = c.armour;
    const DamageVisuals v = damageVisualState(g);
    // The side that smokes first belongs to the glass pattern, so it is looked up rather than
    // assumed; the other side is 1 - side.
    const int side = g.run.damageGlass->smokeSide;
    // A spot that is not in the list counts as 0. The last check of the loop demands that listed
    // spots have growth above 0, so a result of 0 really means the spot is absent.
    const auto growth = [&](double threshold) {
      for (const GrownSpot& s : v.glass)
        if (s.spot->threshold == threshold) return s.growth;
      return 0.0;
    };
    EXPECT_NEAR(growth(12), c.firstSpot, 1e-9);
    EXPECT_NEAR(growth(82), c.sixthSpot, 1e-9);
    EXPECT_NEAR(v.smoke[side], c.firstSmoke, 1e-9);
    EXPECT_NEAR(v.smoke[1 - side], c.secondSmoke, 1e-9);
    for (const GrownSpot& s : v.glass) EXPECT_GT(s.growth, 0);
  }
}

TEST(DamageVisuals, CracksAndSmokeAreDrawnOnlyInPlayAndEmbersOnlyWhenThick) {
  const std::string crack = "rgba(169,220,184,";
  const std::string ember = "rgba(226,177,96,";
  struct Case {
    Mode mode;
    double armour, zoom;
    bool cracks, smoke, embers;
  };
  // At 80 armour only 20 points are lost, short of the 30 where smoke begins. At 50 the first
  // smoke is 20/42, about .48, which is too thin for embers. Zoom 2 takes away smoke and embers
  // but leaves the cracks.
  const Case table[] = {
      {Mode::Play, 100, 1, false, false, false}, {Mode::Play, 80, 1, true, false, false},
      {Mode::Play, 50, 1, true, true, false},    {Mode::Play, 5, 1, true, true, true},
      {Mode::Play, 5, 2, true, false, false},    {Mode::Demo, 5, 1, false, false, false},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.armour);
    Game g;
    g.page.mode = c.mode;
    g.run.clock = 3.3;
    g.sector.p.hp = c.armour;
    g.sector.zoomValue = c.zoom;
    renderCombat(g);
    const auto segments = drawlist::strokedSegments(g.frame.combat);
    // The colour prefixes end before the alpha value, so a stroke matches at whatever opacity it
    // is drawn; rfind from position 0 is a starts-with test.
    const auto any = [&](const std::string& prefix) {
      return std::any_of(segments.begin(), segments.end(),
                         [&](const auto& s) { return s.colour.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(any(crack), c.cracks);
    EXPECT_EQ(any("rgba(127,166,135,"), c.smoke);
    EXPECT_EQ(any(ember), c.embers);
  }
}

TEST(DamageVisuals, BranchesLeaveTheirRayAndStayNearTheirOwnStart) {
  const DamageGlass glass = makeDamageGlass(0xC0FFEE, 41);
  for (const GlassSpot& spot : glass.spots)
    for (const GlassRay& ray : spot.rays)
      for (const GlassBranch& b : ray.branches) {
        // Compared exactly, because a branch begins on the very point of its ray that b.at
        // indexes; a tolerance would let a branch float beside it.
        EXPECT_EQ(b.pts[0].x, ray.pts[b.at].x);
        EXPECT_EQ(b.pts[0].y, ray.pts[b.at].y);
        // The longest leg is 1.2 and 1.7 step lengths of at most .075 * 1.4.
        for (const ScreenPoint& p : b.pts) {
          // The bounds come to .126 in x and .1785 in y, with 1e-12 left for rounding.
          EXPECT_LE(std::fabs(p.x - b.pts[0].x), 1.2 * .075 * 1.4 + 1e-12);
          EXPECT_LE(std::fabs(p.y - b.pts[0].y), 1.7 * .075 * 1.4 + 1e-12);
        }
      }
}

TEST(Cracks, EveryRayStartsAtTheImpactPoint) {
  const std::vector<GlassPoints> lines = makeCracks(0xC0FFEE, 7);
  std::vector<GlassPoints> rays;
  // Point count tells the lines apart: rays have 8 points, and side cracks have 3.
  for (const GlassPoints& l : lines)
    if (l.size() == 8) rays.push_back(l);
  ASSERT_EQ(rays.size(), 11u);
  const ScreenPoint origin = rays[0][0];
  EXPECT_GE(origin.x, .38);
  EXPECT_LE(origin.x, .62);
  for (const GlassPoints& r : rays) {
    EXPECT_EQ(r[0].x, origin.x);
    EXPECT_EQ(r[0].y, origin.y);
  }
  // Side cracks start on a ray's own points.
  for (const GlassPoints& l : lines) {
    if (l.size() != 3) continue;
    const bool onRay = std::any_of(rays.begin(), rays.end(), [&](const GlassPoints& r) {
      // The search skips a ray's first point, the shared impact point, so a side crack has to
      // leave from further along a ray.
      return std::any_of(r.begin() + 1, r.end(),
                         [&](const ScreenPoint& p) { return p.x == l[0].x && p.y == l[0].y; });
    });
    EXPECT_TRUE(onRay);
  }
}

TEST_F(DestructionTest, RecordingKeepsSixSecondsAtTwelveASecondAndSharesVehicleParts) {
  // Longer than REPLAY_SPAN, so the oldest snapshots must have been dropped by the end.
  fight(9);
  const auto& frames = g.sector.replay.frames;
  ASSERT_FALSE(frames.empty());
  EXPECT_LE(frames.size(), static_cast<std::size_t>(REPLAY_MAX_FRAMES));
  EXPECT_LT(frames.back().t - frames.front().t, REPLAY_SPAN);
  // Snapshots come at intervals, so the kept stretch falls a little short of the full span; .2 s
  // is the shortfall allowed.
  EXPECT_GT(frames.back().t - frames.front().t, REPLAY_SPAN - .2);
  for (std::size_t i = 1; i < frames.size(); ++i)
    EXPECT_GE(frames[i].t - frames[i - 1].t, 1 / REPLAY_RATE - 1e-9);
  // A vehicle seen in two snapshots has one part list between them.
  bool shared = false;
  // The oldest and newest snapshots are compared by pointer: equal parts lists in separate copies
  // would fail. The flag guards against the loop finding no vehicle common to both, in which case
  // nothing would have been compared.
  for (const ReplayFoe& late : frames.back().foes)
    for (const ReplayFoe& early : frames.front().foes)
      if (late.foe.id == early.foe.id) {
        EXPECT_EQ(late.parts.get(), early.parts.get());
        EXPECT_TRUE(late.foe.parts.empty());
        shared = true;
      }
  EXPECT_TRUE(shared);
}

TEST_F(DestructionTest, TimelineRunsFromWarningToCountdownBlastAndReplayThenTheScoreOnce) {
  fight(8);
  g.run.score = 4321;
  damagePlayer(g, 500);
  ASSERT_TRUE(g.run.destruction);
  const double span = recordingSpan(g.run.destruction->frames);
  EXPECT_GT(span, 5.8);
  EXPECT_LT(span, REPLAY_SPAN);
  const std::vector<int>& voices = g.page.audio.cues.voices;
  EXPECT_NE(std::find(voices.begin(), voices.end(), DEATH_SEQUENCE_VOICE), voices.end());

  // Indexed by the digit shown, so entry 0 stays unused; -1 means not seen yet.
  double firstCount[6] = {-1, -1, -1, -1, -1, -1};
  double blastAt = -1, replayAt = -1, doneAt = -1;
  while (destructionRunning(g)) {
    const double before = g.run.destruction->age;
    EXPECT_FALSE(g.page.scoreDialogOpen);
    advance(g, STEP);
    const double age = g.run.destruction->age;
    // Ends the test if the sequence never reports that it is done, which would otherwise loop
    // forever.
    ASSERT_LT(age, 30);
    // Leaves before drawing, since the picture checks below apply only while the sequence is still
    // running.
    if (g.run.destruction->done) {
      doneAt = age;
      break;
    }
    const auto texts = drawnTexts();
    if (age < DESTRUCTION_LEAD) {
      EXPECT_TRUE(has(texts, "AUTODESTRUCTION INITIATED")) << age;
      EXPECT_TRUE(has(texts, "EVACUATE")) << age;
    } else if (age < DESTRUCTION_LEAD + 5) {
      EXPECT_TRUE(has(texts, "AUTODESTRUCTION COUNTDOWN")) << age;
      for (int n = 1; n <= 5; ++n)
        if (has(texts, std::to_string(n)) && firstCount[n] < 0) firstCount[n] = age;
    } else if (age < REPLAY_START) {
      EXPECT_TRUE(has(texts, "SYSTEM DESTROYED")) << age;
      EXPECT_FALSE(has(texts, "1")) << age;
      // Looks only at the first step past the countdown: the blast and its full shake of 1.8 must
      // already be there in that step.
      if (blastAt < 0) {
        blastAt = age;
        EXPECT_TRUE(g.run.destruction->blasted);
        EXPECT_NEAR(g.run.impactShake, 1.8, 1e-9);
      }
    } else {
      EXPECT_TRUE(has(texts, "DRONE REPLAY  •  " + g.sector.terrain.world.name)) << age;
      if (replayAt < 0) replayAt = before;
    }
  }
  const double lead = DESTRUCTION_LEAD;
  // The digits are a second apart: 5 first shows at the lead's end, 3 two seconds later and 1 four
  // seconds later, with the blast following at lead + 5.
  for (int n = 5; n >= 1; --n) {
    SCOPED_TRACE(n);
    EXPECT_NEAR(firstCount[n], lead + (5 - n), STEP + 1e-9);
  }
  EXPECT_NEAR(blastAt, lead + 5, STEP + 1e-9);
  EXPECT_NEAR(replayAt, REPLAY_START, STEP + 1e-9);
  // The end moves with the recording's length: a span of 5.9 s would finish at 20.25 s, well under
  // the limit of 30 in the loop.
  EXPECT_NEAR(doneAt, 14.35 + span, STEP + 1e-9);
  EXPECT_EQ(g.run.impactShake, 0);

  // The score dialog follows, and the run's score is recorded once.
  EXPECT_TRUE(g.page.scoreDialogOpen);
  // Half a second more of play, which would expose a score being recorded again on later steps.
  for (int i = 0; i < 30; ++i) advance(g, STEP);
  ASSERT_EQ(g.page.ranking.scores.size(), 1u);
  EXPECT_EQ(g.page.ranking.scores[0].score, 4321);
}

TEST_F(DestructionTest, WithNoRecordingBeforeTheHitTheSequenceEndsAfterTheShortestReplay) {
  damagePlayer(g, 500);  // in the first step of the sector
  // No step has been played, so this one snapshot comes from the fatal hit itself.
  ASSERT_EQ(g.run.destruction->frames.size(), 1u);
  double doneAt = -1;
  while (doneAt < 0) {
    advance(g, STEP);
    ASSERT_LT(g.run.destruction->age, 30);
    if (g.run.destruction->done) doneAt = g.run.destruction->age;
  }
  // A single snapshot spans no time, yet the end comes .1 s after the 14.35 that the longer
  // recording is measured from; that is the shortest replay.
  EXPECT_NEAR(doneAt, 14.45, STEP + 1e-9);
}

TEST_F(DestructionTest, TheReplayNamesTheKillerAndTheCause) {
  struct Case {
    Attacker source;
    HitCause cause;
    std::string line;
  };
  // A vehicle is named by its class, an empty attacker becomes UNKNOWN SOURCE, and a beacon gets
  // the general HOSTILE UNIT. The rows with a killer pass id 0, so the name has to come from the
  // kind and class handed over with the hit.
  const Case table[] = {
      {{AttackerKind::Turret, 0, VehicleKind::Normal, 20, 30, 0},
       HitCause::GuidedMissile,
       "DESTROYED BY: MISSILE TURRET  /  GUIDED MISSILE"},
      {{}, HitCause::HostileFire, "DESTROYED BY: UNKNOWN SOURCE  /  HOSTILE FIRE"},
      {{AttackerKind::Vehicle, 0, VehicleKind::Hunter, 10, 40, 0},
       HitCause::CannonFire,
       std::string("DESTROYED BY: ") + classFor(VehicleKind::Hunter).name + "  /  CANNON FIRE"},
      {{AttackerKind::Raider, 0, VehicleKind::Normal, -10, 30, 0},
       HitCause::GuidedMissile,
       "DESTROYED BY: CYCLOBOT  /  GUIDED MISSILE"},
      {{AttackerKind::Meteor, 0, VehicleKind::Normal, 5, 5, 0},
       HitCause::MeteorImpact,
       "DESTROYED BY: METEOR  /  METEOR IMPACT"},
      {{AttackerKind::Beacon, 0, VehicleKind::Normal, 5, 25, 0},
       HitCause::BeaconExplosion,
       "DESTROYED BY: HOSTILE UNIT  /  BEACON EXPLOSION"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.line);
    // Each row needs a new game, because the previous row's destruction is still under way; SetUp
    // then brings the new one into Play.
    g = Game{};
    SetUp();
    g.sector.p.hp = 1;
    damagePlayer(g, 5, false, c.source, c.cause);
    const auto texts = textsAt(REPLAY_START + .05);
    EXPECT_TRUE(has(texts, c.line));
    EXPECT_TRUE(has(texts, "YOUR TANK"));
    EXPECT_TRUE(has(texts, "FINAL ENGAGEMENT"));
    // No source: the drone orbits the tank alone and names no one on the field.
    const std::size_t labels = std::count_if(texts.begin(), texts.end(), [&](const auto& t) {
      // Compares the whole text, so the DESTROYED BY line, which holds the same name, is not
      // counted as a label on the field.
      return t == replayName(c.source) && c.source.kind != AttackerKind::None;
    });
    EXPECT_EQ(labels, c.source.kind == AttackerKind::None ? 0u : 1u);
  }
}

TEST_F(DestructionTest, AKillerRemovedRightAfterTheHitIsStillNamedAndDrawn) {
  // With the field and the reserve emptied, the vehicle added below is the only one that can
  // supply the name and colour looked for.
  g.sector.foes.clear();
  g.sector.reserve = 0;
  Foe f;
  f.id = g.page.nextId++;
  f.cls = VehicleKind::Hunter;
  f.x = 12, f.z = 30;
  f.parts = partsForClass(g, f.cls);
  g.sector.foes.push_back(f);
  g.sector.p.hp = 1;
  damagePlayer(g, 5, false, {AttackerKind::Vehicle, f.id, f.cls, f.x, f.z, 0},
               HitCause::CannonFire);
  g.sector.foes.clear();  // gone before the next frame
  // One moment just after the replay opens and one ten seconds in, where the text VEHICLE
  // DESTROYED is up as well; the killer must be named and drawn at both.
  for (const double replayAge : {.05, 10.0}) {
    SCOPED_TRACE(replayAge);
    const auto texts = textsAt(REPLAY_START + replayAge);
    EXPECT_TRUE(has(texts, classFor(f.cls).name));
    // Reads the draw list that textsAt has just filled, so it must come before another render.
    EXPECT_TRUE(stroked(g.frame.combat, cssColor(classFor(f.cls).color)));
  }
  EXPECT_TRUE(has(textsAt(REPLAY_START + 10), "VEHICLE DESTROYED"));
  EXPECT_FALSE(g.run.replayCam);  // the drone's eye lasts one frame
}

TEST_F(DestructionTest, AStarfighterKillerAndADroppedChargeShowAsRecorded) {
  const Player& p = g.sector.p;
  Ship ship;
  ship.id = g.page.nextId++;
  ship.x = p.x + 14, ship.z = p.z + 26, ship.y = 17;
  g.sector.ships.push_back(ship);
  TimedCharge charge;
  charge.id = g.page.nextId++;
  charge.x = p.x + 3, charge.z = p.z + 6;
  // Nine seconds ahead of the clock, so the charge is still waiting when the hit is recorded.
  charge.end = g.run.clock + 9;
  g.sector.devices.charges.push_back(charge);
  g.sector.p.hp = 1;
  // The hit has to land while the ship and the charge are still on the field, since its snapshot
  // is what the replay draws them from.
  damagePlayer(g, 5, false, {AttackerKind::Ship, ship.id, VehicleKind::Normal, ship.x, ship.z, 0},
               HitCause::AirborneFire);
  // Both are gone from the field before the replay: only the recording has them.
  g.sector.ships.clear();
  g.sector.devices.charges.clear();
  const auto texts = textsAt(REPLAY_START + .05);
  EXPECT_TRUE(has(texts, "CENTAURI STARFIGHTER"));
  EXPECT_TRUE(stroked(g.frame.combat, "#e8a4ff")) << "the starfighter";
  EXPECT_TRUE(stroked(g.frame.combat, "#ffb067")) << "the charge";
}

TEST(DroneCamera, TheOrbitCentreSitsAtTheHorizonRowInTheMiddle) {
  for (const double age : {0.0, 1.5, 4.0}) {
    Game g;
    g.page.W = 1000, g.page.H = 600;
    // The two points are (-20, 10) and (30, 70), so the orbit centre is their midpoint (5, 40),
    // looked at 1.6 above the ground. On a canvas of 1000 x 600 it must land at (500, 288) at each
    // age tried, however far the drone has moved.
    g.run.replayCam = replayCameraAt(-20, 10, 30, 70, age);
    const Vec3 c = camera(g, 5, 1.6, 40);
    // Projection only means something for a point in front of the camera, so the depth is settled
    // first.
    ASSERT_GT(c.z, 0);
    const ScreenPoint p = project(g, c);
    EXPECT_NEAR(p.x, 500, 1e-6);
    EXPECT_NEAR(p.y, .48 * 600, 1e-6);
  }
}

TEST_F(DestructionTest, OnlyTheSoundSwitchActsDuringTheSequence) {
  g.sector.p.hp = 1;
  damagePlayer(g, 5);
  // Remembered so that the last check asks for a change, whichever way the switch stood at the
  // start.
  const bool muted = g.page.audio.muted;
  for (const char* key : {"p", "f", "escape", "r", " ", "b"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(handleEvent(g, PageEvent{"keydown", "", key, 0, 0, 0}));
  }
  EXPECT_FALSE(g.run.paused);
  EXPECT_FALSE(g.page.console.quit.open);
  handleEvent(g, PageEvent{"keydown", "", "v", 0, 0, 0});
  EXPECT_NE(g.page.audio.muted, muted);
  showMenu(g);  // the menu waits for the sequence
  EXPECT_EQ(g.page.mode, Mode::Play);
}

}  // namespace
}  // namespace game
