// The end of the tank in a mission: the recording of the fight that the drone
// replays, and the destruction sequence's record and timeline (warning,
// countdown, blast, replay). The pictures are the render layer's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/combat_types.h"
#include "game/destruction_types.h"

namespace game {

struct Game;

inline constexpr double DESTRUCTION_LEAD = 5.2;  // s of warning before the countdown
inline constexpr int DESTRUCTION_COUNT = 5;      // s of countdown, and its first number
inline constexpr double DESTRUCTION_BLAST = 1.55;
inline constexpr double REPLAY_RATE = 12;     // snapshots per second of clock
inline constexpr int REPLAY_MAX_FRAMES = 90;  // and at most this many
inline constexpr double REPLAY_SPAN = 6;      // s the oldest snapshot may lie behind
inline constexpr double REPLAY_MIN_RUN = .1;  // s a replay lasts at least
inline constexpr double REPLAY_HOLD = 2.6;    // s the last frame stays after the replay
// Age at which the replay replaces the world view.
inline constexpr double REPLAY_START = DESTRUCTION_LEAD + DESTRUCTION_COUNT + DESTRUCTION_BLAST;

// A snapshot of the battle, in play only: at most REPLAY_RATE a second of
// clock unless forced. Old snapshots leave by count and by age.
void captureReplay(Game& g, bool force = false);

// The tank was just destroyed in a mission by `source`: the last snapshot,
// the sequence's record and its voice call.
void startDestruction(Game& g, const Attacker& source, HitCause cause);
// A frame of the running sequence: its age, the blast, its end.
void updateDestruction(Game& g, double dt);
// A sequence is under way and not yet over (the score waits for it).
bool destructionRunning(const Game& g);

// Seconds between the first and the last snapshot (0 without any).
double recordingSpan(const std::vector<ReplayFrame>& frames);
// The age at which a sequence over this recording is over.
double destructionLength(const std::vector<ReplayFrame>& frames);

// What the replay calls a killer: a vehicle by its class, the others by
// kind; "UNKNOWN SOURCE" without one.
std::string replayName(const Attacker& killer);
// What the replay calls a cause.
const char* hitCauseText(HitCause cause);

// The breaking glass of a sector (polylines in fractions of the view),
// the same for the same campaign and level.
std::vector<GlassPoints> makeCracks(uint32_t campaignSeed, int level);

}  // namespace game
