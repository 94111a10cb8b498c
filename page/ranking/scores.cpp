#include "ranking/scores.h"

#include <cmath>
#include <string>
#include <vector>

#include "base/host.h"
#include "base/numeric.h"
#include "frontend/commander_gate.h"
#include "frontend/controls.h"
#include "game/game.h"
#include "ranking/rank_net.h"
#include "ranking/ranking.h"
#include "ranking/records.h"

namespace game {

namespace {
enum class ListKind : uint8_t { Table, Queue };

// Adds a row to a stored list. Two open pages of the game share one storage
// and each holds its lists from load, so the list is read again first and
// merged row by row: neither page's write drops the other's new rows. A table
// is then ordered and cut to 100; a queue keeps its oldest-first order and its
// newest 100. A
// refused write leaves the page's own list correct.
void addRow(Game& g, const char* key, std::vector<ScoreRow>& list, const ScoreRow& row,
            ListKind kind) {
  list.push_back(row);
  list = mergeRows(rowsLocal(key), list);
  if (kind == ListKind::Table) {
    orderTable(list);
    if (!storeLocal(key, rowsJson(list))) g.page.ranking.storageRefused = true;
  } else {
    tidyQueue(list);
    storeQueue(g);
  }
}

void openScoreDialog(Game& g, double points, bool recorded) {
  DomMirror& dom = g.page.dom;
  g.page.scoreDialogOpen = true;
  setHidden(dom, "scoreEntry", false);
  // A run without points leaves no row behind, so the title claims none.
  setText(dom, "scoreEntryTitle", recorded ? "MISSION END • SCORE RECORDED" : "MISSION END");
  setText(dom, "finalCallsign", g.run.runCommander);
  setText(dom, "entryPoints",
          numberText(points) + " PTS • LEVEL " + std::to_string(g.run.level + 1));
  rankStatus(g, g.page.ranking.rankState);
  clearFireInput(g);
  focusElement(dom, "submitEntry");  // Enter chooses RANKING
}
}  // namespace

void saveScore(Game& g, bool showDialog) {
  if (g.run.scoreSaved || g.page.mode != Mode::Play) return;
  g.run.scoreSaved = true;  // at most once per mission, whatever follows
  // A replayed run's score is the replay's verdict, never a row of this page.
  if (g.page.offscreen) return;
  if (!validCall(g.run.runCommander)) return;
  const double points = std::floor(g.run.score);
  if (points > 0) {
    Ranking& r = g.page.ranking;
    ScoreRow row;
    row.id = rankId();
    row.name = g.run.runCommander;
    row.score = points;
    row.start = g.run.runStart + 1;
    row.level = g.run.level + 1;
    row.date = host::wallClockMs();
    row.country = r.rankCountry;
    addRow(g, SCORE_KEY, r.scores, row, ListKind::Table);
    if (g.run.runOnline) {
      // The mission's run record goes with its row, so the server can replay it.
      const RunTape& tape = g.page.tape;
      if (tape.ended && !tape.last.bytes.empty() && tape.last.bytes.size() <= MAX_RUN_BYTES)
        keepQueuedRun(g, row.id, base64Encode(tape.last.bytes));
      addRow(g, QUEUE_KEY, r.pending, row, ListKind::Queue);
      syncRanking(g);
    }
  }
  if (showDialog) openScoreDialog(g, points, points > 0);
}

void closeScoreDialog(Game& g) {
  g.page.scoreDialogOpen = false;
  setHidden(g.page.dom, "scoreEntry", true);
  setHidden(g.page.dom, "entryRankStatus", true);
}

}  // namespace game
