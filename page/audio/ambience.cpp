/*
 * Keeps one looping noise chain and retunes it from frame to frame by the weather clock.
 * updatePlanetAudio looks up the world's row, builds the chain if there is none yet, and glides
 * its filter and gain towards the storm's values; with no row, or while play is halted or muted,
 * it fades the chain out instead. Bright lightning adds a clap with short-lived nodes of its own.
 * The chain's handles, the fading flag and the last thunder key are kept in AudioEngine between
 * frames.
 */
#include "audio/ambience.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/engine.h"
#include "audio/graph.h"
#include "base/host.h"
#include "base/math.h"
#include "game/game.h"
#include "world/weather.h"

namespace game {

namespace {
// The weather clock the storm's sound follows: the simulation clock, plus
// during a landing the seconds since it began on the page's clock.
double planetWeatherTime(const Game& g) {
  // With the run clock at 10, a landing begun 2.5 s ago gives 12.5. The max keeps a start time
  // that lies ahead from turning the weather back.
  if (g.page.mode != Mode::Intro) return g.run.clock;
  return g.run.clock + std::max(0.0, (host::nowMs() - g.page.landing.start) / 1000);
}
}  // namespace

namespace {
constexpr double FADE_TIME = .16;
constexpr double CENTRE_TIME = .35, Q_TIME = .35, GAIN_TIME = .3;
constexpr double THUNDER_ABOVE = .17;  // a flash this bright thunders

bool active(const Game& g, const AudioEngine& a) {
  const bool mode = g.page.mode == Mode::Play || g.page.mode == Mode::Intro;
  return mode && !a.muted && !a.pageHidden && !g.run.paused && !g.run.dead;
}

// The gain starts at 0, so the loop is silent until updatePlanetAudio sets a target. No release is
// queued for these nodes, because their handles are reused in later frames.
void buildChain(AudioEngine& a, double now) {
  AmbienceNodes& p = a.planetAudio;
  p.n = bufferSourceNode(a, a.noiseBuffer, true);
  p.f = filterNode(a, FilterType::Bandpass, 400, 1);
  p.g = gainNode(a, 0);
  connect(a, p.n, p.f);
  connect(a, p.f, p.g);
  connect(a, p.g, a.master);
  start(a, p.n, now);
}

// One clap: low-passed noise swelling in 0.14 s and dying away over a second.
void thunderClap(AudioEngine& a, double now, double pan) {
  const NodeId first = a.nextNode;
  const NodeId src = bufferSourceNode(a, a.noiseBuffer, false);
  const NodeId lp = filterNode(a, FilterType::Lowpass, 210, 1);
  const NodeId g = gainNode(a, .001);
  setAt(a, g, AudioParam::Gain, .001, now);
  linearTo(a, g, AudioParam::Gain, .085, now + .14);
  exponentialTo(a, g, AudioParam::Gain, .001, now + 1.02);
  connect(a, src, lp);
  connect(a, lp, g);
  panConnect(a, g, pan, a.master);
  start(a, src, now);
  // The source doesn't loop and the noise buffer lasts 1.1 s, so the clap must end within that.
  // The stop follows the end of the fade at 1.02 s, and the release follows the stop.
  stop(a, src, now + 1.06);
  releaseFrom(a, first, now + 1.2);
}
}  // namespace

std::optional<AmbienceRow> ambienceFor(WorldId world) {
  switch (world) {
    case WorldId::Titan:
      return AmbienceRow{220, .018, 1.1};
    case WorldId::Centauri:
      return AmbienceRow{390, .045, 1.2};
    case WorldId::Mercury:
      return AmbienceRow{210, .012, .7};
    case WorldId::Venus:
      return AmbienceRow{420, .045, .8};
    case WorldId::Earth:
      return AmbienceRow{1350, .036, .55};
    case WorldId::Mars:
      return AmbienceRow{560, .046, .68};
    case WorldId::Jupiter:
      return AmbienceRow{145, .063, .95};
    case WorldId::Saturn:
      return AmbienceRow{290, .026, 1.3};
    case WorldId::Uranus:
      return AmbienceRow{850, .034, 1.8};
    case WorldId::Neptune:
      return AmbienceRow{280, .072, .85};
    default:
      return std::nullopt;
  }
}

void updatePlanetAudio(Game& g) {
  AudioEngine& a = g.page.audio;
  if (!audioRunning(a)) return;
  AmbienceNodes& p = a.planetAudio;
  const double now = audioNow(a);
  const WorldId world = g.sector.terrain.world.id;
  const std::optional<AmbienceRow> row = ambienceFor(world);
  if (!row || !active(g, a)) {
    // The fade is recorded once, on the first halted frame; the flag keeps later frames from
    // restarting it.
    if (p.g != 0 && !p.fading) targetAt(a, p.g, AudioParam::Gain, 0, now, FADE_TIME);
    p.fading = true;
    return;
  }
  if (p.g == 0) buildChain(a, now);
  p.fading = false;

  const double wt = planetWeatherTime(g);
  const double strength = planetStorm(world, wt);
  const double swell = math::sin(1.35 * wt);
  // The factor swings between .70 and 1.08, so Earth's 1350 Hz centre wanders from 945 to 1458 Hz.
  targetAt(a, p.f, AudioParam::Frequency, row->centre * (.89 + .19 * math::sin(.9 * wt)), now,
           CENTRE_TIME);
  targetAt(a, p.f, AudioParam::Q, row->q, now, Q_TIME);
  // Squaring the sine keeps the swell between 0 and 1, so this factor stays between .75 and 1 and
  // peaks twice per sine period.
  targetAt(a, p.g, AudioParam::Gain, row->gain * strength * (.75 + .25 * swell * swell), now,
           GAIN_TIME);

  if (planetLightning(world, wt) <= THUNDER_ABOVE) return;
  // A flash can stay above the threshold for several frames, and the key lets it clap once. The
  // level is part of it so that an equal strike number in another level still counts as new.
  const std::string key = std::to_string(g.run.level) + ":" +
                          std::to_string(static_cast<long long>(lightningStrike(world, wt)));
  if (key == a.planetThunderKey) return;
  a.planetThunderKey = key;
  thunderClap(a, now, math::sin(wt));
}

}  // namespace game
