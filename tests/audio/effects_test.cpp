// The positional effects, beeps and the warp as the host receives them.
#include "audio/effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "audio/graph.h"
#include "audio_fixtures.h"
#include "game/audio_types.h"

namespace game {
namespace {

using testing::AudioGraph;
using testing::AudioNode;
using testing::recordedAudio;
using testing::SoundTest;
using testing::START_TIME;

// The bus an effect's voices meet on: the gain its echoes are taken from.
NodeId busOf(const AudioGraph& graph, NodeId from) {
  // Takes the first connected delay line's first input, so it suits a graph where a single effect
  // was made since `from`. Returns 0 when there is none.
  for (NodeId d : graph.made(AudioOp::Delay, from))
    if (!graph.at(d).inputs.empty()) return graph.at(d).inputs.front();
  return 0;
}

// The panner after the bus's dry gain.
double dryPan(const AudioGraph& graph, NodeId bus) {
  // Relies on the dry gain being the bus's first output, connected ahead of the delay lines; in
  // another order this would read an echo's path instead.
  const NodeId dry = graph.at(bus).outputs.front();
  return graph.at(graph.downstream(dry, AudioOp::Panner)).initialValue(AudioParam::Pan);
}

// One delayed path as it was built. `filtered` is what tells an echo from an early reflection,
// since both are made of a delay line, a gain and a panner.
struct EchoSeen {
  double delay, maxDelay, strength, pan;
  bool filtered;
};

// Every delayed path off the bus, early reflections included, in creation order.
std::vector<EchoSeen> echoesOf(const AudioGraph& graph, NodeId from) {
  std::vector<EchoSeen> out;
  for (NodeId d : graph.made(AudioOp::Delay, from)) {
    const AudioNode& line = graph.at(d);
    const NodeId gain = graph.downstream(d, AudioOp::Gain);
    const NodeId pan = graph.downstream(d, AudioOp::Panner);
    // The filter counts only if it lies between the delay line and the gain: it must be downstream
    // of the line and itself reach the gain.
    out.push_back({line.initialValue(AudioParam::DelayTime), line.maxDelay,
                   graph.at(gain).initialValue(AudioParam::Gain),
                   graph.at(pan).initialValue(AudioParam::Pan),
                   graph.downstream(d, AudioOp::Filter) != 0 &&
                       graph.reaches(graph.downstream(d, AudioOp::Filter), gain)});
  }
  return out;
}

// Where a sound is made relative to a player at the origin with the given heading, and the start
// delay in seconds, bus gain and dry pan it must get.
struct Placement {
  const char* what;
  SoundKind kind;
  double x, z, heading;
  bool player;
  double delay, volume, pan;
};

TEST_F(SoundTest, EffectsStartLateQuieterAndToTheSideByWhereTheyAre) {
  // Sound travels at 340 m/s here: 68 m gives .2 s, while 100 m would give .294 s and is held at
  // .22. Volume follows 1 / (1 + d/32) and is not capped with the delay. A source fully to one
  // side pans to .88, short of the edge. The player's own sounds ignore the position, so the
  // cannon at x = 40 is still centred, undelayed and at its fixed volume of 1.45.
  const Placement cases[] = {
      {"explosion 68 m ahead", SoundKind::Boom, 0, 68, 0, false, .2, 1 / (1 + 68.0 / 32), 0},
      {"explosion 100 m ahead: the delay's cap", SoundKind::Boom, 0, 100, 0, false, .22,
       1 / (1 + 100.0 / 32), 0},
      {"a sound where the player stands plays centred", SoundKind::Impact, 0, 0, 0, false, 0, 1, 0},
      {"to the right", SoundKind::Impact, 30, 0, 0, false, 30 / 340.0, 1 / (1 + 30.0 / 32), .88},
      {"to the left", SoundKind::Rocket, -30, 0, 0, false, 30 / 340.0, 1 / (1 + 30.0 / 32), -.88},
      {"ahead of a tank facing +x is on its left", SoundKind::Laser, 0, 30, std::numbers::pi / 2,
       false, 30 / 340.0, 1 / (1 + 30.0 / 32), -.88},
      {"the player's own cannon", SoundKind::Shot, 40, 0, 0, true, 0, 1.45, 0},
      {"the player's own rocket", SoundKind::Rocket, 0, 0, 0, true, 0, 1.13, 0},
  };
  for (const Placement& c : cases) {
    SCOPED_TRACE(c.what);
    fakehost::reset();
    auto g = playing();
    // The heading is set before the effect is asked for, so the pan is worked out from it whether
    // that happens at the request or in updateSound.
    g->sector.p.a = c.heading;
    const NodeId from = g->page.audio.nextNode;
    soundEffect(*g, c.kind, c.x, c.z, c.player);
    updateSound(*g);
    const AudioGraph graph = recordedAudio();
    const std::vector<NodeId> sources = graph.sources(from);
    ASSERT_FALSE(sources.empty());
    // Each voice of the effect starts at the same delayed moment; none may lead or trail the
    // others.
    for (NodeId s : sources) EXPECT_NEAR(graph.at(s).starts.at(0), START_TIME + c.delay, 1e-9);
    const NodeId bus = busOf(graph, from);
    // Stops here when no bus was found, because the lookups below need a real node.
    ASSERT_NE(bus, 0);
    EXPECT_NEAR(graph.at(bus).initialValue(AudioParam::Gain), c.volume, 1e-12);
    EXPECT_NEAR(dryPan(graph, bus), c.pan, 1e-9);
    // Every voice must pass through the bus, otherwise its gain would not be the volume of the
    // whole effect.
    for (NodeId s : sources) EXPECT_TRUE(graph.reaches(s, bus));
    EXPECT_TRUE(graph.reaches(bus, SPEAKERS));
  }
}

TEST_F(SoundTest, PlayerShotEchoesAlternateSidesAndFollowTheWorld) {
  // Unscaled times and gains of the six echoes. Each world multiplies them: on Saturn the first
  // echo comes at .29 * 1.22 = .3538 s with gain .62 * 1.1 = .682, on Mercury at .2552 s with gain
  // .527. Io has to match Earth exactly.
  const double delays[] = {.29, .61, .96, 1.35, 1.77, 2.19};
  const double strengths[] = {.62, .40, .26, .17, .10, .055};
  struct World {
    WorldId id;
    double delayScale, gainScale;
  };
  for (const World w : {World{WorldId::Earth, 1, 1}, World{WorldId::Saturn, 1.22, 1.1},
                        World{WorldId::Mercury, .88, .85}, World{WorldId::Io, 1, 1}}) {
    SCOPED_TRACE(static_cast<int>(w.id));
    fakehost::reset();
    auto g = playing(w.id);
    const NodeId from = g->page.audio.nextNode;
    // With no position given, the shot counts as the player's own, which the centred dry pan below
    // confirms.
    soundEffect(*g, SoundKind::Shot);
    updateSound(*g);
    const AudioGraph graph = recordedAudio();
    EXPECT_NEAR(dryPan(graph, busOf(graph, from)), 0, 1e-12);  // own shots sit in the centre
    std::vector<EchoSeen> seen = echoesOf(graph, from);
    ASSERT_EQ(seen.size(), 8u);  // six echoes and two early reflections
    std::vector<EchoSeen> echoes, early;
    // Splitting keeps creation order within each group, so index i below is the i-th echo and can
    // be matched to delays[i].
    for (const EchoSeen& e : seen) (e.filtered ? echoes : early).push_back(e);
    ASSERT_EQ(echoes.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(echoes[i].delay, delays[i] * w.delayScale, 1e-12);
      EXPECT_NEAR(echoes[i].strength, strengths[i] * w.gainScale, 1e-12);
      // Echoes with an even index come from the left, odd ones from the right, equally far out
      // because the shot itself is centred.
      EXPECT_NEAR(echoes[i].pan, i % 2 == 0 ? -.72 : .72, 1e-12);
      // Every delay line is sized for the longest echo.
      EXPECT_NEAR(echoes[i].maxDelay, delays[5] * w.delayScale, 1e-12);
    }
    // The early reflections keep the same times and pans in all four worlds; only the filtered
    // echoes are scaled.
    ASSERT_EQ(early.size(), 2u);
    EXPECT_NEAR(early[0].delay, .055, 1e-12);
    EXPECT_NEAR(early[0].pan, -.35, 1e-12);
    EXPECT_NEAR(early[1].delay, .105, 1e-12);
    EXPECT_NEAR(early[1].pan, .35, 1e-12);
  }
}

TEST_F(SoundTest, ForeignEchoesLeanTowardsTheSourceWithinTheStereoField) {
  // Echo gains and pans for a source that is not the player's. The pans swing by a fixed amount
  // around a centre moved towards the source: .30 for a shot, .42 for the other two kinds.
  struct Case {
    SoundKind kind;
    std::vector<double> strengths;
    double even, odd;  // echo pans for a source hard right
  };
  // For the boom the pans are .42 - .48 = -.06 and .42 + .48 = .90. The shot's are -.42 and 1.02,
  // the latter held at 1. An impact has the boom's four echoes at .55 of their gain, so its first
  // is .1705.
  const Case cases[] = {
      // .30 + .72 passes the right edge and is held there.
      {SoundKind::Shot, {.62, .40, .26, .17, .10, .055}, .30 - .72, 1},
      {SoundKind::Boom, {.31, .19, .105, .05}, .42 - .48, .42 + .48},
      {SoundKind::Impact, {.31 * .55, .19 * .55, .105 * .55, .05 * .55}, .42 - .48, .42 + .48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    fakehost::reset();
    auto g = playing();
    const NodeId from = g->page.audio.nextNode;
    // 50 m along +x is hard right of the player, the side the expected pans assume.
    soundEffect(*g, c.kind, 50, 0);
    updateSound(*g);
    std::vector<EchoSeen> echoes;
    // The unfiltered early reflections are left out, because the table describes the echoes alone.
    for (const EchoSeen& e : echoesOf(recordedAudio(), from))
      if (e.filtered) echoes.push_back(e);
    ASSERT_EQ(echoes.size(), c.strengths.size());
    for (std::size_t i = 0; i < echoes.size(); ++i) {
      EXPECT_NEAR(echoes[i].pan, i % 2 == 0 ? c.even : c.odd, 1e-12);
      EXPECT_NEAR(echoes[i].strength, c.strengths[i], 1e-12);
    }
  }
}

// What a kind is built from: the number of noise sources, the oscillators in creation order with
// their start and end frequencies, and the seconds after which its nodes must be released.
struct Voices {
  SoundKind kind;
  int noise;
  std::vector<std::pair<Wave, std::pair<double, double>>> subs;  // wave, slide from → to
  double life;
};

TEST_F(SoundTest, EachKindPlaysItsVoicesAndIsLetGoWhenItHasDiedAway) {
  const Voices cases[] = {
      {SoundKind::Boom, 2, {{Wave::Sine, {82, 30}}}, 2.6},
      {SoundKind::Impact, 1, {{Wave::Triangle, {140, 46}}}, 2.6},
      {SoundKind::Rocket, 2, {{Wave::Sawtooth, {230, 68}}}, 2.6},
      {SoundKind::Laser,
       1,
       {{Wave::Sawtooth, {1850, 155}}, {Wave::Triangle, {3200, 510}}, {Wave::Sine, {420, 85}}},
       2.6},
      {SoundKind::Shot, 2, {{Wave::Sine, {88, 27}}, {Wave::Triangle, {48, 24}}}, 3.6},
  };
  for (const Voices& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    fakehost::reset();
    auto g = playing();
    // The first node the effect will make, used both to find its sources and as the lower end of
    // the range checked for release.
    const NodeId from = g->page.audio.nextNode;
    soundEffect(*g, c.kind, 0, 20);
    updateSound(*g);
    AudioGraph graph = recordedAudio();
    // Noise sources share the one buffer made when the context opened; an effect must not build
    // its own.
    const std::vector<NodeId> noise = graph.made(AudioOp::BufferSource, from);
    EXPECT_EQ(static_cast<int>(noise.size()), c.noise);
    for (NodeId n : noise) {
      EXPECT_EQ(graph.at(n).buffer, g->page.audio.noiseBuffer);
      EXPECT_GT(graph.at(n).duration, 0);  // played for its length from the start
    }
    const std::vector<NodeId> oscs = graph.made(AudioOp::Oscillator, from);
    // Asserted, since the loop below uses the same index for the oscillators and the table.
    ASSERT_EQ(oscs.size(), c.subs.size());
    for (std::size_t i = 0; i < oscs.size(); ++i) {
      const AudioNode& o = graph.at(oscs[i]);
      EXPECT_EQ(o.type, static_cast<int>(c.subs[i].first));
      const auto [f0, f1] = c.subs[i].second;
      // The shot's variation moves its first voice by up to a tenth.
      const double spread = c.kind == SoundKind::Shot && i == 0 ? .1 * f0 : 1e-9;
      EXPECT_NEAR(o.automation.at(AudioParam::Frequency).front().value, f0, spread);
      EXPECT_NEAR(o.lastTarget(AudioParam::Frequency), f1, 1e-9);
      ASSERT_EQ(o.stops.size(), 1u);
    }
    // Read before more frames run, so that nodes made by those frames stay outside the range.
    const NodeId last = g->page.audio.nextNode - 1;
    // Looks just before and just after the end of the effect's life: a shot's nodes are still held
    // at 3.55 s and gone at 3.65 s. Releasing early would cut the tail, and not releasing would
    // pile up nodes with each effect.
    frameAfter(*g, c.life - .05);
    EXPECT_FALSE(recordedAudio().at(from).released);
    frameAfter(*g, .1);
    graph = recordedAudio();
    for (NodeId n = from; n <= last; ++n) EXPECT_TRUE(graph.at(n).released) << n;
    // The master is shared by all sounds, so letting go of an effect must stop short of it.
    EXPECT_FALSE(graph.at(g->page.audio.master).released);
  }
}

TEST_F(SoundTest, TheShotsVariationComesFromTheSoundsOwnDrawsNotTheGames) {
  auto g = playing();
  // A copy of the whole generator state. Comparing it afterwards catches even a single draw, which
  // would make the course of the game depend on whether sound is playing.
  const PlayRng before = g->page.playRng;
  for (int i = 0; i < 3; ++i) soundEffect(*g, SoundKind::Shot);
  updateSound(*g);
  EXPECT_TRUE(std::equal(std::begin(before.s), std::end(before.s), std::begin(g->page.playRng.s)));
}

// Sources made since `from` that are not the menu music's notes.
std::vector<NodeId> effectSources(const AudioGraph& graph, const Game& g, NodeId from) {
  // A source belongs to the music if it reaches the music's bus. While that bus is 0 no music has
  // been built, so each source counts as an effect's.
  std::vector<NodeId> out;
  const NodeId music = g.page.audio.music.bus;
  for (NodeId s : graph.sources(from))
    if (music == 0 || !graph.reaches(s, music)) out.push_back(s);
  return out;
}

// One condition that must silence effects and tones, applied to a game that could otherwise sound.
struct Gate {
  const char* what;
  void (*set)(Game&);
};

TEST_F(SoundTest, NothingSoundsOutsidePlayWhileMutedOrWhileTheContextIsNotRunning) {
  const Gate gates[] = {
      {"in the demo", [](Game& g) { g.page.mode = Mode::Demo; }},
      {"in the intro", [](Game& g) { g.page.mode = Mode::Intro; }},
      {"while muted", [](Game& g) { toggleMute(g); }},
      {"while suspended", [](Game&) { fakehost::state().audio.state = 1; }},
  };
  for (const Gate& gate : gates) {
    SCOPED_TRACE(gate.what);
    fakehost::reset();
    auto g = playing();
    gate.set(*g);
    // Taken after the gate is set, so anything built by setting it is not blamed on the effects.
    const NodeId from = g->page.audio.nextNode;
    soundEffect(*g, SoundKind::Boom, 0, 10);
    alertTone(*g, 440, .2);
    // An effect, a beep and a jingle are all asked for, because each has its own entry point and
    // each must respect the gate.
    specialTone(*g, false, 0, 0, {440, 660});
    updateSound(*g);
    EXPECT_TRUE(effectSources(recordedAudio(), *g, from).empty());
    // Dropped, not kept: a context that runs again plays none of it.
    fakehost::state().audio.state = 2;
    // Sound, mode and context are all put back first, so a cue that was merely held back would
    // play in the next frame.
    if (g->page.audio.muted) toggleMute(*g);
    g->page.mode = Mode::Play;
    const NodeId later = g->page.audio.nextNode;
    frameAfter(*g, .02);
    EXPECT_TRUE(recordedAudio().sources(later).empty());
  }
}

TEST_F(SoundTest, WithoutAnOpenedContextTheGameSendsNoSoundAtAll) {
  // A game straight from openField() has no context of its own, unlike one from playing().
  Game g = testing::openField();
  g.page.mode = Mode::Play;
  fakehost::state().audio.state = 2;  // some other game's context runs
  soundEffect(g, SoundKind::Shot);
  warpSound(g);
  playVoice(g, 3);
  // Full drive load would send new targets to the engine if the game believed it had one.
  g.run.driveLoad = 1;
  for (int i = 0; i < 3; ++i) frameAfter(g, .02);
  EXPECT_TRUE(audio().commands.empty());
  // Running frames must not open a context either; that is left to the player's gestures.
  EXPECT_EQ(audio().opens, 0);
}

TEST_F(SoundTest, BeepsRiseToTheirPeakAndStopJustAfterTheirLength) {
  // A tone request and the highest gain its envelope must reach.
  struct Beep {
    ToneCue cue;
    double peak;
  };
  // The peak depends on the wave and is scaled by the cue's volume: .095 for a sine at full
  // volume, .15 * .68 = .102 for the triangle. The square at volume .001 would fall below the
  // floor and is raised to .0002.
  const Beep beeps[] = {
      {{1250, .12, 0, Wave::Sine, 0, 1}, .095},
      {{1175, .085, .5, Wave::Triangle, 0, .68}, .15 * .68},
      {{780, .22, -1, Wave::Sine, .22, 1}, .095},
      {{620, .14, 0, Wave::Square, 0, .001}, .0002},  // never quieter than 0.0002
  };
  for (const Beep& b : beeps) {
    fakehost::reset();
    auto g = playing();
    const NodeId from = g->page.audio.nextNode;
    const ToneCue& c = b.cue;
    alertTone(*g, c.freq, c.duration, c.pan, c.wave, c.offset, c.volume);
    updateSound(*g);
    const AudioGraph graph = recordedAudio();
    const std::vector<NodeId> oscs = graph.made(AudioOp::Oscillator, from);
    ASSERT_EQ(oscs.size(), 1u);
    const AudioNode& osc = graph.at(oscs[0]);
    // The cue's offset shifts the whole beep. The third one starts .22 s late, peaks at .232, has
    // faded by .44 and stops at .45.
    const double t = START_TIME + c.offset;
    EXPECT_EQ(osc.type, static_cast<int>(c.wave));
    EXPECT_DOUBLE_EQ(osc.initialValue(AudioParam::Frequency), c.freq);
    EXPECT_DOUBLE_EQ(osc.starts.at(0), t);
    // The oscillator runs .01 s past the end of the envelope, so it is not cut off before the fade
    // is complete.
    EXPECT_NEAR(osc.stops.at(0), t + c.duration + .01, 1e-12);
    const auto& env =
        graph.at(graph.downstream(oscs[0], AudioOp::Gain)).automation.at(AudioParam::Gain);
    // Three events: the starting value, the exponential rise to the peak over .012 s, and the fade
    // that ends at the beep's length.
    ASSERT_EQ(env.size(), 3u);
    EXPECT_EQ(env[1].op, AudioOp::ExponentialTo);
    EXPECT_NEAR(env[1].value, b.peak, 1e-12);
    EXPECT_NEAR(env[1].time, t + .012, 1e-12);
    EXPECT_NEAR(env[2].time, t + c.duration, 1e-12);
    EXPECT_DOUBLE_EQ(
        graph.at(graph.downstream(oscs[0], AudioOp::Panner)).initialValue(AudioParam::Pan), c.pan);
  }
}

TEST_F(SoundTest, AJinglesNotesFollowEachOtherPannedTowardsItsSource) {
  auto g = playing();
  g->sector.p.a = std::numbers::pi / 2;  // facing +x: a source at -z is on the right
  const NodeId from = g->page.audio.nextNode;
  specialTone(*g, true, 0, -40, {330, 495, 660, 990});
  updateSound(*g);
  const AudioGraph graph = recordedAudio();
  const std::vector<NodeId> oscs = graph.made(AudioOp::Oscillator, from);
  ASSERT_EQ(oscs.size(), 4u);
  const double notes[] = {330, 495, 660, 990};
  // Notes start every .19 s, at 0, .19, .38 and .57, and each stops exactly when the next begins,
  // so they never overlap. The pan reaches the full 1 here, where an effect from the side stops at
  // .88.
  for (std::size_t i = 0; i < 4; ++i) {
    const AudioNode& o = graph.at(oscs[i]);
    EXPECT_EQ(o.type, static_cast<int>(Wave::Triangle));
    EXPECT_DOUBLE_EQ(o.initialValue(AudioParam::Frequency), notes[i]);
    EXPECT_NEAR(o.starts.at(0), START_TIME + .19 * i, 1e-12);
    EXPECT_NEAR(o.stops.at(0), START_TIME + .19 * i + .19, 1e-12);
    EXPECT_NEAR(graph.at(graph.downstream(oscs[i], AudioOp::Panner)).initialValue(AudioParam::Pan),
                1, 1e-12);
  }
}

TEST_F(SoundTest, ACoverThatOpensBeepsTwiceTowardsItOnce) {
  auto g = playing();
  // The signal's second value is the pan both beeps must carry.
  g->sector.coverAlert = CoverSignal{7, -.6};
  const NodeId from = g->page.audio.nextNode;
  frameAfter(*g, .02);
  frameAfter(*g, .02);  // a frame without a new step plays nothing more
  const AudioGraph graph = recordedAudio();
  const std::vector<NodeId> oscs = graph.made(AudioOp::Oscillator, from);
  // Two frames have run, so a signal played again each frame would give four oscillators.
  ASSERT_EQ(oscs.size(), 2u);
  EXPECT_DOUBLE_EQ(graph.at(oscs[0]).initialValue(AudioParam::Frequency), 340);
  EXPECT_DOUBLE_EQ(graph.at(oscs[1]).initialValue(AudioParam::Frequency), 225);
  // The lower beep follows the higher by .13 s. Only the gap is checked, so the test does not
  // depend on when in the frame the first one starts.
  EXPECT_NEAR(graph.at(oscs[1]).starts.at(0) - graph.at(oscs[0]).starts.at(0), .13, 1e-12);
  for (NodeId o : oscs)
    EXPECT_DOUBLE_EQ(graph.at(graph.downstream(o, AudioOp::Panner)).initialValue(AudioParam::Pan),
                     -.6);
}

TEST_F(SoundTest, TheWarpWhooshPlaysInAnyModeButNotWhileMuted) {
  for (const bool muted : {false, true}) {
    fakehost::reset();
    auto g = playing();
    // Effects and beeps are dropped outside play, but the whoosh belongs to the warp and has to
    // pass in this mode.
    g->page.mode = Mode::Warp;
    if (muted) toggleMute(*g);
    const NodeId from = g->page.audio.nextNode;
    warpSound(*g);
    updateSound(*g);
    const AudioGraph graph = recordedAudio();
    // Muted, there are no nodes to inspect, so the loop moves on before the lookups below.
    if (muted) {
      EXPECT_TRUE(graph.sources(from).empty());
      continue;
    }
    const std::vector<NodeId> oscs = graph.made(AudioOp::Oscillator, from);
    const std::vector<NodeId> noise = graph.made(AudioOp::BufferSource, from);
    ASSERT_EQ(oscs.size(), 1u);
    ASSERT_EQ(noise.size(), 1u);
    EXPECT_NEAR(graph.at(oscs[0]).stops.at(0), START_TIME + 5, 1e-12);
    EXPECT_NEAR(graph.at(noise[0]).stops.at(0), START_TIME + 5.05, 1e-12);
    // The noise buffer lasts only 1.1 s, so it has to loop to fill the 5.05 s.
    EXPECT_TRUE(graph.at(noise[0]).loop);
    const auto& sweep =
        graph.at(graph.downstream(noise[0], AudioOp::Filter)).automation.at(AudioParam::Frequency);
    // The filter's frequency has a start, a turning point of 2400 Hz at 3.6 s, and an end; only
    // the turning point is pinned down.
    ASSERT_EQ(sweep.size(), 3u);
    EXPECT_DOUBLE_EQ(sweep[1].value, 2400);
    EXPECT_NEAR(sweep[1].time, START_TIME + 3.6, 1e-12);
  }
}

TEST_F(SoundTest, NoExponentialRampEverAimsAtZero) {
  // Web Audio rejects an exponential ramp to zero, so as many kinds of sound as possible are
  // played into one graph and each ramp in it is checked.
  auto g = playing(WorldId::Neptune);
  for (SoundKind k :
       {SoundKind::Shot, SoundKind::Boom, SoundKind::Impact, SoundKind::Rocket, SoundKind::Laser})
    soundEffect(*g, k, 10, 10);
  // Volume 0 is the hardest case for a beep: a peak taken straight from it would be a ramp to
  // zero.
  alertTone(*g, 440, .1, 0, Wave::Sine, 0, 0);
  warpSound(*g);
  g->run.clock = 4.4;  // a Neptune lightning strike: thunder
  updateSound(*g);
  // Switched only after updateSound has played the effects, since cues still waiting in demo mode
  // would be dropped.
  g->page.mode = Mode::Demo;
  // 30 frames of .05 s give 1.5 s of music.
  for (int i = 0; i < 30; ++i) frameAfter(*g, .05);  // menu music
  const AudioGraph graph = recordedAudio();
  int ramps = 0;
  for (const auto& [id, node] : graph.nodes)
    for (const auto& [param, events] : node.automation)
      for (const auto& e : events)
        if (e.op == AudioOp::ExponentialTo) {
          ++ramps;
          EXPECT_GT(e.value, 0) << "node " << id;
        }
  // Guards against an empty pass: with few or no ramps recorded, the check above would prove
  // nothing.
  EXPECT_GT(ramps, 50);
}

}  // namespace
}  // namespace game
