// A page played through the core's entry points as the browser plays it, on
// the fake host: frames with the page clock following them, events, and a
// pilot that presses and releases keys as a player would. Run records made
// this way replay natively like the page's own (tests, corecli record).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/game.h"

namespace game {

struct ScriptedPage {
  std::unique_ptr<Game> g = std::make_unique<Game>();
  double t = 0;        // the last frame's time stamp, ms
  uint64_t count = 0;  // frames given

  // A fresh page at start-up with this callsign set.
  void open(uint64_t playSeed, const std::string& callsign);
  // n frames, at whole thousandths of a millisecond as the page's clock
  // mostly gives them, or (jitter) off that grid.
  void frames(int n, bool jitter = false);
  void event(const char* type, const char* target, const char* key, double x = 0, double y = 0,
             int flags = 0);
  // n frames in which the attract mode's pilot decides which keys to hold,
  // and keydown and keyup events say so: nothing reaches the game but events.
  void pilotFrames(int n);
};

// A whole mission from this sector (0-based): the landing, `seconds` of the
// pilot's play, then quit, unless the tank is lost first. The finished run's
// record is g->page.tape.last.
void flyScriptedMission(ScriptedPage& page, int start, double seconds);

// A forged record of two missions: one flown from `start` and quit after
// `seconds` of play, then a second launched in the same page, spliced into
// one record under the first one's header (the first's calls without their
// end, then the second's, and both read streams), as if one launch had flown
// both. Empty when either mission did not start. A replay must refuse it.
Bytes twoMissionRecord(ScriptedPage& page, int start, double seconds);

// A record crafted never to end, from a real record's header: more frames
// than three hours hold, each with the gamepad read it expects, the tank's
// armour mended by probe calls between them. Only a replay's limits stop it.
Bytes endlessRecord(RunHeader header);

}  // namespace game
