// Recording a finished mission in the local table (and the submission queue
// for a mission flown globally), and the score dialog that follows.
#pragma once

namespace game {

struct Game;

// Records the current mission once: nothing outside play or when already
// recorded; under a valid callsign a score above 0 becomes a row. With the
// dialog, the score dialog opens (0 points included).
void saveScore(Game& g, bool showDialog = true);

// Hides the score dialog.
void closeScoreDialog(Game& g);

}  // namespace game
