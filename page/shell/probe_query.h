// The probe's one entry point: a query by name with its arguments as a JSON
// array, answered with JSON text. Tests and tools reach every view of the
// core through it, so the page exports one function.
#pragma once

#include <string>

namespace game {

struct Game;

// Queries every build answers, and their arguments:
//   state                          the running game (probeState)
//   steeringCalls                  the names of the calls that change play this
//                                  build has (shell/probe_steering.cpp; none in
//                                  the page players get)
//   simulate     [seed, playSeed, frames]  digest of a scratch attract-mode game
//   layoutDigest [seed, level, centauri]   digest of a scratch sector, as a string
//   levelWorld   [seed, index]     the world of sector index (worldJson)
//   benchSector  [seed, level, iterations] timings of a scratch sector (benchSector)
//   heaviestSectors [seed, count]  the sectors with the most draw commands (1..20)
//   mathTable    [all?]            the math fingerprint (mathTable)
//   detail, setDetail [setting]    the detail in force; the menu's detail setting
//   memory                         the core's linear memory and allocated bytes
//   lastRun                        the last finished run record (base64) and its digest
//   watch                          where a watched replay stands
// and in test builds the calls of steeringCalls (launch, setSeed, damage, ...).
// A seed is any finite number: truncated toward zero, then taken modulo 2^32, so
// -1 is FFFFFFFF as the menu shows it. Levels and indices are whole numbers in
// 0..999 (TOTAL_LEVELS - 1), iterations 1..1000, centauri and all are booleans.
// Anything else (an unknown name, malformed JSON, missing, extra or refused
// arguments: strings, null, which is what JSON makes of NaN and Infinity)
// answers "null" and changes nothing.
std::string probeQuery(Game& g, const std::string& name, const std::string& argsJson);

}  // namespace game
