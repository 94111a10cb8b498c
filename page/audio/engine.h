// The audio context's side in the core: opening it on a gesture, the master
// chain and the shared noise buffer, the mute switch with its two buttons, the
// continuous tank engine, and the audio clock as the frame sees it.
#pragma once

#include "game/audio_types.h"

namespace game {

struct Game;

inline constexpr double MASTER_LEVEL = .65;
inline constexpr double NOISE_SECONDS = 1.1;

// Opens (or resumes) the page's audio context and, the first time, builds the
// master gain, compressor, noise buffer and engine. False when the browser has
// no Web Audio or creating it failed: the game then stays silent.
bool initAudio(Game& g);
// initAudio unless muted: for the first key or pointer press, which the
// browser's autoplay rule requires.
void unlockAudio(Game& g);

// The mute switch (the console's audioToggle, the V key): flips it, opens the
// context when sound comes on, moves the master gain and shows the state on
// both audio buttons.
void toggleMute(Game& g);
// Writes both buttons' labels and the console button's pressed state.
void showMuteState(Game& g);

// Reads the audio clock and the context's state from the host.
void readAudioClock(AudioEngine& a);
// The audio clock, read once per batch.
double audioNow(AudioEngine& a);
// Whether this game's graph exists and the context runs (read once per batch).
bool audioRunning(AudioEngine& a);

// Steers the engine's gain and pitch towards the drive load; once per frame.
void updateEngine(Game& g);

// Hands the frame's batch to the host (when it holds anything) and empties it.
void flushAudio(AudioEngine& a);

}  // namespace game
