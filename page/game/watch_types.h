// A run being watched in the page: the replay (its own game) and the controls.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "base/byte_codec.h"
#include "game/replay_types.h"

namespace game {

inline constexpr int WATCH_SPEEDS[] = {1, 4, 16};

struct Watch {
  std::shared_ptr<ReplayStepper> replay;  // set while a run is watched
  bool paused = false;
  int speed = 1;               // one of WATCH_SPEEDS
  double credit = 0;           // recorded time (ms) due to be replayed
  double last = std::nan("");  // the page's time stamp of the last watched frame
  std::string who;             // the callsign whose run it is
  bool menuShown = false;      // the menu showed when the watch began
  std::string fetchingRun;     // a ranking row's run asked for and not yet answered
  Bytes arrived;               // that run's record, come and not yet shown
};

}  // namespace game
