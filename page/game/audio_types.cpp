#include "game/audio_types.h"

#include "base/math.h"
#include "game/game.h"

namespace game {

namespace {
// A frame never asks for more than a handful; the cap only keeps a loop that
// steps without ever ending a frame from growing the lists.
constexpr std::size_t MAX_CUES = 64;

constexpr double JINGLE_SPACING = .19;
constexpr double JINGLE_NOTE = .18;

// Whether anything asked for now could be heard: sound on and a context this
// game has set up. Whether it runs is known for certain only at the frame's end.
bool audible(const Game& g) {
  return !g.page.audio.muted && g.page.audio.master != 0;
}

bool inPlay(const Game& g) {
  return g.page.mode == Mode::Play;
}
}  // namespace

void soundEffect(Game& g, SoundKind kind, double x, double z, bool player) {
  std::vector<EffectCue>& cues = g.page.audio.cues.effects;
  if (!audible(g) || !inPlay(g) || cues.size() >= MAX_CUES) return;
  const Player& p = g.sector.p;
  cues.push_back({kind, x, z, player, p.x, p.z, p.a});
}

void soundEffect(Game& g, SoundKind kind) {
  soundEffect(g, kind, g.sector.p.x, g.sector.p.z, true);
}

void alertTone(Game& g, double freq, double duration, double pan, Wave wave, double offset,
               double volume) {
  std::vector<ToneCue>& cues = g.page.audio.cues.tones;
  if (!audible(g) || !inPlay(g) || cues.size() >= MAX_CUES) return;
  cues.push_back({freq, duration, pan, wave, offset, volume});
}

void specialTone(Game& g, bool located, double x, double z, const std::vector<double>& notes) {
  const Player& p = g.sector.p;
  const double pan = located ? math::sin(math::atan2(x - p.x, z - p.z) - p.a) : 0;
  for (std::size_t i = 0; i < notes.size(); ++i)
    alertTone(g, notes[i], JINGLE_NOTE, pan, Wave::Triangle, JINGLE_SPACING * i);
}

void warpSound(Game& g) {
  if (audible(g)) g.page.audio.cues.warp = true;
}

void landingSound(Game& g, int stage) {
  if (audible(g)) g.page.audio.cues.landingStage = stage;
}

void playVoice(Game& g, int clip) {
  std::vector<int>& cues = g.page.audio.cues.voices;
  if (audible(g) && clip >= 0 && clip < VOICE_CLIP_COUNT && cues.size() < MAX_CUES)
    cues.push_back(clip);
}

}  // namespace game
