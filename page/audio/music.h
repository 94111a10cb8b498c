// The two short loops in an 8-bit style, three voices each: one over the menu,
// one over the mission-end dialog. Notes are scheduled a little ahead on the
// audio clock, so an uneven frame rate never delays one.
#pragma once

#include <array>

#include "game/audio_types.h"

namespace game {

struct Game;

inline constexpr int REST = -1;
inline constexpr std::array<int, 32> MELODY = {76, 79, 83, 79, 74, 77, 81, 77, 72, 76, 79,
                                               76, 71, 74, 78, 74, 76, 83, 88, 83, 77, 81,
                                               86, 81, 79, 83, 86, 83, 74, 78, 81, 78};
inline constexpr std::array<int, 8> BASS = {40, 38, 36, 35, 40, 41, 43, 38};
inline constexpr std::array<int, 32> FUNERAL_NOTES = {
    60, 60, 55, 56, 55, REST, 53, 55, 51, 51, 48, REST, 50, 53,   51,   REST,
    56, 55, 53, 51, 50, REST, 48, 50, 55, 53, 51, 50,   48, REST, REST, REST};
inline constexpr std::array<int, 8> FUNERAL_BASS = {36, 36, 32, 31, 32, 29, 31, 36};

inline constexpr double MENU_STEP = .16;
inline constexpr double FUNERAL_STEP = .49;
inline constexpr double LOOK_AHEAD = .12;  // s of music scheduled ahead of the clock

// The frequency of a MIDI note.
double noteHz(int midi);

// One enveloped note from t for d seconds at peak amp into dest.
void tone(AudioEngine& a, int midi, double t, double d, double amp, Wave wave, NodeId dest);

// Once per frame, last in the frame's sound: picks the scene and schedules the
// steps that fall within the look-ahead.
void musicTick(Game& g);

// The menu loop starts again from its first step (entering the menu).
void restartMenuMusic(Game& g);

}  // namespace game
