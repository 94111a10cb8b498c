/*
 * Owns the life of the audio graph: it opens the context, builds the master chain and engine once,
 * steers them, and sends each batch to the host. A master handle of 0 marks a graph that isn't
 * built yet, and the other calls test it before touching nodes. Clock and state are read from the
 * host at most once between flushes unless initAudio forces a new reading, so commands in one
 * batch share one time. flushAudio ends that span, and must run for recorded commands to take
 * effect.
 */
#include "audio/engine.h"

#include <cmath>
#include <vector>

#include "audio/graph.h"
#include "base/host.h"
#include "base/numeric.h"
#include "game/game.h"

namespace game {

namespace {
// Host codes of audioClock.
constexpr int CLOCK_SUSPENDED = 1, CLOCK_RUNNING = 2;

constexpr double MUTE_TIME = .02;

// The compressor keeps stacked explosions and echoes from clipping.
constexpr double COMP_THRESHOLD = -16, COMP_KNEE = 20, COMP_RATIO = 5, COMP_ATTACK = .003,
                 COMP_RELEASE = .22;

// The engine: a sawtooth motor and a triangle rumble under a low-pass, with
// band-passed noise for the tracks.
constexpr double MOTOR_HZ = 38, MOTOR_SPAN = 42, MOTOR_LEVEL = .26;
constexpr double RUMBLE_HZ = 23, RUMBLE_SPAN = 26, RUMBLE_LEVEL = .4;
constexpr double LOW_HZ = 250, LOW_BASE = 150, LOW_SPAN = 330;
constexpr double TRACK_HZ = 190, TRACK_Q = .85, TRACK_BASE = 130, TRACK_SPAN = 300;
constexpr double NOISE_LEVEL = .12, NOISE_BASE = .08, NOISE_SPAN = .27;
constexpr double IDLE_BELOW = .015;  // a load below this is a tank standing still: silence
constexpr double GAIN_BASE = .035, GAIN_SPAN = .21;
constexpr double GAIN_TIME = .10, PITCH_TIME = .13;

// The samples go straight to the host while node commands wait in the batch, so the buffer is
// filled before the source that plays it is created there. It relies on sampleRate being set
// already.
void buildNoise(Game& g) {
  AudioEngine& a = g.page.audio;
  // Seeded from the play-time source's state without drawing from it.
  const PlayRng& play = g.page.playRng;
  a.rng.seed((uint64_t{play.s[0]} << 32 | play.s[1]) ^ (uint64_t{play.s[2]} << 32 | play.s[3]) ^
             0x5A17D0E5C0FFEEull);
  std::vector<float> samples(static_cast<std::size_t>(std::ceil(a.sampleRate * NOISE_SECONDS)));
  for (float& s : samples) s = static_cast<float>(a.rng.next() * 2 - 1);
  a.noiseBuffer = newBuffer(a);
  host::audioBuffer(a.noiseBuffer, samples.data(), samples.size());
}

// Motor and rumble meet in the low-pass, while the track noise joins behind it at e.gain. That one
// gain therefore silences all three, and it starts at 0 so nothing is heard before updateEngine
// opens it.
void createEngine(AudioEngine& a) {
  EngineNodes& e = a.engine;
  const double t = audioNow(a);
  e.motor = oscillatorNode(a, Wave::Sawtooth, MOTOR_HZ);
  const NodeId motorGain = gainNode(a, MOTOR_LEVEL);
  e.rumble = oscillatorNode(a, Wave::Triangle, RUMBLE_HZ);
  const NodeId rumbleGain = gainNode(a, RUMBLE_LEVEL);
  e.low = filterNode(a, FilterType::Lowpass, LOW_HZ, 1);
  e.gain = gainNode(a, 0);
  connect(a, e.motor, motorGain);
  connect(a, motorGain, e.low);
  connect(a, e.rumble, rumbleGain);
  connect(a, rumbleGain, e.low);
  connect(a, e.low, e.gain);
  connect(a, e.gain, a.master);
  e.noise = bufferSourceNode(a, a.noiseBuffer, true);
  e.track = filterNode(a, FilterType::Bandpass, TRACK_HZ, TRACK_Q);
  e.ng = gainNode(a, NOISE_LEVEL);
  connect(a, e.noise, e.track);
  connect(a, e.track, e.ng);
  connect(a, e.ng, e.gain);
  start(a, e.motor, t);
  start(a, e.rumble, t);
  start(a, e.noise, t);
}

void buildGraph(Game& g) {
  AudioEngine& a = g.page.audio;
  a.master = gainNode(a, a.muted ? 0 : MASTER_LEVEL);
  a.compressor =
      compressorNode(a, COMP_THRESHOLD, COMP_KNEE, COMP_RATIO, COMP_ATTACK, COMP_RELEASE);
  connect(a, a.master, a.compressor);
  connect(a, a.compressor, SPEAKERS);
  // The noise must come first, because createEngine makes a source from its buffer.
  buildNoise(g);
  createEngine(a);
}
}  // namespace

void readAudioClock(AudioEngine& a) {
  double t = 0;
  const int state = host::audioClock(&t);
  a.state = state == CLOCK_RUNNING     ? ContextState::Running
            : state == CLOCK_SUSPENDED ? ContextState::Suspended
                                       : ContextState::None;
  // A clock value that isn't finite would spoil every time computed from it, so it counts as 0.
  a.now = std::isfinite(t) ? t : 0;
  a.clockFresh = true;
}

double audioNow(AudioEngine& a) {
  if (!a.clockFresh) readAudioClock(a);
  return a.now;
}

// A game without a graph is answered without asking the host.
bool audioRunning(AudioEngine& a) {
  if (a.master == 0) return false;
  if (!a.clockFresh) readAudioClock(a);
  return a.state == ContextState::Running;
}

bool initAudio(Game& g) {
  if (g.page.offscreen) return false;  // nobody hears a replayed run
  AudioEngine& a = g.page.audio;
  const double rate = host::audioOpen();
  // Written this way round so that NaN fails as well as zero and negative rates.
  if (!(rate > 0)) return false;
  // Opening can change the context's state, so the reading cached earlier in the batch is
  // replaced.
  readAudioClock(a);
  // Later calls only reopen the context and keep the existing graph.
  if (a.master == 0) {
    a.sampleRate = rate;
    buildGraph(g);
  }
  return true;
}

void unlockAudio(Game& g) {
  if (!g.page.audio.muted) initAudio(g);
}

void showMuteState(Game& g) {
  const bool on = !g.page.audio.muted;
  setText(g.page.dom, "audioToggle", on ? "♪ ON [V]" : "♪ OFF [V]");
  setAria(g.page.dom, "audioToggle", "aria-pressed", on ? "true" : "false");
  setText(g.page.dom, "menuAudio", on ? "♪ AUDIO ON" : "♪ AUDIO OFF");
}

void toggleMute(Game& g) {
  AudioEngine& a = g.page.audio;
  a.muted = !a.muted;
  // Comes before the master gain is touched, since the first unmuting may be what builds it.
  if (!a.muted) initAudio(g);
  if (a.master != 0)
    targetAt(a, a.master, AudioParam::Gain, a.muted ? 0 : MASTER_LEVEL, audioNow(a), MUTE_TIME);
  showMuteState(g);
}

void updateEngine(Game& g) {
  AudioEngine& a = g.page.audio;
  EngineNodes& e = a.engine;
  if (!audioRunning(a) || e.gain == 0) return;
  const bool driving = g.page.mode == Mode::Play && !g.run.paused && !g.run.dead && !a.pageHidden;
  const double v = driving ? clamp(g.run.driveLoad, 0, 1) : 0;
  // Saves recording six commands per frame while the load is steady, which includes standing
  // still.
  if (v == e.load) return;  // the targets already set still hold
  e.load = v;
  const double t = audioNow(a);
  // At half load the gain is .035 + .105 = .14, the motor 59 Hz, the rumble 36 Hz and the low-pass
  // 315 Hz. At or below IDLE_BELOW the gain goes to 0 instead of GAIN_BASE, so a resting engine
  // doesn't hum.
  targetAt(a, e.gain, AudioParam::Gain, v > IDLE_BELOW ? GAIN_BASE + GAIN_SPAN * v : 0, t,
           GAIN_TIME);
  targetAt(a, e.motor, AudioParam::Frequency, MOTOR_HZ + MOTOR_SPAN * v, t, PITCH_TIME);
  targetAt(a, e.rumble, AudioParam::Frequency, RUMBLE_HZ + RUMBLE_SPAN * v, t, PITCH_TIME);
  targetAt(a, e.low, AudioParam::Frequency, LOW_BASE + LOW_SPAN * v, t, PITCH_TIME);
  targetAt(a, e.track, AudioParam::Frequency, TRACK_BASE + TRACK_SPAN * v, t, PITCH_TIME);
  targetAt(a, e.ng, AudioParam::Gain, NOISE_BASE + NOISE_SPAN * v, t, PITCH_TIME);
}

void flushAudio(AudioEngine& a) {
  if (!a.batch.words.empty()) host::audioCommands(a.batch.words.data(), a.batch.words.size());
  a.batch.words.clear();
  // Makes the next audioNow or audioRunning read the host again, even if this batch was empty.
  a.clockFresh = false;
}

}  // namespace game
