// The keyboard: held drive and fire keys, one-shot commands, and the keys of
// the quit dialog while it is open.
#pragma once

#include <optional>
#include <string_view>

#include "frontend/controls.h"
#include "game/page_event.h"

namespace game {

// The held key for a key name (the browser's key value in lower case, " " for
// the space bar); none for keys the game does not hold.
std::optional<HeldKey> heldKeyFor(std::string_view key);

// A keydown anywhere in the page.
Response keyDown(Game& g, const PageEvent& e);
// A keyup anywhere in the page: the key is no longer held, in every mode.
void keyUp(Game& g, const PageEvent& e);

}  // namespace game
