// The audio layer's hold on the page's Web Audio graph: nodes are handles this
// core hands out, and every creation, connection, automation, start and stop is
// recorded into the frame's batch (AudioEngine::batch), which the host carries
// out in one call at the end of the frame.
#pragma once

#include "game/audio_types.h"

namespace game {

// Numbers after each opcode in the batch.
int audioArgCount(AudioOp op);

// The smallest level an exponential ramp goes to: such a ramp can never reach 0.
inline constexpr double MIN_LEVEL = .0001;

NodeId oscillatorNode(AudioEngine& a, Wave wave, double freq);
NodeId gainNode(AudioEngine& a, double value);
NodeId filterNode(AudioEngine& a, FilterType type, double freq, double q);
NodeId compressorNode(AudioEngine& a, double threshold, double knee, double ratio, double attack,
                      double release);
NodeId delayNode(AudioEngine& a, double maxSeconds, double seconds);
NodeId pannerNode(AudioEngine& a, double pan);
NodeId bufferSourceNode(AudioEngine& a, NodeId buffer, bool loop);
// A handle for a buffer the host fills (host::audioBuffer or a decoded clip).
NodeId newBuffer(AudioEngine& a);

void connect(AudioEngine& a, NodeId from, NodeId to);
// src → a stereo panner at clamp(pan, -1, 1) → dest.
void panConnect(AudioEngine& a, NodeId src, double pan, NodeId dest);

void setAt(AudioEngine& a, NodeId node, AudioParam param, double value, double time);
void linearTo(AudioEngine& a, NodeId node, AudioParam param, double value, double time);
// Ramps to max(value, MIN_LEVEL).
void exponentialTo(AudioEngine& a, NodeId node, AudioParam param, double value, double time);
void targetAt(AudioEngine& a, NodeId node, AudioParam param, double value, double time,
              double timeConstant);

void start(AudioEngine& a, NodeId node, double time);
void startFor(AudioEngine& a, NodeId node, double time, double duration);
void stop(AudioEngine& a, NodeId node, double time);

void decodeClip(AudioEngine& a, NodeId buffer, int clip);
void playClip(AudioEngine& a, int clip, double volume);

// Lets the host forget every node made since `first` once the audio clock
// passes `at` (their sounds have ended by then).
void releaseFrom(AudioEngine& a, NodeId first, double at);
// Emits the releases that have come due at the audio time `now`.
void releaseDue(AudioEngine& a, double now);

}  // namespace game
