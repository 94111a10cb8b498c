#include "fake_host.h"

#include "base/host.h"

namespace fakehost {

State& state() {
  static State s;
  return s;
}

void reset() {
  state() = State{};
}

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

void drawCanvas(const char* canvasId, const float* words, std::size_t wordCount,
                const char* strings, std::size_t stringBytes) {
  auto& c = state().canvases[canvasId];
  c.words.assign(words, words + wordCount);
  c.strings.assign(strings, stringBytes);
  ++c.frames;
}

void canvasCssSize(const char* canvasId, double* width, double* height) {
  const auto& c = state().canvases[canvasId];
  *width = c.cssWidth;
  *height = c.cssHeight;
}

void setCanvasBacking(const char* canvasId, int width, int height) {
  auto& c = state().canvases[canvasId];
  c.backingWidth = width;
  c.backingHeight = height;
}

void setText(const char* id, const std::string& text) {
  state().elements[id].text = text;
}
void setHidden(const char* id, bool hidden) {
  state().elements[id].hidden = hidden;
}
void setInert(const char* id, bool inert) {
  state().elements[id].inert = inert;
}
void setClass(const char* id, const char* className, bool on) {
  auto& classes = state().elements[id].classes;
  if (on)
    classes.insert(className);
  else
    classes.erase(className);
}
void setValue(const char* id, const std::string& value) {
  state().elements[id].value = value;
}
std::string getValue(const char* id) {
  return state().elements[id].value;
}
void focus(const char* id) {
  state().elements[id].focused = true;
}
bool isHidden(const char* id) {
  return state().elements[id].hidden;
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
  for (std::size_t i = 0; i < n; ++i) buf[i] = state().cryptoByte;
}

bool storageGet(const char* key, std::string* value) {
  if (state().storageFails) return false;
  const auto it = state().storage.find(key);
  if (it == state().storage.end()) return false;
  *value = it->second;
  return true;
}

void storageSet(const char* key, const std::string& value) {
  if (!state().storageFails) state().storage[key] = value;
}

}  // namespace host
