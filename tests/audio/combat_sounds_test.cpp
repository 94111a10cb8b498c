// What the fighting sounds like: each combat event asks for its effect (kind,
// where, the player's own or not) and is heard at the volume its distance gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "audio_fixtures.h"
#include "combat/missiles.h"
#include "combat/sector_flow.h"
#include "combat/shells.h"
#include "game/audio_types.h"

namespace game {
namespace {

using testing::addFoe;
using testing::addProp;
using testing::addShell;
using testing::AudioGraph;
using testing::recordedAudio;
using testing::SoundTest;

// An expected effect cue. A CombatEvent lists these in the order the cues are queued, because they
// are compared index by index.
struct Heard {
  SoundKind kind;
  double x, z;
};

// One row of the table: `happen` acts on a freshly started game, and `heard` must match all the
// cues it leaves, so a surplus effect fails as surely as a missing one.
struct CombatEvent {
  const char* what;
  std::function<void(Game&)> happen;
  std::vector<Heard> heard;
  double near = 1e-9;  // m: how close to the expected place it must be heard
};

// Steps the shots until none is left. The cap of 600 steps keeps a shot that never ends from
// hanging the test.
void flyAllShots(Game& g) {
  for (int i = 0; i < 600 && !g.sector.shots.empty(); ++i) updateShots(g, testing::STEP);
}

// The gains of the effect buses made since `from`: each effect's echoes are
// taken off its bus, whose gain is the effect's volume.
std::vector<double> busVolumes(const AudioGraph& graph, NodeId from) {
  // An effect feeds several delay lines from the same bus, so a bus is kept only the first time it
  // turns up as an input.
  std::vector<NodeId> buses;
  for (NodeId d : graph.made(AudioOp::Delay, from))
    for (NodeId in : graph.at(d).inputs)
      if (std::find(buses.begin(), buses.end(), in) == buses.end()) buses.push_back(in);
  std::vector<double> out;
  for (NodeId b : buses) out.push_back(graph.at(b).initialValue(AudioParam::Gain));
  return out;
}

TEST_F(SoundTest, EveryHitAndBurstIsHeardWhereItHappens) {
  const Vec3 ahead{0, 0, 1};
  const CombatEvent events[] = {
      {"the player is hit: an impact where the tank stands",
       [](Game& g) { damagePlayer(g, 3, false, {}, HitCause::CannonFire); },
       {{SoundKind::Impact, 0, 0}}},
      {"a missile intercepted 40 m ahead bursts",
       [](Game& g) {
         Missile m;
         m.id = g.page.nextId++;
         m.x = 0, m.y = 6, m.z = 40;
         g.sector.missiles.push_back(m);
         removeMissile(g, m.id, true);
       },
       {{SoundKind::Boom, 0, 40}}},
      {"a shell on a heavy that stands it: an impact at the heavy",
       [&](Game& g) {
         addFoe(g, VehicleKind::Heavy, 0, 30);
         addShell(g, true, {0, 1.6, 25}, ahead);
         flyAllShots(g);
       },
       {{SoundKind::Impact, 0, 30}}},
      {"the shell that destroys a light tank: its explosion, no impact",
       [&](Game& g) {
         addFoe(g, VehicleKind::Fast, 0, 30);
         addShell(g, true, {0, 1.3, 25}, ahead);
         flyAllShots(g);
       },
       {{SoundKind::Boom, 0, 30}}},
      {"an enemy shell stopping on a turret: an impact",
       [&](Game& g) {
         addProp(g, PropType::Turret, 0, 20, 2.5);
         addShell(g, false, {0, 1.6, 15}, ahead);
         flyAllShots(g);
       },
       {{SoundKind::Impact, 0, 20}}},
      {"a shell shattering on a block: an impact where it struck",
       [&](Game& g) {
         // The shell stops at the block's near side, at a point that depends on the step, so this
         // row allows 2 m around z = 18.
         addProp(g, PropType::Cube, 0, 20, 1);
         addShell(g, true, {0, 1, 15}, ahead);
         flyAllShots(g);
       },
       {{SoundKind::Impact, 0, 18}},
       2},
      {"a rocket blowing a block apart: the block and the rocket's burst",
       [&](Game& g) {
         addProp(g, PropType::Cube, 0, 20, 1);
         // The flag is set through the returned reference, before the first step of the flight.
         addShell(g, true, {0, 1, 15}, ahead).rocket = true;
         flyAllShots(g);
       },
       {{SoundKind::Boom, 0, 20}, {SoundKind::Boom, 0, 18}},
       2},
  };
  for (const CombatEvent& e : events) {
    SCOPED_TRACE(e.what);
    fakehost::reset();
    auto g = playing();
    // Taken after playing(), so the nodes that setup has already made are not counted as the
    // event's.
    const NodeId from = g->page.audio.nextNode;
    e.happen(*g);
    // Copied before updateSound turns the queued cues into nodes.
    const std::vector<EffectCue> cues = g->page.audio.cues.effects;
    ASSERT_EQ(cues.size(), e.heard.size());
    std::vector<double> volumes;
    for (std::size_t i = 0; i < cues.size(); ++i) {
      EXPECT_EQ(cues[i].kind, e.heard[i].kind) << i;
      EXPECT_NEAR(cues[i].x, e.heard[i].x, e.near) << i;
      EXPECT_NEAR(cues[i].z, e.heard[i].z, e.near) << i;
      EXPECT_FALSE(cues[i].player) << i;  // none is the tank's own sound
      // Volume halves at 32 m: 1 where the player stands, 1 / (1 + 30/32) = .516 at 30 m, .444 at
      // 40 m.
      volumes.push_back(1 / (1 + std::hypot(e.heard[i].x, e.heard[i].z) / 32));
    }
    updateSound(*g);
    std::vector<double> played = busVolumes(recordedAudio(), from);
    ASSERT_EQ(played.size(), volumes.size());
    // Buses need not come in cue order, so both lists are sorted before they are paired.
    std::sort(played.begin(), played.end());
    std::sort(volumes.begin(), volumes.end());
    // The volume curve is steepest at distance 0, where it falls by 1/32 per metre, so a place off
    // by `near` metres of distance moves the volume by at most near / 32: .0625 for the 2 m rows.
    for (std::size_t i = 0; i < played.size(); ++i)
      EXPECT_NEAR(played[i], volumes[i], e.near / 32) << i;
  }
}

}  // namespace
}  // namespace game
