// The recorded voice: the catalogue of clips (their order is the order the
// host keeps their data in), the tables from worlds to their calls, decoding
// and playback.
#pragma once

#include <string_view>

#include "game/audio_types.h"
#include "game/world_types.h"

namespace game {

struct Game;

enum class VoiceRole : uint8_t { Countdown, GenericMission, Mission, Warp, Destruction };

struct VoiceClip {
  VoiceRole role;
  WorldId world;  // for mission and warp calls
  double minSeconds, maxSeconds;
};

// Every clip in catalogue order; a clip's index is its position. A new world
// appends its warp and mission calls at the end.
extern const VoiceClip VOICE_CLIPS[VOICE_CLIP_COUNT];

inline constexpr int GENERIC_MISSION_VOICE = 3;
inline constexpr double VOICE_LEVEL = .83;
inline constexpr double FALLBACK_VOLUME = .7;

// The clip of a countdown number: 3, 2 or 1.
int countdownVoice(int number);
// The world's mission call, the generic one for a world without its own.
int missionVoiceIndex(WorldId world);
// The world's warp call, -1 for a world without one.
int warpVoiceIndex(WorldId world);
// The name of a warp destination, shown upper-cased in the warp title.
std::string_view warpPlanetName(WorldId world);

// Starts decoding every clip, once per page, once this game has a context.
void prepareVoices(Game& g);
// Plays clip `clip` now: from its decoded buffer, or through a media element
// while it is not decoded. The destruction call first cuts off the last voice.
void startVoice(AudioEngine& a, int clip);

}  // namespace game
