// Page events forwarded by the host, and the core's answer to each.
#pragma once

#include <string>

namespace game {

struct Game;

struct PageEvent {
  std::string type;     // the DOM event type
  std::string target;   // id of the nearest element with an id, "" for none
  std::string key;      // KeyboardEvent.key, lower-cased; "" for other events
  double x = 0, y = 0;  // pointer position in the target; wheel: deltaY and deltaMode
  int flags = 0;
  // Input and change events: the target's value ("" when it has none). The {}
  // keeps events written as {type, target, key, x, y, flags} free of warnings.
  std::string value{};
};

inline constexpr int EVENT_REPEAT = 1;
inline constexpr int EVENT_SHIFT = 2;
inline constexpr int EVENT_CTRL = 4;
inline constexpr int EVENT_ALT = 8;
inline constexpr int EVENT_META = 16;
inline constexpr int EVENT_DOCUMENT_HIDDEN = 32;
// Pointer events carry more in the higher bits.
inline int pointerType(int flags) {
  return (flags >> 6) & 3;
}  // 0 mouse, 1 pen, 2 touch
inline int pointerButton(int flags) {
  return ((flags >> 8) & 15) - 1;
}  // -1 for none
inline int pointerId(int flags) {
  return flags >> 12;
}

// True when the event was handled and its default action should be prevented.
bool handleEvent(Game& g, const PageEvent& e);

}  // namespace game
