// The guided rockets: launched from the two pods in turn on a complete lock,
// steered each step at the target's visible point, aborted the moment the lock
// or the selection fails.
#pragma once

#include <string>

namespace game {

struct Game;
struct Shot;

inline constexpr double ROCKET_SPEED = 46;    // m/s before the world's projectile factor
inline constexpr double ROCKET_RELOAD = 8;    // s
inline constexpr double ROCKET_NOTICE = 2.2;  // s a notice shows
inline constexpr double POD_OFFSET = 1.65;    // m either side of the hull's axis

// Shows the notice under the sight for ROCKET_NOTICE seconds of clock time.
void rocketMessage(Game& g, std::string text);
// Fires a rocket when loaded, armed and locked; else at most a notice.
bool launchRocket(Game& g);
// Before each move of a rocket: turns it at its target; false (and spent,
// with a burst) when it may no longer be guided.
bool guideRocket(Game& g, Shot& s, double dt);
// Each step: rockets leave while their key or button is held.
void rocketHeld(Game& g, double dt);

}  // namespace game
