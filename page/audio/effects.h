// The short sounds: the five positional effects with their distance, pan,
// delay and echoes, the alert beep, and the warp whoosh. Each builds its own
// small graph off one bus that is let go once the sound has died away.
#pragma once

#include "game/audio_types.h"
#include "game/world_types.h"

namespace game {

struct Game;

// How a world's air shapes the cannon's echoes.
struct EchoProfile {
  double delay = 1;  // scales the echo delays
  double gain = 1;   // scales their strengths
};
EchoProfile echoProfile(WorldId world);

// Plays one positional effect now (the recipe of its kind, in the world of the
// current sector). The caller has checked that the context runs.
void playEffect(Game& g, const EffectCue& cue);
// One enveloped beep.
void playAlertTone(AudioEngine& a, const ToneCue& tone);
// The five-second warp whoosh.
void playWarp(AudioEngine& a);
// One stage of the landing: two notes as the canopy opens (0), two as the
// descent steadies (1), the thud of touchdown (2) and the clang of release (3).
void playLanding(AudioEngine& a, int stage);

}  // namespace game
