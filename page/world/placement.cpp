/*
 * Finds a place for a new object by drawing points around the player until one is clear of the
 * player, the props and the foes in the sector. An object must be added to the sector before the
 * next call, or that call cannot avoid it. Each try uses two random draws, so a crowded field
 * shifts everything drawn later.
 */
#include "world/placement.h"

#include <cmath>

#include "base/math.h"
#include "base/numeric.h"
#include "game/game.h"
#include "game/random.h"

namespace game {

namespace {

constexpr int SPOT_ATTEMPTS = 100;
constexpr double SPOT_FALLBACK = 180;
constexpr double SPOT_PROP_GAP = 5, SPOT_FOE_GAP = 7;

bool spotIsFree(const Game& g, double x, double z, double min) {
  // The clamp to the field can pull a point towards the player, so a little less than min is
  // accepted: with min 50, a distance of 41 passes and 40 fails.
  if (math::hypot(x - g.sector.p.x, z - g.sector.p.z) <= .8 * min) return false;
  for (const Prop& q : g.sector.props)
    if (math::hypot(x - q.x, z - q.z) < q.r + SPOT_PROP_GAP) return false;
  for (const Foe& f : g.sector.foes)
    if (math::hypot(x - f.x, z - f.z) < SPOT_FOE_GAP) return false;
  return true;
}

}  // namespace

GroundPoint spot(Game& g, double min, double max) {
  for (int attempt = 0; attempt < SPOT_ATTEMPTS; ++attempt) {
    const double angle = rand(g, 0, TAU);
    const double distance = rand(g, min, max);
    const double x =
        clamp(g.sector.p.x + math::sin(angle) * distance, -FIELD_PLACEMENT, FIELD_PLACEMENT);
    const double z =
        clamp(g.sector.p.z + math::cos(angle) * distance, -FIELD_PLACEMENT, FIELD_PLACEMENT);
    if (spotIsFree(g, x, z, min)) return {x, z};
  }
  // A crowded field still gets its object, even if it overlaps another.
  const double x = rand(g, -SPOT_FALLBACK, SPOT_FALLBACK);
  // The last resort is centred on the field, not on the player, and takes no account of min or
  // max.
  const double z = rand(g, -SPOT_FALLBACK, SPOT_FALLBACK);
  return {x, z};
}

}  // namespace game
