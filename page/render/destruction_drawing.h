// The pictures of the tank's end: the warning, countdown and blast over the
// world view, then the drone's replay of the last seconds of the fight.
#pragma once

#include "game/render_types.h"

namespace game {

struct Game;

// The drone orbiting the tank at (ax, az) and its killer at (bx, bz), `age`
// seconds into the replay: it looks at the point 1.6 m over their midpoint.
ReplayCam replayCameraAt(double ax, double az, double bx, double bz, double age);

// The warning, the countdown and the blast; nothing without a running sequence.
void drawDestruction(Game& g);
// The replay, drawn instead of the world view once the blast is over.
void drawDroneReplay(Game& g);

}  // namespace game
