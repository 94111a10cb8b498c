// The page players get and the ranking server's replayer link this in place
// of probe_steering.cpp: no probe call changes their game, and a run record
// that holds one is refused.
#include "shell/probe_calls.h"

namespace game {

std::span<const ProbeCall> steeringCalls() {
  return {};
}

}  // namespace game
