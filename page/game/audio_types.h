// The sound's plain records: the core's mirror of the page's audio graph (node
// handles, the frame's command batch), the mute switch, voice and music state,
// and the requests the game makes of the audio layer during a frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/rng.h"

namespace game {

struct Game;

// A node or buffer of the page's audio graph, named by a handle the core hands
// out. 0 is the context's output (the speakers) and never a node of our own.
using NodeId = int32_t;
inline constexpr NodeId SPEAKERS = 0;

// The commands of a frame's audio batch. Each is its opcode followed by a fixed
// number of numbers (audioArgCount, audio/graph.h); times are on the audio
// context's clock. The host replays them in order (page/host/audio.js).
enum class AudioOp : uint8_t {
  Oscillator,     // node wave frequency
  Gain,           // node value
  Filter,         // node type frequency q
  Compressor,     // node threshold knee ratio attack release
  Delay,          // node maxSeconds seconds
  Panner,         // node pan (a plain pass-through where the browser has no panner)
  BufferSource,   // node buffer loop
  Connect,        // from to
  Release,        // first last: disconnects the nodes first..last and forgets them
  SetAt,          // node param value time
  LinearTo,       // node param value time
  ExponentialTo,  // node param value time
  TargetAt,       // node param value time timeConstant
  Start,          // node time
  StartFor,       // node time duration: a buffer played from its beginning
  Stop,           // node time
  DecodeClip,     // buffer clip: decodes voice clip `clip` into the buffer
  PlayClip,       // clip volume: plays the clip through a media element, outside the graph
  Count
};

enum class Wave : uint8_t { Sine, Square, Sawtooth, Triangle };
enum class FilterType : uint8_t { Lowpass, Bandpass };
enum class AudioParam : uint8_t { Gain, Frequency, Q, Pan, DelayTime };

// One frame's commands as the host reads them: doubles, so times on a clock
// that has run for days keep their sub-millisecond precision.
struct AudioBatch {
  std::vector<double> words;
};

// The audio context as last seen: absent, there but not running (suspended
// until a gesture, or interrupted), or running.
enum class ContextState : uint8_t { None, Suspended, Running };

// The positional effects every combat system asks for by kind.
enum class SoundKind : uint8_t { Shot, Boom, Impact, Rocket, Laser };

// A positional effect asked for during the frame, with the listener as it
// stood at that moment.
struct EffectCue {
  SoundKind kind = SoundKind::Shot;
  double x = 0, z = 0;
  bool player = false;  // the player's own tank makes it
  double listenerX = 0, listenerZ = 0, heading = 0;
};

// One enveloped beep.
struct ToneCue {
  double freq = 440, duration = .1;
  double pan = 0;  // -1 left .. 1 right
  Wave wave = Wave::Sine;
  double offset = 0;  // seconds from now
  double volume = 1;
};

// What the game asked to hear during the frame; the audio layer plays it at
// the frame's end and empties it.
struct AudioCues {
  std::vector<EffectCue> effects;
  std::vector<ToneCue> tones;
  std::vector<int> voices;
  bool warp = false;
  int landingStage = -1;  // a stage of the landing's sounds, 0 .. 3
};

// The continuous tank engine.
struct EngineNodes {
  NodeId gain = 0;  // output
  NodeId low = 0;   // low-pass after the two oscillators
  NodeId motor = 0, rumble = 0;
  NodeId noise = 0;  // looping noise source
  NodeId track = 0;  // band-pass on the noise
  NodeId ng = 0;     // noise gain
  double load = -1;  // the load the targets were last set for
};

// The weather noise of the current world.
struct AmbienceNodes {
  NodeId n = 0, f = 0, g = 0;
  bool fading = false;  // steered to silence and left there
};

// A range of nodes made together (one effect, beep, clap or note) and the
// audio time after which the host may let them go.
struct PendingRelease {
  double at = 0;
  NodeId first = 0, last = 0;
};

inline constexpr int VOICE_CLIP_COUNT = 41;

struct VoiceState {
  bool loading = false;                            // decoding was started; never cleared
  std::array<NodeId, VOICE_CLIP_COUNT> buffers{};  // by clip index
  NodeId source = 0;                               // the last clip played from a buffer
};

enum class MusicScene : uint8_t { Silent, Menu, Funeral };

struct MusicState {
  MusicScene scene = MusicScene::Silent;
  NodeId bus = 0;
  double next = 0;  // audio time of the next step; 0: resynchronise
  int step = 0;     // the menu loop's step counter
  int funeralStep = 0;
};

// Everything the sound keeps for the page's lifetime.
struct AudioEngine {
  bool muted = false;
  bool pageHidden = false;
  ContextState state = ContextState::None;
  double now = 0;           // the audio clock as last read
  bool clockFresh = false;  // read since the last batch went out
  double sampleRate = 0;
  NodeId nextNode = 1;
  NodeId master = 0, compressor = 0, noiseBuffer = 0;  // 0 until this game made them
  EngineNodes engine;
  AmbienceNodes planetAudio;
  std::string planetThunderKey;
  // The sound's own draws (the noise, a shot's variation), seeded from the
  // play-time source, so sound never shifts the draws the simulation makes.
  PlayRng rng;
  std::vector<PendingRelease> releases;
  AudioCues cues;
  VoiceState voices;
  MusicState music;
  AudioBatch batch;
};

// --- what the game asks for ---------------------------------------------------
// Each records a request for the audio layer, which plays it at the end of the
// frame. A request that may not sound (muted, no context, or the context not
// running when the frame ends) is dropped, never kept for later.

// One positional effect at (x, z); `player` when the player's own tank makes it.
// Only in play.
void soundEffect(Game& g, SoundKind kind, double x, double z, bool player = false);
// At the player's own position.
void soundEffect(Game& g, SoundKind kind);

// One enveloped beep; the same gates as soundEffect.
void alertTone(Game& g, double freq, double duration, double pan = 0, Wave wave = Wave::Sine,
               double offset = 0, double volume = 1);

// A jingle of triangle beeps 0.19 s apart, panned towards (x, z) when located.
void specialTone(Game& g, bool located, double x, double z, const std::vector<double>& notes);

// The warp whoosh; not tied to the mode.
void warpSound(Game& g);
// A stage of the landing's sounds (0 .. 3); not tied to the mode.
void landingSound(Game& g, int stage);

// Voice clip `clip` (the catalogue of audio/voices.h), in any mode.
void playVoice(Game& g, int clip);
// The call that goes with the tank's destruction; it cuts off a voice still playing.
inline constexpr int DEATH_SEQUENCE_VOICE = 20;

}  // namespace game
