/*
 * Keeps one of two looping tunes queued on the audio clock. Each musicTick asks sceneFor which
 * loop should sound, has changeScene swap the output bus if that answer changed, then runs
 * menuStep or funeralStep until the schedule reaches LOOK_AHEAD past the clock. Both build their
 * notes with tone, which feeds the current bus. MusicState carries the position between frames; a
 * next of 0 means nothing is scheduled yet.
 */
#include "audio/music.h"

#include "audio/engine.h"
#include "audio/graph.h"
#include "base/math.h"
#include "game/game.h"

namespace game {

namespace {
constexpr double SCENE_FADE = .025;
constexpr double OLD_BUS_LIFE = 1.5;  // s: long enough for its last notes to fade with it
constexpr double RESYNC_AFTER = .2;   // s behind the clock: restart from now instead of catching up
constexpr double RESYNC_LEAD = .04;
constexpr double NOTE_TAIL = .1;

MusicScene sceneFor(Game& g) {
  AudioEngine& a = g.page.audio;
  if (a.muted || a.pageHidden || !audioRunning(a)) return MusicScene::Silent;
  if (g.page.scoreDialogOpen) return MusicScene::Funeral;
  if (g.page.mode == Mode::Demo) return MusicScene::Menu;
  return MusicScene::Silent;
}

// Notes already queued still feed the old bus, so fading that one gain silences them together. The
// funeral loop goes back to its first step, while step is left alone, so the menu loop resumes
// where it stopped.
void changeScene(AudioEngine& a, MusicScene scene) {
  MusicState& m = a.music;
  const double now = audioNow(a);
  if (m.bus != 0) {
    targetAt(a, m.bus, AudioParam::Gain, 0, now, SCENE_FADE);
    a.releases.push_back({now + OLD_BUS_LIFE, m.bus, m.bus});
  }
  m.scene = scene;
  m.next = 0;
  m.funeralStep = 0;
  m.bus = 0;
  if (scene == MusicScene::Silent) return;
  m.bus = gainNode(a, 1);
  connect(a, m.bus, a.master);
}

// Each bass root lasts four steps: at i = 6 the root is BASS[1] = 38, the bass plays 50 (an octave
// up, as 6 % 4 is 2) and the arpeggio 38 + 24 + 12 = 74.
void menuStep(AudioEngine& a, double t) {
  MusicState& m = a.music;
  const int i = m.step % 32;
  ++m.step;
  const int root = BASS[i / 4];
  tone(a, MELODY[i], t, .145, .055, Wave::Square, m.bus);
  tone(a, i % 4 == 2 ? root + 12 : root, t, .16, .085, Wave::Triangle, m.bus);
  const int arpeggio[] = {0, 7, 12, 7};
  tone(a, root + 24 + arpeggio[i % 4], t, .075, .025, Wave::Sawtooth, m.bus);
}

void funeralStep(AudioEngine& a, double t) {
  MusicState& m = a.music;
  const int i = m.funeralStep % 32;
  ++m.funeralStep;
  const int root = FUNERAL_BASS[i / 4];
  if (FUNERAL_NOTES[i] != REST) tone(a, FUNERAL_NOTES[i], t, .44, .038, Wave::Triangle, m.bus);
  switch (i % 4) {
    case 0:
      tone(a, root, t, .83, .052, Wave::Triangle, m.bus);
      tone(a, root + 12, t, .41, .018, Wave::Square, m.bus);
      break;
    case 1:
      tone(a, root + 24, t, .17, .011, Wave::Square, m.bus);
      break;
    case 2:
      tone(a, root + 7, t, .39, .025, Wave::Triangle, m.bus);
      break;
    default:
      break;
  }
}
}  // namespace

double noteHz(int midi) {
  return 440 * math::pow(2, (midi - 69) / 12.0);
}

void tone(AudioEngine& a, int midi, double t, double d, double amp, Wave wave, NodeId dest) {
  // Read before either node is made, so that releaseFrom covers both.
  const NodeId first = a.nextNode;
  const NodeId osc = oscillatorNode(a, wave, noteHz(midi));
  const NodeId g = gainNode(a, MIN_LEVEL);
  setAt(a, g, AudioParam::Gain, MIN_LEVEL, t);
  linearTo(a, g, AudioParam::Gain, amp, t + .012);
  // An exponential ramp cannot reach zero, so the note ends at MIN_LEVEL and the oscillator stops
  // just after it.
  exponentialTo(a, g, AudioParam::Gain, MIN_LEVEL, t + d);
  connect(a, osc, g);
  connect(a, g, dest);
  start(a, osc, t);
  stop(a, osc, t + d + .02);
  releaseFrom(a, first, t + d + NOTE_TAIL);
}

void musicTick(Game& g) {
  AudioEngine& a = g.page.audio;
  MusicState& m = a.music;
  const MusicScene scene = sceneFor(g);
  if (scene != m.scene) changeScene(a, scene);
  if (scene == MusicScene::Silent) return;
  const double now = audioNow(a);
  // A menu step .1 s late is still played and the next follows at +.06 s; one .3 s late is dropped
  // and the loop goes on from now + .04.
  if (m.next == 0 || m.next < now - RESYNC_AFTER) m.next = now + RESYNC_LEAD;
  const bool menu = scene == MusicScene::Menu;
  while (m.next < now + LOOK_AHEAD) {
    if (menu)
      menuStep(a, m.next);
    else
      funeralStep(a, m.next);
    m.next += menu ? MENU_STEP : FUNERAL_STEP;
  }
}

void restartMenuMusic(Game& g) {
  g.page.audio.music.next = 0;
  g.page.audio.music.step = 0;
}

}  // namespace game
