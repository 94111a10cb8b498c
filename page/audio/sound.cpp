#include "audio/sound.h"

#include "audio/ambience.h"
#include "audio/effects.h"
#include "audio/engine.h"
#include "audio/graph.h"
#include "audio/music.h"
#include "audio/voices.h"
#include "game/game.h"
#include "game/page_event.h"

namespace game {

namespace {
// The cover alert of the step: two falling beeps towards the cover that just
// opened.
void coverAlertTones(Game& g, const CoverSignal& s) {
  alertTone(g, 340, .17, s.pan, Wave::Sine, 0, .23);
  alertTone(g, 225, .19, s.pan, Wave::Sine, .13, .19);
}

void playCues(Game& g) {
  AudioEngine& a = g.page.audio;
  const AudioCues& c = a.cues;
  for (const EffectCue& e : c.effects) playEffect(g, e);
  for (const ToneCue& t : c.tones) playAlertTone(a, t);
  if (c.warp) playWarp(a);
  if (c.landingStage >= 0) playLanding(a, c.landingStage);
  for (int clip : c.voices) startVoice(a, clip);
}
}  // namespace

void updateSound(Game& g) {
  AudioEngine& a = g.page.audio;
  // What the events since the last frame asked for goes out first: the first
  // gesture opens the context and starts decoding every voice clip, which
  // holds the page for a good part of a second, and a clock read before that
  // would schedule this frame's notes in the past, where they are lost.
  flushAudio(a);
  readAudioClock(a);
  if (g.sector.coverAlert) {
    coverAlertTones(g, *g.sector.coverAlert);
    g.sector.coverAlert.reset();  // played once, however many frames the step is shown
  }
  updateEngine(g);
  updatePlanetAudio(g);
  if (audioRunning(a)) playCues(g);
  a.cues = AudioCues{};
  musicTick(g);
  releaseDue(a, a.now);
  flushAudio(a);
}

void dropSoundRequests(Game& g) {
  g.page.audio.cues = AudioCues{};
  g.page.audio.batch.words.clear();
}

void soundEvent(Game& g, const PageEvent& e) {
  if (e.type == "keydown" || e.type == "pointerdown") {
    unlockAudio(g);
    if (!g.page.audio.muted) prepareVoices(g);
  }
  if (e.type == "visibilitychange")
    g.page.audio.pageHidden = (e.flags & EVENT_DOCUMENT_HIDDEN) != 0;
}

void menuAudioClick(Game& g) {
  toggleMute(g);
  if (!g.page.audio.muted) prepareVoices(g);
}

}  // namespace game
