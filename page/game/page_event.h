// A page event as the host forwards it: plain data the front end reads.
#pragma once

#include <string>

namespace game {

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
inline constexpr int EVENT_EDITABLE_TARGET = 64;  // typed into a text field
// Pointer events carry more in the higher bits.
enum class PointerType { Mouse = 0, Pen = 1, Touch = 2 };
inline PointerType pointerType(int flags) {
  return static_cast<PointerType>((flags >> 7) & 3);
}
inline int pointerButton(int flags) {
  return ((flags >> 9) & 15) - 1;
}  // -1 for none
inline int pointerId(int flags) {
  return flags >> 13;
}

}  // namespace game
