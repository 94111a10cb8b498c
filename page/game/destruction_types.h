// The tank's wear and end: the cracked-glass pattern of a run, the recording
// of the last seconds of the fight and the destruction sequence that replays it.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "game/combat_types.h"
#include "game/hazard_types.h"
#include "game/render_types.h"
#include "game/weapon_types.h"
#include "game/world_types.h"

namespace game {

// Points of the glass patterns are fractions of the view's width and height.
using GlassPoints = std::vector<ScreenPoint>;

// A side crack that shows once its ray has grown past point `at`.
struct GlassBranch {
  int at = 0;
  std::array<ScreenPoint, 3> pts{};
};

struct GlassRay {
  std::array<ScreenPoint, 5> pts{};  // the spot first
  std::vector<GlassBranch> branches;
};

// Cracks around one spot, growing once the armour lost passes the threshold.
struct GlassSpot {
  double threshold = 0;
  std::vector<GlassRay> rays;
};

// Made once per run: the cracks of the cockpit glass and the track that
// smokes first (0 left, 1 right).
struct DamageGlass {
  std::vector<GlassSpot> spots;
  int smokeSide = 0;
};

// An enemy vehicle as it stood; the part list is shared by every frame that
// shows the same vehicle, so a snapshot copies no meshes.
struct ReplayFoe {
  Foe foe;  // without its parts
  std::shared_ptr<const Model> parts;
};

// One snapshot of the battle. Units keep their ids, by which a unit is matched
// from one frame to the next.
struct ReplayFrame {
  double t = 0;  // the clock
  Player player;
  std::vector<ReplayFoe> foes;
  std::vector<Prop> turrets, beacons;
  std::vector<Shot> shots;
  std::vector<Missile> missiles;
  std::optional<Raider> raider;
  std::optional<Meteor> meteor;
  std::vector<Ship> ships;
  std::vector<TimedCharge> charges;
};

// The last seconds of the fight, twelve snapshots a second.
struct Recording {
  std::deque<ReplayFrame> frames;
  double next = 0;  // clock time of the next regular snapshot
};

struct GlassShard {
  double a = 0, r = 0, v = 0, rot = 0, size = 0;  // radii and sizes of min(W, H)
};

// The sequence that follows the tank's destruction in a mission.
struct Destruction {
  std::vector<ReplayFrame> frames;  // the recording as it stood at the moment of death
  Attacker source;                  // kind None: no known source
  HitCause cause = HitCause::HostileFire;
  double age = 0;  // seconds since death
  bool blasted = false, done = false;
  std::vector<GlassPoints> cracks;  // the breaking glass
  std::array<GlassShard, 42> shards{};
};

}  // namespace game
