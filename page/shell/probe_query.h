// The probe's one entry point: a query by name with its arguments as a JSON
// array, answered with JSON text. Tests and tools reach every read-only view
// (and the campaign-seed setter) through it, so the page exports one function.
#pragma once

#include <string>

namespace game {

struct Game;

// Queries and their arguments:
//   state                          the running game (probeState)
//   setSeed      [seed]            sets the campaign seed as NEW SYSTEM would and
//                                  refreshes the menu line; answers the seed set
//   layoutDigest [seed, level, centauri]   digest of a scratch sector, as a string
//   levelWorld   [seed, index]     the world of sector index (worldJson)
//   benchSector  [seed, level, iterations] timings of a scratch sector (benchSector)
//   heaviestSectors [seed, count]  the sectors with the most draw commands (1..20)
//   strikeMeteors [count]          meteors strike around the tank (1..100), in play
//   mathTable    [all?]            the math fingerprint (mathTable)
//   memory                         the core's linear memory and allocated bytes
//   openPortal   [rare, distance]  a portal that far ahead of the tank, in play
//   passSequences                  a warp and the landing after it end at once
//   fastForward  [seconds]         the mission plays on that long (1..60) at
//                                  fixed steps within the call, in play
//   lastRun                        the last finished run record (base64) and its digest
// A seed is any finite number: truncated toward zero, then taken modulo 2^32, so
// -1 is FFFFFFFF as the menu shows it. Levels and indices are whole numbers in
// 0..999 (TOTAL_LEVELS - 1), iterations 1..1000, centauri and all are booleans.
// Anything else (an unknown name, malformed JSON, missing, extra or refused
// arguments: strings, null, which is what JSON makes of NaN and Infinity)
// answers "null" and changes nothing.
std::string probeQuery(Game& g, const std::string& name, const std::string& argsJson);

}  // namespace game
