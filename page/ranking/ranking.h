// The ranking as the player sees it: the state and the status lines, the
// ranking table, its synchronisation and what is loaded at start-up.
#pragma once

#include "game/ranking_types.h"

namespace game {

struct Game;

const char* rankStateText(RankState s);  // "LOCAL / OFFLINE", "UNKNOWN", ...

// Loads the stored lists and the commander record; with a valid stored
// callsign the menu's callsign button names it. Once, at start-up.
void loadRanking(Game& g);

// Sets the ranking state and refreshes the status lines: the score dialog's
// reads "only local ranking" while the finished mission counts as local.
void rankStatus(Game& g, RankState v);
// Rebuilds the ranking table from the global rows (while online) or the local
// ones, best 100 first, every cell as text.
void renderRanking(Game& g);
// HIGH SCORES: the table shown, rendered and synchronised.
void showScores(Game& g);
void closeScores(Game& g);
// REFRESH: the table rendered again and synchronised.
void refreshScores(Game& g);
// Exchanges queued rows and the leaderboard with the ranking service: one at a
// time (a call while one runs does nothing), the queue oldest first while
// global play is chosen, then the leaderboard; a failure ends it "OFFLINE".
void syncRanking(Game& g);

}  // namespace game
