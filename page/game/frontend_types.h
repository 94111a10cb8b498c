// The console's own state besides the held controls (the quit dialog, the
// fullscreen notice, the last gamepad reading) and the callsign gate's. Lives
// as long as the page.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/input_types.h"

namespace game {

// Which of the quit dialog's two buttons holds the focus.
enum class QuitChoice : uint8_t { Stay, Leave };

struct QuitDialog {
  bool open = false;
  bool wasPaused = false;  // the pause state to return to when staying
  double openedAt = 0;     // page clock (ms) when it opened
  QuitChoice focus = QuitChoice::Stay;
};

struct Console {
  QuitDialog quit;
  bool noticeShown = false;
  double noticeUntil = 0;               // page clock (ms) at which the fullscreen notice hides
  bool resizePending = false;           // the layout changed: measure the canvas on the next frame
  std::array<double, 2> stickHeight{};  // CSS pixels, as last measured
  PadState pad;                         // the last gamepad reading, to see presses as edges
};

// The callsign gate: whether it shows and the field's text as last filtered.
struct CommanderGate {
  bool open = false;
  std::string field;
};

}  // namespace game
