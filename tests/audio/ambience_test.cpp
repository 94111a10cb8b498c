// Each world's weather noise and its thunder, driven by the weather clock.
#include "audio/ambience.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio_fixtures.h"
#include "world/weather.h"

namespace game {
namespace {

using testing::AudioGraph;
using testing::ParamEvent;
using testing::readAudio;
using testing::recordedAudio;
using testing::SoundTest;
using testing::START_TIME;

constexpr double FRAME = 1.0 / 60;

// Plays `seconds` of a mission with the weather clock and the audio clock in
// step; returns the simulation times at which thunder clapped.
std::vector<double> thunderOver(Game& g, double seconds) {
  std::vector<double> claps;
  for (double t = 0; t < seconds; t += FRAME) {
    g.run.clock = t;
    const NodeId from = g.page.audio.nextNode;
    const std::vector<double>& sent = fakehost::state().audio.commands;
    const std::size_t before = sent.size();
    fakehost::state().audio.time = START_TIME + t;
    updateSound(g);
    // This frame's batches only: reading the whole stream each frame would
    // make the test's time grow with the square of the seconds played.
    const AudioGraph graph = readAudio(
        std::vector<double>(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()));
    for (NodeId f : graph.made(AudioOp::Filter, from))
      if (graph.at(f).initialValue(AudioParam::Frequency) == 210) claps.push_back(t);
  }
  return claps;
}

TEST_F(SoundTest, ThunderClapsOncePerLightningStrikeAndOnlyWhereItStorms) {
  struct Case {
    WorldId world;
    double seconds;
    std::vector<double> strikes;  // (k - 0.51) x period, where the flash is bright
  };
  const Case cases[] = {
      {WorldId::Neptune, 40, {4.312, 13.112, 21.912, 30.712, 39.512}},
      {WorldId::Jupiter, 40, {6.664, 20.264, 33.864}},
      // Earth's storm is strong enough for lightning only around its peak.
      {WorldId::Earth, 45, {28.608}},
      {WorldId::Mars, 45, {}},
      {WorldId::Titan, 45, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.world));
    fakehost::reset();
    auto g = playing(c.world);
    const std::vector<double> claps = thunderOver(*g, c.seconds);
    ASSERT_EQ(claps.size(), c.strikes.size());
    for (std::size_t i = 0; i < claps.size(); ++i) EXPECT_NEAR(claps[i], c.strikes[i], .05);
  }
}

TEST_F(SoundTest, TheWeatherNoiseRisesAndFallsWithTheStorm) {
  auto g = playing(WorldId::Earth);
  struct Moment {
    double t, storm;
  };
  // Earth's storm: .16 + .84 ((1 + sin(.105 t - 1.25)) / 2)^2, lowest near 0,
  // highest near 26.9 s.
  for (const Moment m :
       {Moment{0, .16 + .84 * std::pow((1 + std::sin(-1.25)) / 2, 2)},
        Moment{26.9, .16 + .84 * std::pow((1 + std::sin(.105 * 26.9 - 1.25)) / 2, 2)}}) {
    g->run.clock = m.t;
    frameAfter(*g, FRAME);
    const AudioGraph graph = recordedAudio();
    const AmbienceNodes& p = g->page.audio.planetAudio;
    const double swell = std::sin(1.35 * m.t);
    const ParamEvent& gain = graph.at(p.g).automation.at(AudioParam::Gain).back();
    EXPECT_NEAR(gain.value, .036 * m.storm * (.75 + .25 * swell * swell), 1e-12);
    EXPECT_DOUBLE_EQ(gain.timeConstant, .3);
    EXPECT_NEAR(graph.at(p.f).automation.at(AudioParam::Frequency).back().value,
                1350 * (.89 + .19 * std::sin(.9 * m.t)), 1e-9);
    EXPECT_DOUBLE_EQ(graph.at(p.f).automation.at(AudioParam::Q).back().value, .55);
  }
  EXPECT_NEAR(planetStorm(WorldId::Earth, 26.9), 1, .001);
}

TEST_F(SoundTest, OnlyTheWorldsWithWeatherHaveItsNoise) {
  for (int w = 0; w <= static_cast<int>(WorldId::Centauri); ++w) {
    const auto world = static_cast<WorldId>(w);
    SCOPED_TRACE(w);
    fakehost::reset();
    auto g = playing(world);
    frameAfter(*g, FRAME);
    const bool hasRow = ambienceFor(world).has_value();
    const bool moonWithout = w >= static_cast<int>(WorldId::Moon) && world != WorldId::Titan &&
                             world != WorldId::Centauri;
    EXPECT_EQ(hasRow, !moonWithout);
    EXPECT_EQ(g->page.audio.planetAudio.n != 0, hasRow);
    if (!hasRow) continue;
    const AudioGraph graph = recordedAudio();
    EXPECT_TRUE(graph.at(g->page.audio.planetAudio.n).loop);
    EXPECT_TRUE(graph.reaches(g->page.audio.planetAudio.n, g->page.audio.master));
  }
}

TEST_F(SoundTest, TheWeatherNoiseFadesOutWhenTheMissionCannotBeHeard) {
  struct Case {
    const char* what;
    void (*set)(Game&);
  };
  const Case cases[] = {
      {"paused", [](Game& g) { g.run.paused = true; }},
      {"destroyed", [](Game& g) { g.run.dead = true; }},
      {"muted", [](Game& g) { toggleMute(g); }},
      {"back in the menu", [](Game& g) { g.page.mode = Mode::Demo; }},
      {"page hidden", [](Game& g) { g.page.audio.pageHidden = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakehost::reset();
    auto g = playing(WorldId::Mars);
    frameAfter(*g, FRAME);
    const NodeId gain = g->page.audio.planetAudio.g;
    c.set(*g);
    frameAfter(*g, FRAME);
    frameAfter(*g, FRAME);
    const AudioGraph graph = recordedAudio();
    const auto& events = graph.at(gain).automation.at(AudioParam::Gain);
    EXPECT_EQ(events.back().value, 0);
    EXPECT_DOUBLE_EQ(events.back().timeConstant, .16);
    EXPECT_NE(events[events.size() - 2].value, 0);  // steered down once, then left alone
    EXPECT_FALSE(graph.at(g->page.audio.planetAudio.n).released);  // the nodes stay
  }
}

}  // namespace
}  // namespace game
