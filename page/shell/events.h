// Page events forwarded by the host, and the core's answer to each.
#pragma once

#include "game/page_event.h"

namespace game {

struct Game;

// True when the event was handled and its default action should be prevented.
bool handleEvent(Game& g, const PageEvent& e);

}  // namespace game
