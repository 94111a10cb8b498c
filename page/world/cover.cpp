#include "world/cover.h"

#include <cmath>

#include "base/numeric.h"
#include "game/game.h"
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

bool crowded(const Game& g, double x, double z, double r) {
  if (std::hypot(x - g.p.x, z - g.p.z) < COVER_PLAYER_GAP) return true;
  for (const Prop& q : g.props)
    if (std::hypot(x - q.x, z - q.z) < q.r + r + 1) return true;
  return false;
}

bool openAndNear(const Game& g, const Prop& o) {
  return coverState(g, o) == 2 && dist(g.p, o) <= SIGNAL_RANGE;
}

}  // namespace

int coverState(const Game& g, const Prop& o) {
  if (o.type != PropType::Cover) return 0;
  const double period = o.onTime + WARNING_TIME + o.offTime;
  if (!(period > 0)) return 0;
  double t = std::fmod(g.clock + o.phase, period);
  if (t < 0) t += period;
  if (t < o.onTime) return 0;
  if (t < o.onTime + WARNING_TIME) return 1;
  return 2;
}

bool protects(const Game& g, const Prop& o) {
  return coverState(g, o) != 2;
}

void addCovers(Game& g) {
  const int count = g.terrain.world.covers;
  for (int i = 0; i < count; ++i) {
    const double r = rand(g, 2.4, 4.0);
    const double h = rand(g, 3.0, 5.2);
    const GroundPoint at = spot(g, COVER_MIN_DISTANCE, COVER_MAX_DISTANCE);
    const int kind = static_cast<int>(std::floor(random(g) * 3));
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
    g.props.push_back(std::move(c));
  }
}

std::optional<CoverSignal> updateCoverSignals(Game& g) {
  int nearest = -1;
  double nearestDistance = 0;
  for (std::size_t i = 0; i < g.props.size(); ++i) {
    Prop& o = g.props[i];
    if (o.type != PropType::Cover) continue;
    const bool now = openAndNear(g, o);
    const double d = dist(g.p, o);
    if (now && !o.openNear && (nearest < 0 || d < nearestDistance)) {
      nearest = static_cast<int>(i);
      nearestDistance = d;
    }
    o.openNear = now;
  }
  if (nearest < 0 || g.mode != Mode::Play || g.clock < g.coverSignalAt) return std::nullopt;
  const Prop& o = g.props[static_cast<std::size_t>(nearest)];
  const double bearing = std::atan2(o.x - g.p.x, o.z - g.p.z);
  // The two-note alert tone (340 Hz then 225 Hz) is played here, panned by `pan`.
  g.coverSignalAt = g.clock + SIGNAL_SPACING;
  return CoverSignal{o.id, std::sin(bearing - g.p.a)};
}

}  // namespace game
