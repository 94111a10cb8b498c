// Every call the core makes into the browser. The page's JavaScript host
// implements these; native tests and tools link a recording fake instead.
// Nothing else in the core reaches the browser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// --- canvas ---------------------------------------------------------------
// Replays one frame's command list (see render/draw_list.h) on the canvas with
// this element id. Called once per canvas per frame; never for anything else.
void drawCanvas(const char* canvasId, const float* words, std::size_t wordCount,
                const char* strings, std::size_t stringBytes);
// Size of the canvas element in CSS pixels (its layout box); 0 x 0 when absent.
void canvasCssSize(const char* canvasId, double* width, double* height);
// Sets the canvas backing store in device pixels. Only resize() calls it.
void setCanvasBacking(const char* canvasId, int width, int height);

// --- dom ------------------------------------------------------------------
// Sets an element's text content (always as text, never parsed as markup).
void setText(const char* id, const std::string& text);
void setHidden(const char* id, bool hidden);
void setInert(const char* id, bool inert);
void setClass(const char* id, const char* className, bool on);
void setValue(const char* id, const std::string& value);
std::string getValue(const char* id);
void focus(const char* id);
bool isHidden(const char* id);

// --- platform facts -------------------------------------------------------
double nowMs();             // the page's millisecond clock (performance.now)
double devicePixelRatio();  // 0 or less when not reported
bool prefersReducedMotion();
// Fills buf with cryptographically random bytes; for seeding only.
void cryptoRandom(uint8_t* buf, std::size_t n);

// --- storage (guarded: failures read as absent and write as no-ops) ------
bool storageGet(const char* key, std::string* value);
void storageSet(const char* key, const std::string& value);

}  // namespace host
