#include "frontend/quit_dialog.h"

#include "game/game.h"

namespace game {

namespace {
bool inMission(Mode m) {
  return m == Mode::Play || m == Mode::Intro || m == Mode::Warp;
}

const char* buttonFor(QuitChoice c) {
  return c == QuitChoice::Leave ? "quitYes" : "quitNo";
}

// Keys while the dialog is open: Tab between the buttons, Enter or Space on the
// focused one, Y to leave, N or Esc to stay; every other key is swallowed.
Response openDialogKey(Game& g, const PageEvent& e) {
  const bool repeat = (e.flags & EVENT_REPEAT) != 0;
  QuitDialog& quit = g.page.console.quit;
  Response r;
  if (e.key == "tab") {
    quit.focus = quit.focus == QuitChoice::Stay ? QuitChoice::Leave : QuitChoice::Stay;
    focusElement(g.page.dom, buttonFor(quit.focus));
  } else if (e.key == "enter" || e.key == " ") {
    // Handled here once; the browser's own activation would press it again.
    if (!repeat) r = closeQuitMission(g, quit.focus == QuitChoice::Leave);
  } else if (e.key == "y" || e.key == "n" || e.key == "escape") {
    // Repeats too act only once: an Esc held down would otherwise open the
    // dialog and close it again at its first repeat.
    if (!repeat) r = closeQuitMission(g, e.key == "y");
  } else {
    return r;  // swallowed: no game key acts, the browser keeps its own
  }
  r.handled = true;
  return r;
}
}  // namespace

void askQuitMission(Game& g) {
  QuitDialog& quit = g.page.console.quit;
  if (quit.open || !inMission(g.page.mode) || g.run.dead || g.page.scoreDialogOpen) return;
  quit.open = true;
  quit.wasPaused = g.run.paused;
  quit.openedAt = tapeClock(g);
  g.run.paused = true;
  clearFireInput(g);
  setInert(g.page.dom, "controls", true);
  setHidden(g.page.dom, "quitMission", false);
  quit.focus = QuitChoice::Stay;
  focusElement(g.page.dom, buttonFor(quit.focus));
}

Response closeQuitMission(Game& g, bool leave) {
  Response r;
  QuitDialog& quit = g.page.console.quit;
  if (!quit.open) return r;
  quit.open = false;
  setHidden(g.page.dom, "quitMission", true);
  setInert(g.page.dom, "controls", false);
  clearFireInput(g);
  g.run.paused = quit.wasPaused;
  if (leave) {
    // A landing or warp in progress ends here; the menu records the score.
    g.page.warp.reset();
    setClass(g.page.dom, "game", "warpMode", false);
    if (g.page.mode == Mode::Intro || g.page.mode == Mode::Warp) g.page.mode = Mode::Play;
    r.request = Request::LeaveMission;
    return r;
  }
  // A running sequence resumes where it stood.
  const double open = tapeClock(g) - quit.openedAt;
  if (g.page.mode == Mode::Intro) g.page.landing.start += open;
  if (g.page.mode == Mode::Warp && g.page.warp) g.page.warp->start += open;
  showPauseState(g);
  blurFocus(g.page.dom);
  return r;
}

std::optional<Response> quitKeyGuard(Game& g, const PageEvent& e) {
  if (g.page.console.quit.open) return openDialogKey(g, e);
  if (e.key != "escape" && e.key != "r") return std::nullopt;
  if (!inMission(g.page.mode) || g.run.dead || g.page.scoreDialogOpen) return std::nullopt;
  // A held Esc or R opens the dialog once; its repeats must not reach the game.
  if ((e.flags & EVENT_REPEAT) == 0) askQuitMission(g);
  return Response{true, Request::None};
}

void quitFocusMoved(Game& g, const PageEvent& e) {
  if (e.target == "quitYes") g.page.console.quit.focus = QuitChoice::Leave;
  if (e.target == "quitNo") g.page.console.quit.focus = QuitChoice::Stay;
}

}  // namespace game
