// Opening the context on the first gesture, the master chain and noise, the
// mute switch on its buttons and key, and the engine following the drive.
#include "audio/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "audio/voices.h"
#include "audio_fixtures.h"
#include "game/random.h"
#include "shell/events.h"

namespace game {
namespace {

using testing::AudioGraph;
using testing::AudioNode;
using testing::ParamEvent;
using testing::recordedAudio;
using testing::SoundTest;
using testing::START_TIME;

// A press somewhere other than the sound buttons; the key stays empty for pointer events.
PageEvent press(const char* type, const char* key = "") {
  return PageEvent{type, "c", key, 0, 0, 0};
}
PageEvent click(const char* target) {
  return PageEvent{"click", target, "", 0, 0, 0};
}

TEST_F(SoundTest, TheFirstPressOpensOneContextWithTheMasterChainAndTheEngine) {
  for (const char* type : {"keydown", "pointerdown"}) {
    SCOPED_TRACE(type);
    fakehost::reset();
    auto g = std::make_unique<Game>(testing::openField());
    // Moving the pointer is not a gesture that may open the context.
    handleEvent(*g, press("pointermove"));
    EXPECT_EQ(audio().opens, 0);
    handleEvent(*g, press(type, "w"));
    handleEvent(*g, press(type, "w"));  // the second press resumes, never rebuilds
    // The host counts both calls, the opening one and the resuming one. The single compressor
    // below shows that the second press built no second chain.
    EXPECT_EQ(audio().opens, 2);
    updateSound(*g);
    const AudioGraph graph = recordedAudio();
    ASSERT_EQ(graph.made(AudioOp::Compressor).size(), 1u);
    const AudioNode& master = graph.at(g->page.audio.master);
    EXPECT_DOUBLE_EQ(master.initialValue(AudioParam::Gain), .65);
    // The master's only way out is the compressor, and the compressor's is the speakers, so
    // whatever reaches the master is both muted and compressed with it.
    EXPECT_EQ(master.outputs, std::vector<NodeId>{g->page.audio.compressor});
    const AudioNode& comp = graph.at(g->page.audio.compressor);
    const double settings[] = {-16, 20, 5, .003, .22};
    EXPECT_TRUE(std::equal(std::begin(settings), std::end(settings), std::begin(comp.compressor)));
    EXPECT_EQ(comp.outputs, std::vector<NodeId>{SPEAKERS});
    // The engine's three sources start at once and run for good.
    const EngineNodes& e = g->page.audio.engine;
    // A stopped source cannot be started again in Web Audio, so the engine's sources have no stop
    // scheduled and are silenced through their gain.
    for (NodeId s : {e.motor, e.rumble, e.noise}) {
      EXPECT_EQ(graph.at(s).starts.size(), 1u);
      EXPECT_TRUE(graph.at(s).stops.empty());
      EXPECT_TRUE(graph.reaches(s, g->page.audio.master));
    }
    EXPECT_EQ(graph.at(e.motor).type, static_cast<int>(Wave::Sawtooth));
    EXPECT_EQ(graph.at(e.rumble).type, static_cast<int>(Wave::Triangle));
    EXPECT_TRUE(graph.at(e.noise).loop);
    // The first press while sound is on also starts decoding every clip, once.
    EXPECT_EQ(graph.decodes.size(), static_cast<std::size_t>(VOICE_CLIP_COUNT));
  }
}

TEST_F(SoundTest, ABrowserWithoutWebAudioGetsASilentGame) {
  // Set before the game first touches audio, so opening fails from the start. The press, the
  // effect and the update that follow must then all do nothing.
  audio().supported = false;
  Game g = testing::openField();
  EXPECT_FALSE(initAudio(g));
  handleEvent(g, press("keydown", "w"));
  g.page.mode = Mode::Play;
  soundEffect(g, SoundKind::Shot);
  updateSound(g);
  EXPECT_TRUE(audio().commands.empty());
  EXPECT_TRUE(audio().buffers.empty());
}

TEST_F(SoundTest, TheNoiseBufferIsOneAndATenthSecondsOfWhiteNoiseThatLeavesTheGamesDrawsAlone) {
  for (const double rate : {44100.0, 48000.0, 22050.0}) {
    SCOPED_TRACE(rate);
    fakehost::reset();
    audio().sampleRate = rate;
    Game g = testing::openField();
    // Both generators get known states: the one for play and the one used while a sector is built.
    // Filling the buffer takes tens of thousands of draws, and a single one taken from either
    // would change the game.
    g.page.playRng.seed(99);
    g.page.generationRng = seeded(1234);  // as if a sector were being built
    const PlayRng play = g.page.playRng;
    ASSERT_TRUE(initAudio(g));
    EXPECT_EQ(g.page.generationRng->state, 1234u);
    EXPECT_TRUE(std::equal(std::begin(play.s), std::end(play.s), std::begin(g.page.playRng.s)));
    const std::vector<float>& noise = audio().buffers.at(g.page.audio.noiseBuffer);
    // Rounded up to whole samples. The product can land a hair above a whole number in floating
    // point, so the expectation repeats the expression instead of naming a count.
    EXPECT_EQ(noise.size(), static_cast<std::size_t>(std::ceil(rate * 1.1)));
    const auto [lo, hi] = std::minmax_element(noise.begin(), noise.end());
    EXPECT_GE(*lo, -1.0f);
    EXPECT_LE(*hi, 1.0f);
    EXPECT_LT(*lo, -.99f);  // it spans the whole range
    EXPECT_GT(*hi, .99f);
    double mean = 0;
    for (float s : noise) mean += s;
    // Even the smallest buffer, at 22050 Hz, has over 24,000 samples, so the mean of uniform noise
    // strays by only about .004; .02 leaves ample room while still catching an offset.
    EXPECT_NEAR(mean / noise.size(), 0, .02);
  }
}

TEST_F(SoundTest, TheMuteSwitchTurnsTheMasterDownAndShowsOnBothButtons) {
  auto g = playing();
  // One input and the mute state expected after it.
  struct Flip {
    PageEvent event;
    bool muted;
  };
  // The flips run in order on a single game, each starting from the state the last one left. Both
  // buttons and the key therefore have to act on the same switch.
  const Flip flips[] = {
      {click("audioToggle"), true},
      {PageEvent{"keydown", "", "v", 0, 0, 0}, false},
      {click("menuAudio"), true},
      {PageEvent{"keydown", "", "v", 0, 0, EVENT_REPEAT}, true},  // auto-repeat does nothing
      {click("audioToggle"), false},
  };
  for (const Flip& f : flips) {
    SCOPED_TRACE(f.event.type + " " + f.event.target + f.event.key);
    frameAfter(*g, .1);
    handleEvent(*g, f.event);
    updateSound(*g);
    EXPECT_EQ(g->page.audio.muted, f.muted);
    const auto& el = fakehost::state().elements;
    EXPECT_EQ(el.at("audioToggle").text, f.muted ? "♪ OFF [V]" : "♪ ON [V]");
    // aria-pressed tells whether sound is on, so it is the opposite of the muted flag.
    EXPECT_EQ(el.at("audioToggle").aria.at("aria-pressed"), f.muted ? "false" : "true");
    EXPECT_EQ(el.at("menuAudio").text, f.muted ? "♪ AUDIO OFF" : "♪ AUDIO ON");
    const AudioGraph graph = recordedAudio();
    const auto& gain = graph.at(g->page.audio.master).automation.at(AudioParam::Gain);
    // The gain glides to its target with a time constant of .02 s, covering about 63% of the way
    // in that time, rather than jumping. After the ignored repeat, the last event is still the one
    // from the flip before.
    EXPECT_EQ(gain.back().op, AudioOp::TargetAt);
    EXPECT_DOUBLE_EQ(gain.back().value, f.muted ? 0 : .65);
    EXPECT_DOUBLE_EQ(gain.back().timeConstant, .02);
  }
}

TEST_F(SoundTest, WhileMutedPressesOpenNoContextAndTheUnmutingClickDoes) {
  Game g = testing::openField();
  // The click that mutes is itself a gesture, yet it must not open a context.
  handleEvent(g, click("audioToggle"));  // mute before any sound
  EXPECT_TRUE(g.page.audio.muted);
  handleEvent(g, press("keydown", "w"));
  handleEvent(g, press("pointerdown"));
  EXPECT_EQ(audio().opens, 0);
  handleEvent(g, click("menuAudio"));
  EXPECT_EQ(audio().opens, 1);
  updateSound(g);
  const AudioGraph graph = recordedAudio();
  // The context is opened after the flag is cleared, so the master starts at full gain. The clips,
  // not decoded while muted, are decoded now.
  EXPECT_DOUBLE_EQ(graph.at(g.page.audio.master).initialValue(AudioParam::Gain), .65);
  EXPECT_EQ(graph.decodes.size(), static_cast<std::size_t>(VOICE_CLIP_COUNT));
}

TEST_F(SoundTest, AContextOpenedWhileMutedStartsWithItsMasterAtZero) {
  Game g = testing::openField();
  // Set directly on the flag, so the starting gain can come only from what initAudio reads there.
  // A master starting at .65 and turned down later would let sound through briefly.
  g.page.audio.muted = true;
  ASSERT_TRUE(initAudio(g));
  updateSound(g);
  EXPECT_DOUBLE_EQ(recordedAudio().at(g.page.audio.master).initialValue(AudioParam::Gain), 0);
}

// A driving state and the targets it must give: the engine's overall gain, four frequencies in Hz,
// and the gain of its noise.
struct Drive {
  const char* what;
  Mode mode;
  bool paused, dead, hidden;
  double load;
  double gain, motor, rumble, low, track, ng;
};

TEST_F(SoundTest, TheEngineFollowsTheDriveLoadAndFallsSilentWhenTheTankCannotDrive) {
  // The frequencies and the noise gain rise in a straight line with a load held to at most 1: the
  // motor is 38 + 42 * load, so 59 at half and 80 at full or beyond, and the noise gain is .08 +
  // .27 * load, so .215 at half. The overall gain fits .035 + .21 * load at half and full, but is
  // 0 while barely creeping. A tank that cannot drive gets the targets of load 0, whatever its
  // load.
  const Drive cases[] = {
      {"standing still", Mode::Play, false, false, false, 0, 0, 38, 23, 150, 130, .08},
      {"barely creeping", Mode::Play, false, false, false, .01, 0, 38.42, 23.26, 153.3, 133, .0827},
      {"half load", Mode::Play, false, false, false, .5, .14, 59, 36, 315, 280, .215},
      {"full load", Mode::Play, false, false, false, 1, .245, 80, 49, 480, 430, .35},
      {"beyond full", Mode::Play, false, false, false, 1.7, .245, 80, 49, 480, 430, .35},
      {"paused", Mode::Play, true, false, false, 1, 0, 38, 23, 150, 130, .08},
      {"destroyed", Mode::Play, false, true, false, 1, 0, 38, 23, 150, 130, .08},
      {"page hidden", Mode::Play, false, false, true, 1, 0, 38, 23, 150, 130, .08},
      {"in the demo", Mode::Demo, false, false, false, 1, 0, 38, 23, 150, 130, .08},
  };
  for (const Drive& c : cases) {
    SCOPED_TRACE(c.what);
    fakehost::reset();
    auto g = playing();
    g->run.driveLoad = .77;  // some other load first, so every case sets new targets
    frameAfter(*g, .02);
    g->page.mode = c.mode;
    g->run.paused = c.paused;
    g->run.dead = c.dead;
    g->page.audio.pageHidden = c.hidden;
    g->run.driveLoad = c.load;
    frameAfter(*g, .02);
    const AudioGraph graph = recordedAudio();
    const EngineNodes& e = g->page.audio.engine;
    // Returns the newest event of a parameter, by value, after checking that it is a glide set in
    // the second .02 s frame. Without the time check, a target left over from the first frame
    // could pass.
    const auto target = [&](NodeId n, AudioParam p) {
      const ParamEvent& last = graph.at(n).automation.at(p).back();
      EXPECT_EQ(last.op, AudioOp::TargetAt);
      EXPECT_NEAR(last.time, START_TIME + .04, 1e-9);
      return last;
    };
    const auto gain = target(e.gain, AudioParam::Gain);
    EXPECT_NEAR(gain.value, c.gain, 1e-12);
    EXPECT_DOUBLE_EQ(gain.timeConstant, .10);
    EXPECT_NEAR(target(e.motor, AudioParam::Frequency).value, c.motor, 1e-9);
    EXPECT_NEAR(target(e.rumble, AudioParam::Frequency).value, c.rumble, 1e-9);
    EXPECT_NEAR(target(e.low, AudioParam::Frequency).value, c.low, 1e-9);
    EXPECT_NEAR(target(e.track, AudioParam::Frequency).value, c.track, 1e-9);
    const auto ng = target(e.ng, AudioParam::Gain);
    EXPECT_NEAR(ng.value, c.ng, 1e-9);
    EXPECT_DOUBLE_EQ(ng.timeConstant, .13);
  }
}

TEST_F(SoundTest, AnUnchangedLoadSendsNothingNewAndASuspendedContextIsLeftAlone) {
  auto g = playing();
  // Counts all events on the six engine parameters, so a single extra one on any of them shows up.
  const auto engineEvents = [&g] {
    const AudioGraph graph = recordedAudio();
    std::size_t n = 0;
    const EngineNodes& e = g->page.audio.engine;
    for (NodeId id : {e.gain, e.motor, e.rumble, e.low, e.track, e.ng})
      for (const auto& [param, events] : graph.at(id).automation) n += events.size();
    return n;
  };
  const std::size_t before = engineEvents();
  g->run.driveLoad = .4;
  frameAfter(*g, .02);
  const std::size_t sent = engineEvents();
  // One new target for each of the six parameters.
  EXPECT_EQ(sent, before + 6);
  frameAfter(*g, .02);
  EXPECT_EQ(engineEvents(), sent);
  audio().state = 1;
  g->run.driveLoad = .9;
  // The load changes while the context is suspended. Nothing may be sent, but the change must not
  // be marked as done either, or the engine would stay at .4 after the context runs again.
  frameAfter(*g, .02);
  EXPECT_EQ(engineEvents(), sent);
  audio().state = 2;  // running again: the new load is taken up
  frameAfter(*g, .02);
  EXPECT_EQ(engineEvents(), sent + 6);
}

}  // namespace
}  // namespace game
