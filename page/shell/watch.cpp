#include "shell/watch.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "base/host.h"
#include "base/numeric.h"
#include "game/game.h"
#include "game/page_event.h"
#include "ranking/rank_net.h"
#include "ranking/ranking.h"
#include "ranking/records.h"
#include "render/frame.h"
#include "shell/headless.h"
#include "shell/run_record.h"

namespace game {

namespace {
constexpr char ROW_BUTTON_PREFIX[] = "scoreRows-";  // + the row's place in the table

// What the table's status line says about a record that cannot be shown.
std::string refusalWord(const std::string& error) {
  if (error == "recorded by another core build") return "RUN FROM ANOTHER GAME BUILD";
  return "RUN CANNOT BE REPLAYED";
}

void tell(Game& g, std::string word) {
  g.page.ranking.notice = std::move(word);
  rankStatus(g, g.page.ranking.rankState);
}

const char* speedButton(int speed) {
  switch (speed) {
    case 4:
      return "watchSpeed4";
    case 16:
      return "watchSpeed16";
    default:
      return "watchSpeed1";
  }
}

// The bar over the replay: whose run, where it stands, the controls' state.
void showWatchBar(Game& g) {
  const Watch& w = g.page.watch;
  const ReplayStepper& s = *w.replay;
  const Game& run = *s.game;
  DomMirror& dom = g.page.dom;
  std::string info;
  if (s.over && !s.out.error.empty()) {
    info = "REPLAY STOPPED • " + numberText(std::floor(run.run.score)) + " PTS • LEVEL " +
           std::to_string(run.run.level + 1);
  } else if (s.over) {
    info = "END • " + w.who + " • " + numberText(std::floor(s.out.claimedScore)) + " PTS • LEVEL " +
           std::to_string(s.out.claimedLevel + 1);
  } else {
    info = "WATCH • " + w.who + " • LEVEL " + std::to_string(run.run.level + 1) + " • " +
           numberText(std::floor(run.run.score)) + " PTS";
  }
  setText(dom, "watchInfo", info);
  setText(dom, "watchPause", w.paused ? "▶ PLAY [P]" : "II PAUSE [P]");
  setDisabled(dom, "watchPause", s.over);
  for (int speed : WATCH_SPEEDS) setClass(dom, speedButton(speed), "active", speed == w.speed);
}

// The one thing of the replay's game the page shows: its combat view as it
// stands, drawn at the size it was flown at and fitted into the page's canvas.
// The game itself is offscreen, so nothing else of it reaches the page.
void showReplay(Game& g) {
  Game& run = *g.page.watch.replay->game;
  DrawList& list = run.frame.combat;
  list.clear();
  renderCombat(run);
  const double scale = run.page.scale;
  host::drawCanvasFitted("c", list.words().data(), list.words().size(), list.strings().data(),
                         list.strings().size(), static_cast<int>(roundHalfUp(run.page.W * scale)),
                         static_cast<int>(roundHalfUp(run.page.H * scale)));
}
}  // namespace

bool watching(const Game& g) {
  return g.page.watch.replay != nullptr;
}

bool startWatch(Game& g, Bytes record) {
  if (watching(g)) return false;
  auto replay = std::make_shared<ReplayStepper>();
  ReplayLimits limits;
  limits.maxSeconds =
      INFINITY;  // watched at the recorded pace, paused as long as the watcher likes
  if (!openReplay(*replay, std::move(record), limits)) {
    tell(g, refusalWord(replay->out.error));
    return false;
  }
  Watch& w = g.page.watch;
  w = Watch{};
  w.replay = std::move(replay);
  w.who = w.replay->game->run.runCommander;
  w.menuShown = g.page.mode == Mode::Demo;
  g.page.ranking.notice.clear();
  DomMirror& dom = g.page.dom;
  if (w.menuShown) setHidden(dom, "menu", true);
  setClass(dom, "game", "watchMode", true);
  setHidden(dom, "watchBar", false);
  showWatchBar(g);
  focusElement(dom, "watchLeave");
  return true;
}

void watchLastRun(Game& g) {
  if (!g.page.tape.last.bytes.empty()) startWatch(g, g.page.tape.last.bytes);
}

void watchRankingRow(Game& g, int row) {
  const Ranking& r = g.page.ranking;
  if (r.rankState != RankState::GlobalOnline || row < 0 ||
      static_cast<std::size_t>(row) >= r.globalScores.size())
    return;
  const std::string& key = r.globalScores[static_cast<std::size_t>(row)].run;
  if (key.empty()) return;
  tell(g, requestRun(g, key) ? "LOADING RUN…" : "RUN NOT AVAILABLE");
}

void watchArrived(Game& g) {
  Watch& w = g.page.watch;
  if (w.arrived.empty()) return;
  Bytes record = std::move(w.arrived);
  w.arrived.clear();
  startWatch(g, std::move(record));
}

void watchFrame(Game& g, double t) {
  Watch& w = g.page.watch;
  ReplayStepper& s = *w.replay;
  const double gap = std::isfinite(w.last) && std::isfinite(t)
                         ? std::clamp(t - w.last, 0.0, WATCH_MAX_GAP_MS)
                         : 1000.0 / 60;
  if (std::isfinite(t)) w.last = t;
  if (!w.paused && !s.over) {
    w.credit = std::min(w.credit + gap * w.speed, 2 * WATCH_MAX_GAP_MS * w.speed);
    // Bounded per frame, so a page that cannot keep up slows the replay down
    // rather than stalling.
    for (int budget = 2 * w.speed; w.credit > 0 && budget > 0; --budget) {
      const double before = s.frameTime;
      if (!stepReplay(s)) break;
      w.credit -= std::clamp(s.frameTime - before, 0.0, WATCH_MAX_GAP_MS);
    }
  }
  showReplay(g);
  showWatchBar(g);
}

void togglePauseWatch(Game& g) {
  Watch& w = g.page.watch;
  if (!watching(g) || w.replay->over) return;
  w.paused = !w.paused;
  w.credit = 0;
  showWatchBar(g);
}

void setWatchSpeed(Game& g, int speed) {
  if (!watching(g)) return;
  g.page.watch.speed = speed;
  showWatchBar(g);
}

void leaveWatch(Game& g) {
  if (!watching(g)) return;
  const bool menu = g.page.watch.menuShown;
  g.page.watch = Watch{};
  DomMirror& dom = g.page.dom;
  setHidden(dom, "watchBar", true);
  setClass(dom, "game", "watchMode", false);
  if (menu) {
    setHidden(dom, "menu", false);
    focusElement(dom, "watchLast");
  }
}

namespace {
template <int SPEED>
void speed(Game& g) {
  setWatchSpeed(g, SPEED);
}

struct WatchButton {
  std::string_view target;
  void (*act)(Game&);
};
constexpr WatchButton WATCH_BUTTONS[] = {
    {"watchPause", togglePauseWatch}, {"watchSpeed1", speed<1>},  {"watchSpeed4", speed<4>},
    {"watchSpeed16", speed<16>},      {"watchLeave", leaveWatch},
};
}  // namespace

std::optional<bool> watchEvent(Game& g, const PageEvent& e) {
  if (!watching(g)) {
    // A ranking row's watch button is built with the table, one id per row.
    const std::string_view prefix = ROW_BUTTON_PREFIX;
    if (e.type == "click" && e.target.compare(0, prefix.size(), prefix) == 0) {
      int row = 0;
      const std::string digits = e.target.substr(prefix.size());
      if (digits.empty() || digits.size() > 3 ||
          !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
      row = std::stoi(digits);
      watchRankingRow(g, row);
      return true;
    }
    return std::nullopt;
  }
  if (e.type == "click") {
    for (const WatchButton& b : WATCH_BUTTONS)
      if (e.target == b.target) {
        b.act(g);
        return true;
      }
    return false;
  }
  if (e.type == "keydown") {
    if (e.flags & EVENT_REPEAT)
      return e.key == "escape" || e.key == "p" || e.key == " ";  // held, repeating
    if (e.key == "escape")
      leaveWatch(g);
    else if (e.key == "p" || e.key == " ")
      togglePauseWatch(g);
    else if (e.key == "f")
      return std::nullopt;  // fullscreen as ever
    else
      return false;
    return true;
  }
  // Play input stays out of the page's game; letting go still reaches it.
  if (e.type == "keyup" || e.type == "pointerup" || e.type == "pointercancel" ||
      e.type == "lostpointercapture")
    return std::nullopt;
  if (e.type.compare(0, 7, "pointer") == 0 || e.type == "wheel" || e.type == "contextmenu" ||
      e.type == "input" || e.type == "change" || e.type == "submit")
    return false;
  return std::nullopt;
}

void syncWatchButton(Game& g) {
  setHidden(g.page.dom, "watchLast", g.page.tape.last.bytes.empty());
}

}  // namespace game
