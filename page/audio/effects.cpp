/*
 * Turns sound cues into small node graphs, recorded as commands in the engine's batch. playEffect
 * places a cue by distance and heading, feeds the voices of its recipe into one bus, and taps that
 * bus for the direct sound and the echoes. The alert, warp and landing sounds skip the positional
 * step and schedule their envelopes directly. Effects note the next handle before making nodes and
 * pass it to releaseFrom afterwards, so everything made in between is let go together. Times are
 * on the audio clock, which stands still within a batch, so parts started together stay aligned.
 */
#include "audio/effects.h"

#include <algorithm>
#include <vector>

#include "audio/engine.h"
#include "audio/graph.h"
#include "audio/music.h"
#include "base/math.h"
#include "base/numeric.h"
#include "game/game.h"

namespace game {

namespace {
constexpr double SOUND_SPEED = 340;  // m/s
// The cap takes hold from about 75 m, where 74.8 / 340 reaches .22 s.
constexpr double MAX_TRAVEL = .22;   // s: far sounds are not held back longer
constexpr double FALLOFF = 32;       // m at which a foreign sound is at half volume
// Volumes of the player's own sounds, used in place of the distance falloff.
constexpr double OWN_SHOT = 1.45, OWN_OTHER = 1.13;
constexpr double SHOT_DRY = .82;
constexpr double DRY_PAN = .88;
// Counted from the cue, not from the first audible moment, so each must cover travel, the longest
// voice and the last echo. The worst shot, on Saturn, needs .22 + .45 + 2.67 = 3.34 s; a boom
// needs .22 + .92 + 1.12 = 2.26 s. Longer voices or echoes call for a longer life here.
constexpr double SHOT_LIFE = 3.6, OTHER_LIFE = 2.6;  // s until an effect's graph is let go

struct Echo {
  double delay, strength;
};

// A noise burst: cutoff F falling to max(80, 0.16 F), quality Q, peak A,
// length D.
struct NoiseVoice {
  double f, q, a, d;
};
// An oscillator sliding from f0 to f1 Hz over d seconds at peak a.
struct SubVoice {
  double f0, f1, a, d;
  Wave wave;
};

struct Recipe {
  std::vector<NoiseVoice> noise;
  std::vector<SubVoice> subs;
};

// The factor u varies the shot alone: at 1.1 its 3700 Hz cutoff becomes 4070 Hz and its 88 Hz
// start 96.8 Hz. Shot leaves the switch and takes the return at the end.
Recipe recipe(SoundKind kind, double u) {
  switch (kind) {
    case SoundKind::Boom:
      return {{{1800, .5, .75, .66}, {420, .8, .55, .92}}, {{82, 30, .56, .63, Wave::Sine}}};
    case SoundKind::Impact:
      return {{{4200, 1.2, .36, .15}}, {{140, 46, .36, .23, Wave::Triangle}}};
    case SoundKind::Rocket:
      return {{{4800, .8, .82, .22}, {1150, .9, .55, .18}}, {{230, 68, .44, .20, Wave::Sawtooth}}};
    case SoundKind::Laser:
      return {{{5400, .8, .21, .08}},
              {{1850, 155, .34, .19, Wave::Sawtooth},
               {3200, 510, .17, .13, Wave::Triangle},
               {420, 85, .28, .22, Wave::Sine}}};
    case SoundKind::Shot:
      break;
  }
  return {{{3700 * u, .65, .95, .12}, {610, .85, .85, .34}},
          {{88 * u, 27, .98, .40, Wave::Sine}, {48, 24, .52, .45, Wave::Triangle}}};
}

// Only the shot's echoes follow the world's profile. On Saturn its last one comes at 2.19 * 1.22 =
// 2.67 s with strength .055 * 1.1 = .0605. Booms use wider delays, and impacts keep 55% of the
// shared strengths, so .31 becomes about .17.
std::vector<Echo> echoes(SoundKind kind, const EchoProfile& world) {
  std::vector<Echo> out;
  if (kind == SoundKind::Shot) {
    const double delays[] = {.29, .61, .96, 1.35, 1.77, 2.19};
    const double strengths[] = {.62, .40, .26, .17, .10, .055};
    for (int i = 0; i < 6; ++i) out.push_back({delays[i] * world.delay, strengths[i] * world.gain});
    return out;
  }
  const bool boom = kind == SoundKind::Boom;
  const double delays[] = {.18, .38, .64, .94};
  const double boomDelays[] = {.23, .48, .78, 1.12};
  const double strengths[] = {.31, .19, .105, .05};
  const double scale = kind == SoundKind::Impact ? .55 : 1;
  for (int i = 0; i < 4; ++i)
    out.push_back({boom ? boomDelays[i] : delays[i], strengths[i] * (boom ? 1 : scale)});
  return out;
}

// A voice must outlast its .006 s attack and fit in the 1.1 s noise buffer, because the source
// doesn't loop; the longest recipe voice is .92 s.
void noiseVoice(AudioEngine& a, const NoiseVoice& v, NodeId bus, double t) {
  const NodeId src = bufferSourceNode(a, a.noiseBuffer, false);
  const NodeId f = filterNode(a, FilterType::Lowpass, v.f, v.q);
  const NodeId g = gainNode(a, MIN_LEVEL);
  // Each ramp starts from the event before it, so the starting value is pinned at t first. Without
  // it the sweep would not begin at the moment the voice does.
  setAt(a, f, AudioParam::Frequency, v.f, t);
  // The floor matters for low voices: 1800 Hz falls to 288 Hz, but 420 Hz would fall to 67.2 Hz
  // and stops at 80 instead.
  exponentialTo(a, f, AudioParam::Frequency, std::max(80.0, .16 * v.f), t + v.d);
  setAt(a, g, AudioParam::Gain, MIN_LEVEL, t);
  exponentialTo(a, g, AudioParam::Gain, v.a, t + .006);
  exponentialTo(a, g, AudioParam::Gain, MIN_LEVEL, t + v.d);
  connect(a, src, f);
  connect(a, f, g);
  connect(a, g, bus);
  startFor(a, src, t, v.d);
}

void subVoice(AudioEngine& a, const SubVoice& v, NodeId bus, double t) {
  const NodeId osc = oscillatorNode(a, v.wave, v.f0);
  const NodeId g = gainNode(a, MIN_LEVEL);
  setAt(a, osc, AudioParam::Frequency, v.f0, t);
  exponentialTo(a, osc, AudioParam::Frequency, v.f1, t + v.d);
  setAt(a, g, AudioParam::Gain, MIN_LEVEL, t);
  exponentialTo(a, g, AudioParam::Gain, v.a, t + .009);
  exponentialTo(a, g, AudioParam::Gain, MIN_LEVEL, t + v.d);
  connect(a, osc, g);
  connect(a, g, bus);
  start(a, osc, t);
  // The oscillator runs .02 s past the envelope, so it is cut off only once the gain has reached
  // its lowest level.
  stop(a, osc, t + v.d + .02);
}

// bus → delay → gain → panner → master: one reflection without a filter.
void reflection(AudioEngine& a, NodeId bus, double delay, double gain, double pan) {
  // The delay line's maximum equals its delay, as the time is fixed once set.
  const NodeId d = delayNode(a, delay, delay);
  const NodeId g = gainNode(a, gain);
  connect(a, bus, d);
  connect(a, d, g);
  panConnect(a, g, pan, a.master);
}
}  // namespace

EchoProfile echoProfile(WorldId world) {
  switch (world) {
    case WorldId::Mercury:
      return {.88, .85};
    case WorldId::Venus:
      return {1.05, 1};
    case WorldId::Mars:
      return {1.12, .97};
    case WorldId::Jupiter:
      return {1.16, 1.08};
    case WorldId::Saturn:
      return {1.22, 1.1};
    case WorldId::Uranus:
      return {.95, 1.04};
    case WorldId::Neptune:
      return {1.15, 1.08};
    default:
      return {};
  }
}

void playEffect(Game& g, const EffectCue& c) {
  AudioEngine& a = g.page.audio;
  const double now = audioNow(a);
  const bool shot = c.kind == SoundKind::Shot;
  const double dx = c.x - c.listenerX, dz = c.z - c.listenerZ;
  const double d = math::hypot(dx, dz);
  // The sideways part of the offset, divided by distance: with heading 0, an offset of dx 3, dz 4
  // gives 3 / 5 = .6. The divisor is at least 1, which avoids dividing by zero and draws sounds
  // nearer than a metre towards the centre.
  const double pan =
      c.player ? 0
               : clamp((dx * math::cos(c.heading) - dz * math::sin(c.heading)) / std::max(1.0, d),
                       -1, 1);
  // A foreign sound has volume 1 at the listener, .5 at 32 m and .25 at 96 m.
  const double volume = c.player ? (shot ? OWN_SHOT : OWN_OTHER) : 1 / (1 + d / FALLOFF);
  const double t = c.player ? now : now + std::min(MAX_TRAVEL, d / SOUND_SPEED);
  // A shot's variation is drawn only for shots, so other sounds leave the draws alone.
  const double u = shot ? .9 + .2 * a.rng.next() : 1;

  const NodeId first = a.nextNode;
  // The voices play into the bus. The echoes branch off before the dry gain, so SHOT_DRY lowers a
  // shot's direct sound without lowering its echoes, while the volume scales both.
  const NodeId bus = gainNode(a, volume);
  const NodeId dry = gainNode(a, shot ? SHOT_DRY : 1);
  connect(a, bus, dry);
  panConnect(a, dry, pan * DRY_PAN, a.master);

  const std::vector<Echo> list = echoes(c.kind, echoProfile(g.sector.terrain.world.id));
  double longest = 0;
  for (const Echo& e : list) longest = std::max(longest, e.delay);
  // The share of the source's pan that an echo keeps, and how far it is thrown to the side. A
  // centred shot bounces between -.72 and .72.
  const double k = shot ? .30 : .42, w = shot ? .72 : .48;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const double side = i % 2 == 0 ? -1 : 1;  // the echoes bounce left and right
    // Later echoes are duller: a shot's first has a 3100 Hz cutoff, its second about 2095 Hz and
    // its sixth about 912 Hz.
    const double cutoff = shot ? 3100 / (1 + .48 * i) : 1700 / (1 + .7 * i);
    // Web Audio clamps a delay to the line's maximum, so that maximum has to cover the longest
    // echo in the list.
    const NodeId line = delayNode(a, longest, list[i].delay);
    const NodeId lp = filterNode(a, FilterType::Lowpass, cutoff, 1);
    const NodeId eg = gainNode(a, list[i].strength);
    connect(a, bus, line);
    connect(a, line, lp);
    connect(a, lp, eg);
    panConnect(a, eg, clamp(pan * k + side * w, -1, 1), a.master);
  }
  // Two early reflections that come before the first echo. Their pans may pass the limits here,
  // since panConnect clamps them.
  if (shot) {
    reflection(a, bus, .055, .16, pan - .35);
    reflection(a, bus, .105, .10, pan + .35);
  }

  const Recipe r = recipe(c.kind, u);
  for (const NoiseVoice& v : r.noise) noiseVoice(a, v, bus, t);
  for (const SubVoice& v : r.subs) subVoice(a, v, bus, t);
  // This has to come after the last voice is made, because the release covers the handles taken up
  // to this call.
  releaseFrom(a, first, now + (shot ? SHOT_LIFE : OTHER_LIFE));
}

// The duration has to exceed the .012 s attack for the ramps to stay in order. The release is
// counted from t rather than from now, as the cue's offset may put the beep well into the future.
void playAlertTone(AudioEngine& a, const ToneCue& tone) {
  const double t = audioNow(a) + tone.offset;
  const double peak = tone.wave == Wave::Triangle ? .15 : .095;
  const NodeId first = a.nextNode;
  const NodeId osc = oscillatorNode(a, tone.wave, tone.freq);
  const NodeId g = gainNode(a, MIN_LEVEL);
  setAt(a, g, AudioParam::Gain, MIN_LEVEL, t);
  // A triangle at volume .5 peaks at .075. The floor keeps the peak above MIN_LEVEL even at volume
  // 0.
  exponentialTo(a, g, AudioParam::Gain, std::max(.0002, peak * tone.volume), t + .012);
  exponentialTo(a, g, AudioParam::Gain, MIN_LEVEL, t + tone.duration);
  connect(a, osc, g);
  panConnect(a, g, tone.pan, a.master);
  start(a, osc, t);
  stop(a, osc, t + tone.duration + .01);
  releaseFrom(a, first, t + tone.duration + .1);
}

// Two layers under one release: a tone rising from 54 to 330 Hz and sinking to 82, and band-passed
// noise whose sweep turns half a second later, at 3.6 s.
void playWarp(AudioEngine& a) {
  const double t = audioNow(a);
  const NodeId first = a.nextNode;

  const NodeId osc = oscillatorNode(a, Wave::Triangle, 54);
  const NodeId og = gainNode(a, .001);
  setAt(a, osc, AudioParam::Frequency, 54, t);
  exponentialTo(a, osc, AudioParam::Frequency, 330, t + 3.1);
  exponentialTo(a, osc, AudioParam::Frequency, 82, t + 4.8);
  setAt(a, og, AudioParam::Gain, .001, t);
  linearTo(a, og, AudioParam::Gain, .07, t + .65);
  linearTo(a, og, AudioParam::Gain, .11, t + 3.3);
  exponentialTo(a, og, AudioParam::Gain, .001, t + 4.9);
  connect(a, osc, og);
  connect(a, og, a.master);
  start(a, osc, t);
  stop(a, osc, t + 5);

  // Looped, because the noise buffer is far shorter than the 5 s this layer lasts.
  const NodeId noise = bufferSourceNode(a, a.noiseBuffer, true);
  const NodeId band = filterNode(a, FilterType::Bandpass, 250, .7);
  const NodeId ng = gainNode(a, .001);
  setAt(a, band, AudioParam::Frequency, 250, t);
  exponentialTo(a, band, AudioParam::Frequency, 2400, t + 3.6);
  exponentialTo(a, band, AudioParam::Frequency, 350, t + 4.8);
  setAt(a, ng, AudioParam::Gain, .001, t);
  linearTo(a, ng, AudioParam::Gain, .09, t + 1.1);
  exponentialTo(a, ng, AudioParam::Gain, .001, t + 5);
  connect(a, noise, band);
  connect(a, band, ng);
  connect(a, ng, a.master);
  start(a, noise, t);
  stop(a, noise, t + 5.05);
  releaseFrom(a, first, t + 5.2);
}

void playLanding(AudioEngine& a, int stage) {
  const double t = audioNow(a);
  switch (stage) {
    case 0:
      tone(a, 43, t, .38, .035, Wave::Triangle, a.master);
      tone(a, 48, t + .42, .36, .027, Wave::Triangle, a.master);
      break;
    case 1:
      tone(a, 57, t, .16, .04, Wave::Square, a.master);
      tone(a, 62, t + .19, .18, .035, Wave::Triangle, a.master);
      break;
    // Stages other than 0 and 1 share this noise burst; stage 2 makes it darker and louder and its
    // note lower.
    default: {
      const bool thud = stage == 2;
      const NodeId first = a.nextNode;
      const NodeId src = bufferSourceNode(a, a.noiseBuffer, false);
      const NodeId f = filterNode(a, FilterType::Lowpass, thud ? 310 : 1300, 1);
      const NodeId g = gainNode(a, thud ? .18 : .10);
      setAt(a, g, AudioParam::Gain, thud ? .18 : .10, t);
      exponentialTo(a, g, AudioParam::Gain, .001, t + .48);
      connect(a, src, f);
      connect(a, f, g);
      connect(a, g, a.master);
      startFor(a, src, t, .5);
      // Called before tone, so the range holds just the burst's nodes and not those of the note
      // that follows.
      releaseFrom(a, first, t + .6);
      tone(a, thud ? 29 : 44, t, .45, .07, Wave::Triangle, a.master);
      break;
    }
  }
}

}  // namespace game
