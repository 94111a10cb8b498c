/*
 * Holds the clip catalogue, finds the index of the call for a countdown number or a world, and
 * plays a clip by that index. prepareVoices gives each clip a buffer and requests its decoding;
 * startVoice then uses the buffer if it is ready and falls back to playClip otherwise. The index
 * is the shared key: the same number selects the catalogue entry, the buffer and the clip the host
 * decodes.
 */
#include "audio/voices.h"

#include "audio/engine.h"
#include "audio/graph.h"
#include "base/host.h"
#include "game/game.h"

namespace game {

namespace {
constexpr VoiceClip countdown() {
  return {VoiceRole::Countdown, WorldId::Earth, .74, .80};
}
constexpr VoiceClip mission(WorldId w) {
  return {VoiceRole::Mission, w, 1.08, 1.39};
}
constexpr VoiceClip warp(WorldId w) {
  return {VoiceRole::Warp, w, 1.22, 1.52};
}
constexpr VoiceClip moonWarp(WorldId w) {
  return {VoiceRole::Warp, w, 2.12, 3.16};
}
constexpr VoiceClip moonMission(WorldId w) {
  return {VoiceRole::Mission, w, 2.12, 3.16};
}

// Beyond a clip's longest length its source has surely finished.
constexpr double VOICE_TAIL = .5;
}  // namespace

// Positions matter: countdownVoice computes 0 to 2 directly and GENERIC_MISSION_VOICE is fixed at
// 3, so inserting or reordering entries near the top breaks both. Entries whose role has no world
// of its own carry Earth as a filler.
const VoiceClip VOICE_CLIPS[VOICE_CLIP_COUNT] = {
    countdown(),
    countdown(),
    countdown(),
    {VoiceRole::GenericMission, WorldId::Earth, 1.22, 1.36},
    mission(WorldId::Mercury),
    mission(WorldId::Venus),
    mission(WorldId::Earth),
    mission(WorldId::Mars),
    mission(WorldId::Jupiter),
    mission(WorldId::Saturn),
    mission(WorldId::Uranus),
    mission(WorldId::Neptune),
    warp(WorldId::Mercury),
    warp(WorldId::Venus),
    warp(WorldId::Earth),
    warp(WorldId::Mars),
    warp(WorldId::Jupiter),
    warp(WorldId::Saturn),
    warp(WorldId::Uranus),
    warp(WorldId::Neptune),
    {VoiceRole::Destruction, WorldId::Earth, 9.9, 10.2},
    {VoiceRole::Warp, WorldId::Centauri, 1.78, 1.96},
    {VoiceRole::Mission, WorldId::Centauri, 1.64, 1.82},
    moonWarp(WorldId::Moon),
    moonMission(WorldId::Moon),
    moonWarp(WorldId::Io),
    moonMission(WorldId::Io),
    moonWarp(WorldId::Europa),
    moonMission(WorldId::Europa),
    moonWarp(WorldId::Ganymede),
    moonMission(WorldId::Ganymede),
    moonWarp(WorldId::Callisto),
    moonMission(WorldId::Callisto),
    moonWarp(WorldId::Titan),
    moonMission(WorldId::Titan),
    moonWarp(WorldId::Enceladus),
    moonMission(WorldId::Enceladus),
    moonWarp(WorldId::Triton),
    moonMission(WorldId::Triton),
    moonWarp(WorldId::Pluto),
    moonMission(WorldId::Pluto),
};

namespace {
// Matching the role as well as the world keeps those filler entries from being taken for Earth's
// own calls. The first match wins.
int findClip(VoiceRole role, WorldId world) {
  for (int i = 0; i < VOICE_CLIP_COUNT; ++i)
    if (VOICE_CLIPS[i].role == role && VOICE_CLIPS[i].world == world) return i;
  return -1;
}
}  // namespace

// The clips run 3, 2, 1 from index 0, so 3 gives 0 and 1 gives 2; other numbers give -1, which
// startVoice ignores.
int countdownVoice(int number) {
  return number >= 1 && number <= 3 ? 3 - number : -1;
}

int missionVoiceIndex(WorldId world) {
  const int i = findClip(VoiceRole::Mission, world);
  return i < 0 ? GENERIC_MISSION_VOICE : i;
}

int warpVoiceIndex(WorldId world) {
  return findClip(VoiceRole::Warp, world);
}

std::string_view warpPlanetName(WorldId world) {
  switch (world) {
    case WorldId::Mercury:
      return "Mercury";
    case WorldId::Venus:
      return "Venus";
    case WorldId::Earth:
      return "Earth";
    case WorldId::Mars:
      return "Mars";
    case WorldId::Jupiter:
      return "Jupiter";
    case WorldId::Saturn:
      return "Saturn";
    case WorldId::Uranus:
      return "Uranus";
    case WorldId::Neptune:
      return "Neptune";
    case WorldId::Centauri:
      return "Alpha Centauri";
    case WorldId::Moon:
      return "The Moon";
    case WorldId::Io:
      return "Io";
    case WorldId::Europa:
      return "Europa";
    case WorldId::Ganymede:
      return "Ganymede";
    case WorldId::Callisto:
      return "Callisto";
    case WorldId::Titan:
      return "Titan";
    case WorldId::Enceladus:
      return "Enceladus";
    case WorldId::Triton:
      return "Triton";
    case WorldId::Pluto:
      return "Pluto";
  }
  // Reached only by a value outside the cases above.
  return "";
}

void prepareVoices(Game& g) {
  AudioEngine& a = g.page.audio;
  VoiceState& v = a.voices;
  // Without a master node the call leaves loading unset, so a later call can still do the work.
  // Once set, the flag keeps repeated key presses from allocating and decoding again.
  if (a.master == 0 || v.loading) return;
  v.loading = true;
  for (int i = 0; i < VOICE_CLIP_COUNT; ++i) {
    v.buffers[i] = newBuffer(a);
    decodeClip(a, v.buffers[i], i);
  }
}

void startVoice(AudioEngine& a, int clip) {
  if (clip < 0 || clip >= VOICE_CLIP_COUNT) return;
  VoiceState& v = a.voices;
  const double now = audioNow(a);
  // Only the latest buffer source is remembered, so this cuts off that one; other calls simply
  // overlap what is playing.
  if (clip == DEATH_SEQUENCE_VOICE && v.source != 0) {
    stop(a, v.source, now);
    v.source = 0;
  }
  const NodeId buffer = v.buffers[clip];
  // The clip is still heard while its decoding is pending, through the host's own playback;
  // v.source is not updated on this path.
  if (buffer == 0 || !host::audioBufferReady(buffer)) {
    playClip(a, clip, FALLBACK_VOLUME);
    return;
  }
  const NodeId first = a.nextNode;
  const NodeId src = bufferSourceNode(a, buffer, false);
  const NodeId level = gainNode(a, VOICE_LEVEL);
  connect(a, src, level);
  connect(a, level, a.master);
  start(a, src, now);
  v.source = src;
  // The release time uses the longest length listed for the clip: a planet's warp call is let go
  // 1.52 + .5 = 2.02 s after it starts.
  releaseFrom(a, first, now + VOICE_CLIPS[clip].maxSeconds + VOICE_TAIL);
}

}  // namespace game
