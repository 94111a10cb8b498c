/*
 * A cover's state is not stored but worked out from the run clock, its phase and its own
 * durations, so coverState can be asked at any moment and gives the same answer within a step.
 * addCovers draws those values once, and updateCoverSignals compares the current state with the
 * openNear flag from its previous call to find fresh openings.
 */
#include "world/cover.h"

#include <cmath>

#include "base/math.h"
#include "base/numeric.h"
#include "game/game.h"
#include "game/props.h"
#include "game/random.h"
#include "world/models.h"
#include "world/placement.h"

namespace game {

namespace {

constexpr double WARNING_TIME = 2;      // seconds of flashing before a shield drops
constexpr double SIGNAL_RANGE = 55;     // metres within which an opening cover is announced
constexpr double SIGNAL_SPACING = 1.4;  // seconds between two announcements
constexpr double COVER_MIN_DISTANCE = 15, COVER_MAX_DISTANCE = 170;
constexpr double COVER_PLAYER_GAP = 12;

// Blocks keep 1 m of free ground between their radius and that of a prop already placed, including
// earlier covers. The player's gap is measured to the centre, whatever the radius.
bool crowded(const Game& g, double x, double z, double r) {
  if (math::hypot(x - g.sector.p.x, z - g.sector.p.z) < COVER_PLAYER_GAP) return true;
  for (const Prop& q : g.sector.props)
    if (math::hypot(x - q.x, z - q.z) < q.r + r + 1) return true;
  return false;
}

bool openAndNear(const Game& g, const Prop& o) {
  return coverState(g, o) == CoverState::Open && dist(g.sector.p, o) <= SIGNAL_RANGE;
}

}  // namespace

CoverState coverState(const Game& g, const Prop& o) {
  if (o.type != PropType::Cover) return CoverState::Shielding;
  const double period = o.onTime + WARNING_TIME + o.offTime;
  if (!(period > 0)) return CoverState::Shielding;
  // The cycle runs shielding, warning, open. With onTime 12 and offTime 4 the period is 18; at
  // clock 8 and phase 5, t is 13, which falls in the warning from 12 to 14. fmod keeps the sign of
  // its input, hence the correction below.
  double t = std::fmod(g.run.clock + o.phase, period);
  if (t < 0) t += period;
  if (t < o.onTime) return CoverState::Shielding;
  if (t < o.onTime + WARNING_TIME) return CoverState::Warning;
  return CoverState::Open;
}

bool protects(const Game& g, const Prop& o) {
  // A flashing shield still protects until it has dropped.
  return coverState(g, o) != CoverState::Open;
}

void addCovers(Game& g) {
  const int count = g.sector.terrain.world.covers;
  for (int i = 0; i < count; ++i) {
    const double r = rand(g, 2.4, 4.0);
    const double h = rand(g, 3.0, 5.2);
    const GroundPoint at = spot(g, COVER_MIN_DISTANCE, COVER_MAX_DISTANCE);
    const int kind = static_cast<int>(std::floor(random(g) * 3));
    // There is no second try, so a sector can end up with fewer blocks than the world asks for.
    if (crowded(g, at.x, at.z, r)) continue;  // skipped blocks draw nothing more
    Prop c = newProp(g, PropType::Cover, at.x, at.z, r);
    c.h = h;
    c.sz = 1;
    c.coverKind = kind;
    c.model = coverMesh(kind, r, h);
    c.a = rand(g, 0, TAU);
    c.phase = rand(g, 0, 28);
    c.onTime = rand(g, 12, 21);
    c.offTime = rand(g, 4, 7);
    addProp(g.sector, std::move(c));
  }
}

std::optional<CoverSignal> updateCoverSignals(Game& g) {
  int nearest = -1;
  double nearestDistance = 0;
  for (std::size_t i = 0; i < g.sector.props.size(); ++i) {
    Prop& o = g.sector.props[i];
    if (o.type != PropType::Cover) continue;
    const bool now = openAndNear(g, o);
    const double d = dist(g.sector.p, o);
    // Driving into range of a cover that is already open counts as an opening too.
    if (now && !o.openNear && (nearest < 0 || d < nearestDistance)) {
      nearest = static_cast<int>(i);
      nearestDistance = d;
    }
    // Stored even when the alert is held back by the spacing or the mode, so a missed opening is
    // not announced late.
    o.openNear = now;
  }
  if (nearest < 0 || g.page.mode != Mode::Play || g.run.clock < g.sector.coverSignalAt)
    return std::nullopt;
  const Prop& o = g.sector.props[static_cast<std::size_t>(nearest)];
  const double bearing = math::atan2(o.x - g.sector.p.x, o.z - g.sector.p.z);
  // The two-note alert tone (340 Hz then 225 Hz) is played here, panned by `pan`.
  g.sector.coverSignalAt = g.run.clock + SIGNAL_SPACING;
  // The sine of the bearing relative to the hull: 0 straight ahead or behind, 1 or -1 square to
  // either side.
  return CoverSignal{o.id, math::sin(bearing - g.sector.p.a)};
}

}  // namespace game
