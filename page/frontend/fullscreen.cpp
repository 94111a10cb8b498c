#include "frontend/fullscreen.h"

#include "base/host.h"
#include "game/game.h"

namespace game {

namespace {
constexpr double NOTICE_MS = 4500;
constexpr const char* NO_EXIT = "Use Back or Escape.";
constexpr const char* UNAVAILABLE =
    "Fullscreen is unavailable in this preview. Open the file in a browser or press F11 on a PC.";
constexpr const char* BLOCKED =
    "The browser blocked fullscreen. Open the file outside the preview or press F11 on a PC.";
}  // namespace

void toggleFullscreen(Game& g) {
  // A replayed run asks nothing of the page: it plays as a browser that
  // refuses would, and its own fullscreen changes arrive as recorded events.
  if (g.page.offscreen) return;
  if (host::fullscreenActive()) {
    if (!host::requestFullscreen("", false)) showFsNotice(g, NO_EXIT);
  } else if (!host::requestFullscreen("game", true)) {
    showFsNotice(g, UNAVAILABLE);
    return;
  }
  syncFullscreen(g);
}

void syncFullscreen(Game& g) {
  const bool on = host::fullscreenActive();
  DomMirror& dom = g.page.dom;
  // The button's icon is drawn by the page; the core keeps its words.
  setText(dom, "fullscreenLabel", on ? "EXIT [F]" : "FULLSCREEN [F]");
  setAria(dom, "fullscreen", "aria-pressed", on ? "true" : "false");
  setAria(dom, "fullscreen", "aria-label", on ? "Exit fullscreen" : "Enter fullscreen");
  // In fullscreen a single Escape should ask to leave the mission, as it does in
  // a window; where the browser can lock the key, a held Escape still leaves.
  if (!g.page.offscreen) host::lockEscapeKey(on);
  g.page.console.resizePending = true;
}

void fullscreenRefused(Game& g) {
  showFsNotice(g, BLOCKED);
  syncFullscreen(g);
}

void showFsNotice(Game& g, const char* message) {
  setText(g.page.dom, "fsNotice", message);
  setHidden(g.page.dom, "fsNotice", false);
  g.page.console.noticeShown = true;
  g.page.console.noticeUntil = host::nowMs() + NOTICE_MS;
}

void expireFsNotice(Game& g, double nowMs) {
  Console& c = g.page.console;
  if (!c.noticeShown || nowMs < c.noticeUntil) return;
  c.noticeShown = false;
  setHidden(g.page.dom, "fsNotice", true);
}

}  // namespace game
