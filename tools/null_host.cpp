// A browser host that does nothing, for native programs that run the core
// without a page (the ranking server's replayer): it answers every read as a
// browser that refuses it would (nothing there, nothing supported) and drops
// every write, keeping no state, so a long replay costs no memory here. A
// replayed game takes what steers play from its record, never from the host.
// Every call of base/host_calls.h is defined below; one the core calls that is
// missing here fails the replayer's link until it is given its refusal.
#include <cstring>

#include "base/host.h"

namespace host {

// --- canvas: nothing is drawn ---
void drawCanvas(const char*, const float*, std::size_t, const char*, std::size_t) {}
void setCanvasBacking(const char*, int, int) {}
void setStrokeCap(const char*, double) {}
void drawCanvasFitted(const char*, const float*, std::size_t, const char*, std::size_t, int, int) {}

// --- dom: no element exists ---
void setText(const char*, const char*) {}
void setHidden(const char*, bool) {}
void setInert(const char*, bool) {}
void setClass(const char*, const char*, bool) {}
void setValue(const char*, const char*) {}
void focus(const char*) {}
void blurFocus() {}
void elementSize(const char*, double* width, double* height) {
  *width = 0;
  *height = 0;
}
void elementBox(const char*, const char*, double* x, double* y, double* width, double* height) {
  *x = 0;
  *y = 0;
  *width = 0;
  *height = 0;
}
void setRows(const char*, const char*, std::size_t, int) {}
void selectText(const char*) {}
void setAria(const char*, const char*, const char*) {}
void setStyle(const char*, const char*, const char*) {}
void setDisabled(const char*, bool) {}

// --- fullscreen and keyboard: not supported ---
bool fullscreenActive() {
  return false;
}
bool requestFullscreen(const char*, bool) {
  return false;
}
bool lockEscapeKey(bool) {
  return false;
}

// --- input and platform facts: no pad, a clock at zero, nothing reported ---
int readGamepad(float*, std::size_t) {
  return 0;
}
double nowMs() {
  return 0;
}
double devicePixelRatio() {
  return 0;
}
bool prefersReducedMotion() {
  return false;
}
// Zeros rather than randomness: nothing the replayer does may depend on it,
// and the buffer must not be left unwritten.
void cryptoRandom(uint8_t* buf, std::size_t n) {
  if (n > 0) std::memset(buf, 0, n);
}
double wallClockMs() {
  return 0;
}
bool browserOnline() {
  return false;
}
int regionName(const char*, char*, std::size_t) {
  return -1;
}
int pageSetting(const char*, char*, std::size_t) {
  return -1;
}

// --- network and storage: refused ---
void fetchStart(int, const char*, const char*, const char*, double, int) {}
int storageRead(const char*, char*, std::size_t) {
  return -1;
}
bool storageSet(const char*, const char*) {
  return false;
}

// --- audio: no Web Audio ---
double audioOpen() {
  return 0;
}
int audioClock(double* time) {
  *time = 0;
  return 0;
}
void audioBuffer(int, const float*, std::size_t) {}
void audioCommands(const double*, std::size_t) {}
bool audioBufferReady(int) {
  return false;
}

}  // namespace host
