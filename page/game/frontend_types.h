// The console's own state besides the held controls (the quit dialog, the
// fullscreen notice, the last gamepad reading), the callsign gate's and the
// landing and warp sequences'. Lives as long as the page.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/input_types.h"
#include "game/world_types.h"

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

// The landing sequence that opens every sector of a mission, timed on the
// page clock so it runs while the simulation stands still.
struct Landing {
  double start = 0;     // page time (ms) it began; a quit dialog held open pushes it later
  int spoken = -1;      // the last countdown phase whose voice has played
  int soundStage = -1;  // the last landing sound stage played
};

// A flight through the warp tunnel to the sector a portal leads to; what the
// tank carries goes along.
struct WarpFlight {
  double start = 0;  // page time (ms); a quit dialog held open pushes it later
  WorldId dest = WorldId::Earth;
  bool rare = false;  // to the Centauri sector, keeping the level number
  int next = 0;       // 0-based level of the destination
  double hp = 100, points = 0;
  int ammo = 0;
  bool arrived = false;  // the destination has been built
};

}  // namespace game
