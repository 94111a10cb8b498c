// WATCH: a recorded run shown in the page. It is replayed in a game of its
// own, frame by frame at the recorded pace (or faster), and drawn fitted into
// the combat canvas; the page's own game (menu, attract mode, scores, queue)
// stands still meanwhile and carries on as it was when the watch ends.
#pragma once

#include <optional>

#include "base/byte_codec.h"

namespace game {

struct Game;
struct PageEvent;

inline constexpr double WATCH_MAX_GAP_MS = 100;  // a longer recorded or page gap counts this much

bool watching(const Game& g);
// Starts watching this record; false, with a word in the table's status line,
// when it cannot be replayed here.
bool startWatch(Game& g, Bytes record);
// The menu's WATCH LAST RUN: the last mission flown in this page.
void watchLastRun(Game& g);
// A ranking row's watch button (its place in the table shown): its record is
// asked of the ranking service and shown when it comes.
void watchRankingRow(Game& g, int row);
// After a ranking answer: a record that came for a row is shown.
void watchArrived(Game& g);
// One animation frame while watching, in place of the page's own.
void watchFrame(Game& g, double t);
// The page's events while watching: the controls act on the watch, play input
// is held back (handled or not), and nullopt leaves the event to the page.
std::optional<bool> watchEvent(Game& g, const PageEvent& e);
// Ends the watch: the page's menu as it was.
void leaveWatch(Game& g);
void togglePauseWatch(Game& g);
void setWatchSpeed(Game& g, int speed);
// The menu's WATCH LAST RUN button: shown once a mission has a record.
void syncWatchButton(Game& g);

}  // namespace game
