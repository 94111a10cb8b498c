// The host calls as the page provides them: each forwards to a JavaScript
// function of the host (page/host/core_imports.js). Built only for the page.
#include <string>
#include <vector>

#include "base/host.h"

extern "C" {
void js_draw_canvas(const char* id, const float* words, uint32_t count, const char* strings,
                    uint32_t bytes);
void js_canvas_css_size(const char* id, double* out2);
void js_set_canvas_backing(const char* id, int w, int h);
void js_set_text(const char* id, const char* text);
void js_set_hidden(const char* id, int hidden);
void js_set_inert(const char* id, int inert);
void js_set_class(const char* id, const char* cls, int on);
void js_set_value(const char* id, const char* value);
int js_get_value(const char* id, char* buf, int cap);
void js_focus(const char* id);
int js_is_hidden(const char* id);
double js_now_ms();
double js_device_pixel_ratio();
int js_prefers_reduced_motion();
void js_crypto_random(uint8_t* buf, int n);
int js_storage_get(const char* key, char* buf, int cap);
void js_storage_set(const char* key, const char* value);
}

namespace host {

namespace {
// Reads a string the host writes into our buffer, growing it once if needed.
template <class Reader>
bool readString(Reader read, std::string* out) {
  std::vector<char> buf(256);
  int needed = read(buf.data(), static_cast<int>(buf.size()));
  if (needed < 0) return false;
  if (needed >= static_cast<int>(buf.size())) {
    buf.resize(needed + 1);
    needed = read(buf.data(), static_cast<int>(buf.size()));
    if (needed < 0 || needed >= static_cast<int>(buf.size())) return false;
  }
  out->assign(buf.data(), needed);
  return true;
}
}  // namespace

void drawCanvas(const char* canvasId, const float* words, std::size_t wordCount,
                const char* strings, std::size_t stringBytes) {
  js_draw_canvas(canvasId, words, static_cast<uint32_t>(wordCount), strings,
                 static_cast<uint32_t>(stringBytes));
}

void canvasCssSize(const char* canvasId, double* width, double* height) {
  double size[2] = {0, 0};
  js_canvas_css_size(canvasId, size);
  *width = size[0];
  *height = size[1];
}

void setCanvasBacking(const char* canvasId, int width, int height) {
  js_set_canvas_backing(canvasId, width, height);
}

void setText(const char* id, const std::string& text) {
  js_set_text(id, text.c_str());
}
void setHidden(const char* id, bool hidden) {
  js_set_hidden(id, hidden ? 1 : 0);
}
void setInert(const char* id, bool inert) {
  js_set_inert(id, inert ? 1 : 0);
}
void setClass(const char* id, const char* className, bool on) {
  js_set_class(id, className, on ? 1 : 0);
}
void setValue(const char* id, const std::string& value) {
  js_set_value(id, value.c_str());
}

std::string getValue(const char* id) {
  std::string value;
  readString([id](char* buf, int cap) { return js_get_value(id, buf, cap); }, &value);
  return value;
}

void focus(const char* id) {
  js_focus(id);
}
bool isHidden(const char* id) {
  return js_is_hidden(id) != 0;
}
double nowMs() {
  return js_now_ms();
}
double devicePixelRatio() {
  return js_device_pixel_ratio();
}
bool prefersReducedMotion() {
  return js_prefers_reduced_motion() != 0;
}
void cryptoRandom(uint8_t* buf, std::size_t n) {
  js_crypto_random(buf, static_cast<int>(n));
}

bool storageGet(const char* key, std::string* value) {
  return readString([key](char* buf, int cap) { return js_storage_get(key, buf, cap); }, value);
}

void storageSet(const char* key, const std::string& value) {
  js_storage_set(key, value.c_str());
}

}  // namespace host
