#include "game/run_tape.h"

#include <algorithm>
#include <cmath>

#include "base/host.h"
#include "game/game.h"

namespace game {

namespace {
void writePadSame(RunTape& t) {
  if (t.pendingPadSame == 0) return;
  putByte(t.reads, static_cast<uint8_t>(ReadTag::PadSame));
  putVarint(t.reads, t.pendingPadSame);
  t.pendingPadSame = 0;
}

// Starts a read of the recorded stream, after the unchanged gamepad reads before it.
void putRead(RunTape& t, ReadTag tag) {
  writePadSame(t);
  putByte(t.reads, static_cast<uint8_t>(tag));
}

// The next read of the replayed stream must carry this tag; anything else
// means the replay has left the recorded run.
bool expect(RunTape& t, ReadTag tag) {
  if (t.outOfStep) return false;
  if (tag == ReadTag::Pad && t.pendingPadSame > 0) return true;
  const auto at = static_cast<ReadTag>(t.replay.byte());
  if (t.replay.failed || at != tag) {
    // A run of unchanged gamepad reads answers a gamepad read.
    if (!t.replay.failed && tag == ReadTag::Pad && at == ReadTag::PadSame) {
      t.pendingPadSame = t.replay.varint();
      if (!t.replay.failed && t.pendingPadSame > 0) return true;
    }
    t.outOfStep = true;
    return false;
  }
  return true;
}
}  // namespace

void flushReads(RunTape& t) {
  writePadSame(t);
}

double tapeClock(Game& g) {
  RunTape& t = g.page.tape;
  if (t.mode == TapeMode::Replaying) {
    if (!expect(t, ReadTag::Clock)) return 0;
    const double v = t.replay.milli(&t.clockTicks);
    t.outOfStep = t.outOfStep || t.replay.failed || !plausibleClock(v);
    return v;
  }
  const double v = host::nowMs();
  if (t.mode == TapeMode::Recording) {
    putRead(t, ReadTag::Clock);
    putMilli(t.reads, v, &t.clockTicks);
  }
  return v;
}

void tapeElementSize(Game& g, const char* id, double* width, double* height) {
  RunTape& t = g.page.tape;
  if (t.mode == TapeMode::Replaying) {
    *width = *height = 0;
    if (!expect(t, ReadTag::Size)) return;
    int64_t base = 0;
    *width = t.replay.milli(&base);
    base = 0;
    *height = t.replay.milli(&base);
    // A size no page can measure would make a frame's drawing unbounded: it
    // stops the replay and reads as no box at all, which nothing takes up.
    if (t.replay.failed || !plausiblePageSize(*width) || !plausiblePageSize(*height)) {
      t.outOfStep = true;
      *width = *height = 0;
    }
    return;
  }
  host::elementSize(id, width, height);
  if (t.mode == TapeMode::Recording) {
    putRead(t, ReadTag::Size);
    int64_t base = 0;
    putMilli(t.reads, *width, &base);
    base = 0;
    putMilli(t.reads, *height, &base);
  }
}

int tapeGamepad(Game& g, float* values, std::size_t capacity) {
  RunTape& t = g.page.tape;
  if (t.mode == TapeMode::Replaying) {
    if (!expect(t, ReadTag::Pad)) return 0;
    if (t.pendingPadSame > 0) {
      --t.pendingPadSame;
    } else {
      const uint64_t n = t.replay.varint();
      if (t.replay.failed || n > t.replay.left() / 4 || n > 64) {
        t.outOfStep = true;
        return 0;
      }
      t.lastPad.resize(static_cast<std::size_t>(n));
      for (float& v : t.lastPad) {
        v = t.replay.single();
        if (!(std::fabs(v) <= 1)) t.outOfStep = true;
      }
      if (t.outOfStep) return 0;
    }
    if (t.lastPad.size() > capacity) return 0;
    std::copy(t.lastPad.begin(), t.lastPad.end(), values);
    return static_cast<int>(t.lastPad.size());
  }
  const int n = host::readGamepad(values, capacity);
  if (t.mode == TapeMode::Recording) {
    const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
    // Compared bit for bit: a reading that differs only in a float's sign of
    // zero is still a different reading.
    const bool same = t.lastPad.size() == count &&
                      std::equal(values, values + count, t.lastPad.begin(),
                                 [](float a, float b) { return doubleBits(a) == doubleBits(b); });
    if (same && t.framesSeen > 0) {
      ++t.pendingPadSame;
    } else {
      putRead(t, ReadTag::Pad);
      putVarint(t.reads, count);
      t.lastPad.assign(values, values + count);
      for (float v : t.lastPad) putFloat(t.reads, v);
    }
  }
  return n;
}

}  // namespace game
