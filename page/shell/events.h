// Page events forwarded by the host, and the core's answer to each.
#pragma once

#include <string>

namespace game {

struct Game;

struct PageEvent {
  std::string type;    // the DOM event type
  std::string target;  // id of the nearest element with an id, "" for none
  std::string key;     // KeyboardEvent.key, lower-cased; "" for other events
  double x = 0, y = 0;
  int flags = 0;
};

inline constexpr int EVENT_REPEAT = 1;
inline constexpr int EVENT_SHIFT = 2;
inline constexpr int EVENT_CTRL = 4;
inline constexpr int EVENT_ALT = 8;
inline constexpr int EVENT_META = 16;
inline constexpr int EVENT_DOCUMENT_HIDDEN = 32;

// True when the event was handled and its default action should be prevented.
bool handleEvent(Game& g, const PageEvent& e);

}  // namespace game
