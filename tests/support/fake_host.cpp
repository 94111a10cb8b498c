/*
 * Implements the host functions in memory, so the game can run in a test without a page. Calls
 * that change the page are stored in one shared State, and questions are answered from fields of
 * that State which a test sets beforehand. Element changes also go into an ordered log of writes,
 * which layout reads refer to. Nothing happens by itself: time, fullscreen and fetch answers move
 * only when a test moves them, except that decoding audio advances the audio clock.
 */
#include "fake_host.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "audio/graph.h"
#include "base/host.h"
#include "game/audio_types.h"

namespace fakehost {

// One State serves the whole process and is built on first use, so whatever a test leaves in it
// stays until the next reset.
State& state() {
  static State s;
  return s;
}

void reset() {
  // Elements and canvases are replaced along with everything else, so a reference to one must not
  // be kept across a reset.
  state() = State{};
}

// Each string ends at its NUL: "a\0b\0" gives a and b, while characters after the last NUL are
// dropped.
std::vector<std::string> stringTable(const Canvas& c) {
  std::vector<std::string> out;
  std::string current;
  for (char ch : c.strings) {
    if (ch == '\0') {
      out.push_back(current);
      current.clear();
    } else {
      current.push_back(ch);
    }
  }
  return out;
}

}  // namespace fakehost

namespace host {

using fakehost::state;

namespace {
// Logs the call as "setHidden menu", or with a detail as "setClass menu open", then returns the
// element for the caller to change, creating it if the id is new. The new value is not in the log.
fakehost::Element& written(const char* call, const char* id, const char* detail = nullptr) {
  std::string entry = std::string(call) + " " + id;
  if (detail) entry += std::string(" ") + detail;
  state().domWrites.push_back(std::move(entry));
  return state().elements[id];
}
}  // namespace

void drawCanvas(const char* canvasId, const float* words, std::size_t wordCount,
                const char* strings, std::size_t stringBytes) {
  auto& c = state().canvases[canvasId];
  // Only the latest drawing is kept, copied by length because the string block contains NULs; the
  // frame count tells how many there were.
  c.words.assign(words, words + wordCount);
  c.strings.assign(strings, stringBytes);
  ++c.frames;
}

// Canvases answer with their own size, other elements with theirs.
void elementSize(const char* id, double* width, double* height) {
  // Stores how many writes came before this read, so a test can tell whether layout was read
  // before or after a given change.
  state().layoutReads.push_back({id, state().domWrites.size()});
  // A canvas entry wins over an element of the same id, even one that was created by a draw or a
  // backing size.
  if (const auto c = state().canvases.find(id); c != state().canvases.end()) {
    *width = c->second.cssWidth;
    *height = c->second.cssHeight;
    return;
  }
  const auto& e = state().elements[id];
  *width = e.cssWidth;
  *height = e.cssHeight;
}

// Elements stand where their box says (canvases at the origin); relative to
// another element, its corner is subtracted.
void elementBox(const char* id, const char* relativeTo, double* left, double* top, double* width,
                double* height) {
  double w = 0, h = 0;
  // Taking the size through elementSize also logs the layout read, and pairs a canvas's own size
  // with the position held by its element entry.
  elementSize(id, &w, &h);
  const auto& e = state().elements[id];
  *left = e.cssLeft;
  *top = e.cssTop;
  // A null or empty name leaves page coordinates; otherwise a left of 120 against an origin at 100
  // gives 20.
  if (relativeTo && *relativeTo) {
    const auto& origin = state().elements[relativeTo];
    *left -= origin.cssLeft;
    *top -= origin.cssTop;
  }
  *width = w;
  *height = h;
}

void setCanvasBacking(const char* canvasId, int width, int height) {
  auto& c = state().canvases[canvasId];
  c.backingWidth = width;
  c.backingHeight = height;
}

void setStrokeCap(const char* canvasId, double devicePixels) {
  state().canvases[canvasId].strokeCap = devicePixels;
}

void drawCanvasFitted(const char* canvasId, const float* words, std::size_t wordCount,
                      const char* strings, std::size_t stringBytes, int fromWidth, int fromHeight) {
  drawCanvas(canvasId, words, wordCount, strings, stringBytes);
  auto& c = state().canvases[canvasId];
  // A later plain draw leaves this value standing, so it tells of the last fitted draw.
  c.fittedFrom = {fromWidth, fromHeight};
}

void setText(const char* id, const char* text) {
  written("setText", id).text = text;
}
void setHidden(const char* id, bool hidden) {
  written("setHidden", id).hidden = hidden;
}
void setInert(const char* id, bool inert) {
  written("setInert", id).inert = inert;
}
void setClass(const char* id, const char* className, bool on) {
  auto& classes = written("setClass", id, className).classes;
  if (on)
    classes.insert(className);
  else
    classes.erase(className);
}
void setValue(const char* id, const char* value) {
  written("setValue", id).value = value;
}
void focus(const char* id) {
  // Focus is cleared everywhere first, so that at most one element holds it.
  for (auto& [name, e] : state().elements) e.focused = false;
  written("focus", id).focused = true;
}
void blurFocus() {
  state().domWrites.push_back("blurFocus");
  for (auto& [name, e] : state().elements) e.focused = false;
}
// Cells arrive row by row, each ended by a NUL, and replace the earlier rows. With two columns,
// "a\0b\0c\0" gives the rows {a, b} and {c}.
void setRows(const char* id, const char* cells, std::size_t cellBytes, int columns) {
  auto& rows = written("setRows", id).rows;
  rows.clear();
  std::vector<std::string> row;
  std::string cell;
  for (std::size_t i = 0; i < cellBytes; ++i) {
    if (cells[i] != '\0') {
      cell.push_back(cells[i]);
      continue;
    }
    row.push_back(std::move(cell));
    // A moved-from string has no promised content, so it is cleared before the next cell is
    // gathered.
    cell.clear();
    if (static_cast<int>(row.size()) == columns) {
      rows.push_back(std::move(row));
      row.clear();
    }
  }
  if (!row.empty()) rows.push_back(std::move(row));
}
void selectText(const char* id) {
  for (auto& [name, e] : state().elements) e.focused = false;
  auto& e = written("selectText", id);
  e.focused = true;
  e.selected = true;
}
void setAria(const char* id, const char* name, const char* value) {
  written("setAria", id, name).aria[name] = value;
}
void setStyle(const char* id, const char* property, const char* value) {
  written("setStyle", id, property).style[property] = value;
}
void setDisabled(const char* id, bool disabled) {
  written("setDisabled", id).disabled = disabled;
}

bool fullscreenActive() {
  return state().fullscreen;
}
// Only records the request: fullscreenActive keeps its answer until the test changes the state.
// The id is not used when leaving.
bool requestFullscreen(const char* id, bool enter) {
  if (!state().fullscreenSupported) return false;
  state().fullscreenRequests.push_back(enter ? std::string("enter ") + id : "exit");
  return true;
}
bool lockEscapeKey(bool lock) {
  if (!state().keyboardLockSupported) return false;
  state().escapeLocked = lock;
  return true;
}

int readGamepad(float* values, std::size_t capacity) {
  const auto& pad = state().gamepad;
  // All or nothing: a buffer too small for the whole pad gets the same 0 as no pad at all.
  if (pad.empty() || capacity < pad.size()) return 0;
  std::copy(pad.begin(), pad.end(), values);
  return static_cast<int>(pad.size());
}
double nowMs() {
  return state().now;
}
double devicePixelRatio() {
  return state().devicePixelRatio;
}
bool prefersReducedMotion() {
  return state().reducedMotion;
}
void cryptoRandom(uint8_t* buf, std::size_t n) {
  // A running counter makes the bytes repeatable: three bytes from 0 are 0, 1, 2, and the next
  // call goes on from 3.
  for (std::size_t i = 0; i < n; ++i) buf[i] = state().cryptoByte++;
}
double wallClockMs() {
  return state().wallClock;
}
bool browserOnline() {
  return state().online;
}

namespace {
// Copies v as the page's imports do: the text and its NUL only when both fit.
int copyOut(const std::string& v, char* buf, std::size_t capacity) {
  if (v.size() + 1 <= capacity) {
    std::memcpy(buf, v.data(), v.size());
    buf[v.size()] = '\0';
  }
  // The length is returned even when nothing was copied, so the caller can tell: "TESTER" needs a
  // capacity of 7, and with 6 it returns 6 and leaves the buffer alone.
  return static_cast<int>(v.size());
}
}  // namespace

int regionName(const char* code, char* buf, std::size_t capacity) {
  if (!state().regionNamesAvailable) return -1;
  const auto it = state().regionNames.find(code);
  return it == state().regionNames.end() ? -1 : copyOut(it->second, buf, capacity);
}

// As the page's import does: the text and its NUL only when both fit.
int storageRead(const char* key, char* buf, std::size_t capacity) {
  // Failing storage looks to a reader just like a missing key.
  if (state().storageFails) return -1;
  const auto it = state().storage.find(key);
  if (it == state().storage.end()) return -1;
  return copyOut(it->second, buf, capacity);
}

bool storageSet(const char* key, const char* value) {
  if (state().storageFails) return false;
  // An empty value removes the key, so a later read gives -1 and not a length of 0.
  if (*value == '\0')
    state().storage.erase(key);
  else
    state().storage[key] = value;
  return true;
}

int pageSetting(const char* name, char* buf, std::size_t capacity) {
  const auto it = state().settings.find(name);
  return it == state().settings.end() ? -1 : copyOut(it->second, buf, capacity);
}

void fetchStart(int requestId, const char* method, const char* url, const char* body,
                double timeoutMs, int maxBodyBytes) {
  // The request is only queued; the test finds it here and has to bring about any answer itself.
  state().fetches.push_back({requestId, method, url, body, timeoutMs, maxBodyBytes});
}

double audioOpen() {
  auto& a = state().audio;
  // Attempts are counted even when audio is unsupported, where the returned rate of 0 stands for
  // failure. State 2 survives another open.
  ++a.opens;
  if (!a.supported) return 0;
  if (a.state != 2) a.state = a.openedState;
  return a.sampleRate;
}
int audioClock(double* time) {
  *time = state().audio.state == 0 ? 0 : state().audio.time;
  return state().audio.state;
}
void audioBuffer(int buffer, const float* samples, std::size_t count) {
  state().audio.buffers[buffer].assign(samples, samples + count);
}
void audioCommands(const double* words, std::size_t count) {
  auto& a = state().audio;
  a.commands.insert(a.commands.end(), words, words + count);
  a.batchSizes.push_back(count);
  // Stamped before the walk below, so a batch carries the time at which it arrived, without its
  // own decoding.
  a.batchTimes.push_back(a.time);
  // Each command is an op word followed by its arguments, so one with three arguments at 0 puts
  // the next op at 4. An op without arguments ends the walk, though its words are already stored.
  for (std::size_t i = 0; i < count;) {
    const auto op = static_cast<game::AudioOp>(static_cast<int>(words[i]));
    const int n = game::audioArgCount(op);
    if (n == 0) break;
    if (op == game::AudioOp::DecodeClip) a.time += a.decodeSeconds;
    i += 1 + static_cast<std::size_t>(n);
  }
}
bool audioBufferReady(int buffer) {
  return state().audio.ready.count(buffer) > 0;
}

}  // namespace host
