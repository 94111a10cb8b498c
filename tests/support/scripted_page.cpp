#include "scripted_page.h"

#include <algorithm>

#include "base/byte_codec.h"
#include "fake_host.h"
#include "frontend/demo_pilot.h"
#include "game/page_event.h"
#include "shell/events.h"
#include "shell/loop.h"

namespace game {

namespace {
// The key names the page sends for the keys the pilot holds.
constexpr const char* KEY_NAMES[] = {
    "q", "o", "w", "a", "s", "l", "arrowup", "arrowdown", "arrowleft", "arrowright", " ", "m", "x"};
constexpr int PILOT_KEYS = static_cast<int>(std::size(KEY_NAMES));
constexpr int LANDING_FRAMES = 12 * 60;
}  // namespace

void ScriptedPage::open(uint64_t playSeed, const std::string& callsign) {
  fakehost::reset();
  fakehost::state().elements["scoreEntry"].hidden = true;
  g = std::make_unique<Game>();
  t = 0;
  count = 0;
  startUp(*g, playSeed);
  g->page.ranking.callsign = callsign;
}

void ScriptedPage::frames(int n, bool jitter) {
  for (int i = 0; i < n; ++i) {
    ++count;
    t = jitter ? t + 1000.0 / 61 : static_cast<double>(count) * 16667 / 1000;
    fakehost::state().now = t + 0.25;  // reads within a frame come a little later
    frame(*g, t);
  }
}

void ScriptedPage::event(const char* type, const char* target, const char* key, double x, double y,
                         int flags) {
  handleEvent(*g, PageEvent{type, target, key, x, y, flags});
}

void ScriptedPage::pilotFrames(int n) {
  for (int i = 0; i < n; ++i) {
    if (g->page.mode == Mode::Play && !g->run.dead) {
      const KeySet held = g->input.keys;
      demoAI(*g);
      const KeySet wanted = g->input.keys;
      g->input.keys = held;  // only the events below may change them
      for (int k = 0; k < PILOT_KEYS; ++k) {
        const auto key = static_cast<HeldKey>(k);
        if (held.has(key) != wanted.has(key))
          event(wanted.has(key) ? "keydown" : "keyup", "", KEY_NAMES[k]);
      }
    }
    frames(1);
  }
}

void flyScriptedMission(ScriptedPage& page, int start, double seconds) {
  if (!launchMission(*page.g, start)) return;
  page.frames(LANDING_FRAMES);
  const auto playFrames = static_cast<int64_t>(seconds * 60);
  for (int64_t i = 0; i < playFrames && !page.g->page.scoreDialogOpen; ++i) page.pilotFrames(1);
  if (!page.g->page.scoreDialogOpen && !page.g->run.dead) {
    page.event("keydown", "", "escape");
    page.frames(5);
    page.event("click", "quitYes", "");
  }
  // A lost tank's destruction sequence plays to the score.
  for (int i = 0; i < 60 * 60 && !page.g->page.tape.ended; ++i) page.frames(1);
}

Bytes twoMissionRecord(ScriptedPage& page, int start, double seconds) {
  const RunTape& t = page.g->page.tape;
  flyScriptedMission(page, start, seconds);
  if (!t.ended || t.last.bytes.empty()) return {};
  const RunHeader header = t.launch;  // the next launch replaces it
  const Bytes first = t.last.bytes;
  // The first mission's end, as the record ends it: what the splice removes,
  // so the second mission's calls follow the first's straight on.
  Bytes end;
  putByte(end, 7);
  putDouble(end, t.endScore);
  putVarint(end, static_cast<uint64_t>(t.endLevel));
  putRaw64(end, t.endDigest);
  if (t.calls.size() < end.size() ||
      !std::equal(end.begin(), end.end(), t.calls.end() - static_cast<std::ptrdiff_t>(end.size())))
    return {};
  Bytes calls(t.calls.begin(), t.calls.end() - static_cast<std::ptrdiff_t>(end.size()));
  Bytes reads = t.reads;

  // Back to the menu when the mission ended in the score dialog.
  if (page.g->page.scoreDialogOpen) {
    page.event("click", "skipEntry", "");
    page.frames(5);
  }
  flyScriptedMission(page, start, seconds);
  if (!t.ended || t.last.bytes == first) return {};
  calls.insert(calls.end(), t.calls.begin(), t.calls.end());
  reads.insert(reads.end(), t.reads.begin(), t.reads.end());
  return writeRunRecord(header, calls, reads);
}

Bytes endlessRecord(RunHeader header) {
  // An idle tank is lost within minutes, which ends its mission; this one's
  // armour is mended every ten seconds (a probe call a record may hold), so it
  // plays on past any replay's frame limit. Each frame is a full one: the
  // replay's time limit is what stops it.
  constexpr int SPELLS = 1100, SPELL_FRAMES = 600;  // 660 000 frames, past three hours
  Bytes calls, reads;
  for (int i = 0; i < SPELLS; ++i) {
    putByte(calls, 1);  // frames
    putVarint(calls, SPELL_FRAMES);
    putSigned(calls, 16667);
    putByte(calls, 6);  // a probe call
    putText(calls, "repair");
    putText(calls, "[100]");
  }
  int64_t ticks = 0;
  putByte(reads, 1);  // the landing's start on the page clock
  putMilli(reads, 0, &ticks);
  putByte(reads, 4);  // the gamepad, unchanged, ever after
  putVarint(reads, uint64_t{1} << 62);
  header.resizePending = false;  // the gamepad is each frame's only read
  return writeRunRecord(header, calls, reads);
}

}  // namespace game
