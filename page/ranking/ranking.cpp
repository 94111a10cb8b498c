/*
 * Loads the stored ranking lists at start-up and writes the ranking table's title, rows and status
 * lines into the page's DomMirror. The Ranking in g.page is the shared state: loadRanking fills it
 * first, rankStatus records the state, and renderRanking chooses the global or local rows from
 * that state. Opening or refreshing the table draws the rows already held before syncRanking is
 * called, so something shows without waiting for the exchange.
 */
#include "ranking/ranking.h"

#include <string>
#include <vector>

#include "base/host.h"
#include "base/numeric.h"
#include "frontend/commander_gate.h"
#include "game/game.h"
#include "ranking/rank_net.h"
#include "ranking/records.h"

namespace game {

namespace {
constexpr int TABLE_COLUMNS = 7;
constexpr char VERIFIED_MARK[] = " ✓";  // after the score the server replayed
// A cell that starts with this is a button (the host gives it the body's id
// and the row's place, "scoreRows-3").
constexpr char BUTTON_CELL[] = "\x01";

// A run flown online still counts as local when the browser is offline or the state is one of the
// two offline ones. Unknown with a connected browser does not count as local.
bool countsAsLocal(const Game& g, RankState v) {
  return !g.run.runOnline || !host::browserOnline() || v == RankState::LocalOffline ||
         v == RankState::Offline;
}

// Takes its own copy, so sorting and cutting leave the caller's list alone. Two rows give 14
// cells, with positions 1 and 2; an empty list gives a single message cell.
std::vector<std::string> tableCells(std::vector<ScoreRow> rows) {
  orderTable(rows);
  if (rows.empty()) return {"No saved scores"};
  std::vector<std::string> cells;
  cells.reserve(rows.size() * TABLE_COLUMNS);
  int position = 0;
  for (const ScoreRow& r : rows) {
    cells.push_back(std::to_string(++position));
    cells.push_back(r.name);
    cells.push_back(rankFlag(r.country));
    cells.push_back(numberText(r.score) + (r.verified ? VERIFIED_MARK : ""));
    cells.push_back(numberText(r.start));
    cells.push_back(numberText(r.level));
    // A row without a run still gets its seventh cell, or the rows after it would shift by one
    // column.
    cells.push_back(r.run.empty() ? "" : std::string(BUTTON_CELL) + "▶");
  }
  return cells;
}
}  // namespace

const char* rankStateText(RankState s) {
  switch (s) {
    case RankState::Unknown:
      return "UNKNOWN";
    case RankState::GlobalOnline:
      return "GLOBAL / ONLINE";
    case RankState::Offline:
      return "OFFLINE";
    case RankState::LocalOffline:
      break;
  }
  return "LOCAL / OFFLINE";
}

void loadRanking(Game& g) {
  Ranking& r = g.page.ranking;
  r.scores = rowsLocal(SCORE_KEY);
  r.pending = rowsLocal(QUEUE_KEY);
  // Storage is written only when tidyQueue changed something. New ids must be stored, or the same
  // row would get a different id at the next load.
  if (tidyQueue(r.pending) && !storeLocal(QUEUE_KEY, rowsJson(r.pending))) r.storageRefused = true;
  r.globalScores = rowsLocal(REMOTE_KEY);
  orderTable(r.globalScores);
  loadRankEndpoint(g);
  const nlohmann::json commander = loadLocal(CALL_KEY, nlohmann::json::object());
  const auto name = commander.find("name");  // end() for anything but an object
  r.callsign.clear();
  if (name != commander.end() && name->is_string() && validCall(name->get<std::string>()))
    r.callsign = name->get<std::string>();
  if (!r.callsign.empty()) setText(g.page.dom, "commanderBadge", "CALLSIGN: " + r.callsign);
}

void rankStatus(Game& g, RankState v) {
  Ranking& r = g.page.ranking;
  r.rankState = v;
  DomMirror& dom = g.page.dom;
  const bool local = countsAsLocal(g, v);
  setText(dom, "entryRankStatus", local ? "only local ranking" : "");
  setHidden(dom, "entryRankStatus", !g.page.scoreDialogOpen || !local);
  // The table's own line names the state, and a refused write besides.
  std::string line = rankStateText(v);
  if (r.storageRefused) line += " • persistent storage unavailable";
  if (!r.notice.empty()) line += " • " + r.notice;
  setText(dom, "rankStatus", line);
  setHidden(dom, "rankStatus", false);
}

void renderRanking(Game& g) {
  const Ranking& r = g.page.ranking;
  // The state may date from an earlier exchange, so the browser is asked as well; a lost
  // connection then brings up the local rows.
  const bool online = r.rankState == RankState::GlobalOnline && host::browserOnline();
  setText(g.page.dom, "rankingTitle",
          std::string(online ? "GLOBAL" : "LOCAL") + " HIGH SCORES / TOP 100");
  setRows(g.page.dom, "scoreRows", TABLE_COLUMNS, tableCells(online ? r.globalScores : r.scores));
  // Passing the current state back changes nothing in it but rewrites the status lines with the
  // latest notice and storage flag.
  rankStatus(g, r.rankState);
}

void showScores(Game& g) {
  setHidden(g.page.dom, "results", false);
  renderRanking(g);
  syncRanking(g);
}

void closeScores(Game& g) {
  setHidden(g.page.dom, "results", true);
  g.page.ranking.notice.clear();  // a word on a row's run is for while the table shows
}

void refreshScores(Game& g) {
  renderRanking(g);
  syncRanking(g);
}

}  // namespace game
