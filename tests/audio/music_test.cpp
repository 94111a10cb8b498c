// The menu and funeral loops on the audio clock: their steps, their voices,
// the look-ahead and what happens after a stall, a scene change or muting.
#include "audio/music.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "audio/sound.h"
#include "audio_fixtures.h"
#include "game/page_event.h"
#include "shell/loop.h"

namespace game {
namespace {

using testing::AudioGraph;
using testing::AudioNode;
using testing::recordedAudio;
using testing::SoundTest;
using testing::START_TIME;

// One 60 Hz frame in seconds, the step in which run() advances the fake clock.
constexpr double FRAME = 1.0 / 60;

// One oscillator reduced to what the checks compare. The node id is kept so that a test can go
// back to the graph for the note's envelope, stop time or bus.
struct Note {
  double start, hz;
  Wave wave;
  NodeId node;
};

// The notes made since `from`, by start time.
std::vector<Note> notes(const AudioGraph& graph, NodeId from) {
  std::vector<Note> out;
  for (NodeId n : graph.made(AudioOp::Oscillator, from)) {
    const AudioNode& o = graph.at(n);
    // at(0) throws for an oscillator that was created but not started, so such a note fails the
    // test instead of dropping out of the list.
    out.push_back({o.starts.at(0), o.initialValue(AudioParam::Frequency), Wave(o.type), n});
  }
  // The sort has to be stable: notes of one step share a start time, and the funeral test tells
  // them apart by the order in which they were made.
  std::stable_sort(out.begin(), out.end(),
                   [](const Note& a, const Note& b) { return a.start < b.start; });
  return out;
}

std::vector<Note> ofWave(const std::vector<Note>& all, Wave w) {
  std::vector<Note> out;
  std::copy_if(all.begin(), all.end(), std::back_inserter(out),
               [w](const Note& n) { return n.wave == w; });
  return out;
}

class Music : public SoundTest {
 protected:
  // The menu behind the attract mode, sound running.
  std::unique_ptr<Game> inMenu() {
    auto g = playing();
    g->page.mode = Mode::Demo;
    return g;
  }
  // Goes in whole frames, so the last one may end a little after `seconds`. The scheduler gets its
  // regular calls this way; a single long frame would count as a stall.
  static void run(Game& g, double seconds) {
    for (double t = 0; t < seconds; t += FRAME) frameAfter(g, FRAME);
  }
};

TEST_F(Music, TheMenuLoopStepsEvery160MsWithItsThreeVoices) {
  auto g = inMenu();
  // Node ids grow as nodes are made, so the next free id serves as a bookmark: notes(graph, from)
  // then leaves out whatever was built earlier.
  const NodeId from = g->page.audio.nextNode;
  // 32 steps of .16 s take 5.12 s. The extra .2 s is longer than one step and brings in step 32,
  // which the wrap-around check below reads.
  run(*g, 32 * .16 + .2);  // one full loop
  const std::vector<Note> all = notes(recordedAudio(), from);
  const std::vector<Note> lead = ofWave(all, Wave::Square);
  const std::vector<Note> bass = ofWave(all, Wave::Triangle);
  const std::vector<Note> arp = ofWave(all, Wave::Sawtooth);
  ASSERT_GE(lead.size(), 32u);
  // Equal counts let one index i address the same step in all three voices.
  ASSERT_EQ(bass.size(), lead.size());
  ASSERT_EQ(arp.size(), lead.size());
  EXPECT_NEAR(lead[0].hz, 659.26, .005);  // E5
  // The first frame moves the clock by FRAME before anything is scheduled, and the loop then
  // starts .04 s after that frame's time.
  EXPECT_NEAR(lead[0].start, START_TIME + FRAME + .04, 1e-9);
  // A step lasts 9.6 frames, so spacing this exact can only come from adding up step times, not
  // from the moments at which frames happen to run.
  for (std::size_t i = 1; i < lead.size(); ++i)
    EXPECT_NEAR(lead[i].start - lead[i - 1].start, .16, 1e-9);
  // Semitones above the arpeggio's base: root, fifth, octave, fifth.
  const int arpeggio[] = {0, 7, 12, 7};
  for (int i = 0; i < 32; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(lead[i].hz, noteHz(MELODY[i]), 1e-9);
    // One bass entry lasts four steps. At i = 6 the root is BASS[1]; i % 4 is 2, so the bass plays
    // root + 12 and the arpeggio root + 24 + 12.
    const int root = BASS[i / 4];
    EXPECT_NEAR(bass[i].hz, noteHz(i % 4 == 2 ? root + 12 : root), 1e-9);
    EXPECT_NEAR(arp[i].hz, noteHz(root + 24 + arpeggio[i % 4]), 1e-9);
    EXPECT_DOUBLE_EQ(bass[i].start, lead[i].start);
  }
  EXPECT_NEAR(lead[32].hz, noteHz(MELODY[0]), 1e-9);  // and round again
  // Each note's envelope: a 12 ms linear rise to its peak, an exponential fall.
  const AudioGraph graph = recordedAudio();
  // env refers into graph, which therefore has to be a named copy that outlives it. A ramp starts
  // from the event before it, so env[0] is the point the rise begins at.
  const auto& env =
      graph.at(graph.downstream(lead[0].node, AudioOp::Gain)).automation.at(AudioParam::Gain);
  ASSERT_EQ(env.size(), 3u);
  EXPECT_EQ(env[1].op, AudioOp::LinearTo);
  EXPECT_DOUBLE_EQ(env[1].value, .055);
  EXPECT_NEAR(env[1].time, lead[0].start + .012, 1e-12);
  EXPECT_EQ(env[2].op, AudioOp::ExponentialTo);
  EXPECT_NEAR(env[2].time, lead[0].start + .145, 1e-12);
  // The oscillator stops 20 ms after the fall ends, so the cut comes when the note has already
  // faded. That is also 5 ms into the next step, so neighbouring notes overlap slightly.
  EXPECT_NEAR(graph.at(lead[0].node).stops.at(0), lead[0].start + .165, 1e-12);
}

TEST_F(Music, NotesAreScheduledAheadButNeverFurtherThanTheLookAhead) {
  auto g = inMenu();
  for (int frame = 0; frame < 120; ++frame) {
    // The bookmark is renewed every frame, so each batch of notes is held against the clock of the
    // frame that scheduled it.
    const NodeId from = g->page.audio.nextNode;
    frameAfter(*g, FRAME);
    const double now = audio().time;
    for (const Note& n : notes(recordedAudio(), from)) {
      EXPECT_GE(n.start, now);
      EXPECT_LT(n.start, now + LOOK_AHEAD);
    }
  }
}

TEST_F(Music, AfterAStallTheLoopGoesOnFromNowInsteadOfCatchingUp) {
  for (const double stall : {1.0, 30.0}) {
    SCOPED_TRACE(stall);
    // Each stall length needs a fresh host, or the second pass would start with the clock and
    // nodes of the first.
    fakehost::reset();
    auto g = inMenu();
    run(*g, .5);
    // The running count of steps, taken before the stall; modulo 32 it gives the melody position
    // due next.
    const int step = g->page.audio.music.step;
    const NodeId from = g->page.audio.nextNode;
    // The whole stall arrives as one frame. At 1.0 s about six steps of .16 s have gone by
    // unplayed.
    frameAfter(*g, stall);
    const double now = audio().time;
    const std::vector<Note> lead = ofWave(notes(recordedAudio(), from), Wave::Square);
    // The step after this one would fall at now + .20, which the look-ahead does not reach yet.
    ASSERT_EQ(lead.size(), 1u);  // one step, not the missed ones
    EXPECT_NEAR(lead[0].start, now + .04, 1e-9);
    EXPECT_NEAR(lead[0].hz, noteHz(MELODY[step % 32]), 1e-9);  // the next step in the loop
    for (const Note& n : notes(recordedAudio(), from)) EXPECT_GE(n.start, now);
  }
}

TEST_F(Music, TheFuneralLoopPlaysWithTheScoreDialogAndTheMenuStartsAfresh) {
  auto g = inMenu();
  run(*g, 1);
  const NodeId menuBus = g->page.audio.music.bus;
  g->page.mode = Mode::Play;
  g->page.scoreDialogOpen = true;
  NodeId from = g->page.audio.nextNode;
  // 32 steps of .49 s, with .2 s to spare so that the last one is certainly scheduled.
  run(*g, 32 * .49 + .2);
  AudioGraph graph = recordedAudio();
  const auto& fade = graph.at(menuBus).automation.at(AudioParam::Gain);
  // The old scene is silenced through its bus, which also quiets notes already scheduled on it.
  // With a time constant of .025 s the level is down to about 5% after 75 ms.
  EXPECT_EQ(fade.back().value, 0);
  EXPECT_DOUBLE_EQ(fade.back().timeConstant, .025);
  const NodeId funeralBus = g->page.audio.music.bus;
  ASSERT_NE(funeralBus, menuBus);
  const std::vector<Note> all = notes(graph, from);
  for (const Note& n : all) EXPECT_TRUE(graph.reaches(n.node, funeralBus));
  // Steps every 0.49 s: the lead (none on a rest), the root with its octave on
  // the first step of four, the fifth on the third, a high root on the second.
  const double s0 = all.front().start;
  int notesAtStep[32] = {};
  std::vector<Note> first;
  for (const Note& n : all) {
    // The start as a number of steps since the first note; anything off the .49 s grid fails the
    // next check.
    const double k = (n.start - s0) / .49;
    ASSERT_NEAR(k, std::round(k), 1e-6);
    const long step = std::lround(k);
    // The spare time at the end can bring in notes of step 32, which would lie outside the array.
    if (step < 32) ++notesAtStep[step];
    if (step == 0) first.push_back(n);
  }
  for (int i = 0; i < 32; ++i) {
    // The accompaniment gives 2, 1, 1, 0 notes over each four steps, plus one for the lead unless
    // it rests. Step 0 therefore has 3, and a rest on a fourth step leaves none.
    const int expected = (FUNERAL_NOTES[i] == REST ? 0 : 1) + (i % 4 == 0 ? 2 : i % 4 == 3 ? 0 : 1);
    EXPECT_EQ(notesAtStep[i], expected) << "step " << i;
  }
  ASSERT_EQ(first.size(), 3u);
  // In order of creation: the lead, then the root two octaves below it, then the root's octave.
  EXPECT_NEAR(first[0].hz, noteHz(60), 1e-9);
  EXPECT_EQ(first[0].wave, Wave::Triangle);
  EXPECT_NEAR(first[1].hz, noteHz(36), 1e-9);
  EXPECT_NEAR(first[2].hz, noteHz(48), 1e-9);
  EXPECT_EQ(first[2].wave, Wave::Square);
  // The dialog closes into the menu: its loop begins at its first step.
  g->page.scoreDialogOpen = false;
  showMenu(*g);
  from = g->page.audio.nextNode;
  run(*g, .1);
  const std::vector<Note> lead = ofWave(notes(recordedAudio(), from), Wave::Square);
  ASSERT_FALSE(lead.empty());
  // The menu had already run for a second before the dialog, so the first melody note here shows
  // that its position was reset, unlike after a mute.
  EXPECT_NEAR(lead[0].hz, noteHz(MELODY[0]), 1e-9);
}

TEST_F(Music, MutingEndsTheSceneAndUnmutingResumesTheMenuWhereItStopped) {
  auto g = inMenu();
  run(*g, 1.3);
  const NodeId bus = g->page.audio.music.bus;
  const int step = g->page.audio.music.step;
  toggleMute(*g);
  NodeId from = g->page.audio.nextNode;
  run(*g, 1);
  EXPECT_TRUE(notes(recordedAudio(), from).empty());
  EXPECT_EQ(recordedAudio().at(bus).automation.at(AudioParam::Gain).back().value, 0);
  toggleMute(*g);
  from = g->page.audio.nextNode;
  run(*g, .1);
  const std::vector<Note> lead = ofWave(notes(recordedAudio(), from), Wave::Square);
  ASSERT_FALSE(lead.empty());
  // The muted bus has been faded to zero, so the resumed loop needs a new one to be heard.
  EXPECT_NE(g->page.audio.music.bus, bus);
  EXPECT_NEAR(lead[0].hz, noteHz(MELODY[step % 32]), 1e-9);
}

TEST_F(Music, TheFirstNoteAfterTheFirstClickIsScheduledAfterTheClipsStartedDecoding) {
  // The click opens the context and starts decoding all 41 clips; the page's
  // share of that work takes a good part of a second before the frame's notes.
  Game g = testing::openField();
  g.page.mode = Mode::Demo;
  audio().time = START_TIME;
  // Each decode pushes the fake clock on by 11 ms, .451 s for the 41 clips.
  audio().decodeSeconds = .011;
  soundEvent(g, PageEvent{"pointerdown", "", "", 0, 0, 0});
  const NodeId from = g.page.audio.nextNode;
  // Called directly instead of through frameAfter, so decoding is the only thing that moves the
  // clock here.
  updateSound(g);
  const AudioGraph graph = recordedAudio();
  ASSERT_EQ(graph.decodes.size(), static_cast<std::size_t>(VOICE_CLIP_COUNT));
  const double afterDecoding = START_TIME + VOICE_CLIP_COUNT * .011;
  EXPECT_NEAR(audio().time, afterDecoding, 1e-9);
  const std::vector<Note> all = notes(graph, from);
  const std::vector<Note> lead = ofWave(all, Wave::Square);
  ASSERT_FALSE(lead.empty());
  // A clock value read before the decoding would put this note at START_TIME + .04, about .41 s in
  // the past.
  EXPECT_NEAR(lead[0].start, afterDecoding + .04, 1e-9);
  EXPECT_NEAR(lead[0].hz, noteHz(MELODY[0]), 1e-9);
  for (const Note& n : all) EXPECT_GE(n.start, afterDecoding);
}

TEST_F(Music, NothingPlaysInAMissionOrWithoutARunningContext) {
  auto g = playing();
  NodeId from = g->page.audio.nextNode;
  run(*g, 1);  // in play: no music
  EXPECT_TRUE(notes(recordedAudio(), from).empty());
  g->page.mode = Mode::Demo;
  audio().state = 1;
  from = g->page.audio.nextNode;
  run(*g, 1);
  EXPECT_TRUE(notes(recordedAudio(), from).empty());
  g->page.audio.pageHidden = true;
  audio().state = 2;
  // `from` is not renewed, so the last check covers this second and the one before it.
  run(*g, 1);
  EXPECT_TRUE(notes(recordedAudio(), from).empty());
}

}  // namespace
}  // namespace game
