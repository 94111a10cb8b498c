#include "frontend/demo_pilot.h"

#include <cmath>
#include <optional>

#include "base/math.h"
#include "base/numeric.h"
#include "game/game.h"

namespace game {

namespace {
constexpr double TURN_DEADBAND = .07;  // rad of heading error left alone
constexpr double DRIVE_CONE = .55;     // rad within which it drives forward
constexpr double DRIVE_FROM = 25;      // m: closer than this it stops to shoot
constexpr double FIRE_CONE = .13;      // rad within which it fires
constexpr double BACK_OUT_PERIOD = 6;  // s: every third such period it may back out
constexpr double STANDING_SPEED = .5;  // m/s below which it counts as stuck
constexpr double ROCKET_EVERY = 11, ROCKET_WINDOW = .5;  // s

struct Candidate {
  double x = 0, z = 0, d = 0;
};

// The nearest vehicle, turret or target beacon; the first of equals wins, with
// vehicles before props.
std::optional<Candidate> nearestTarget(const Game& g) {
  const Player& p = g.sector.p;
  std::optional<Candidate> best;
  const auto consider = [&](double x, double z) {
    const double d = math::hypot(x - p.x, z - p.z);
    if (!best || d < best->d) best = Candidate{x, z, d};
  };
  for (const Foe& f : g.sector.foes) consider(f.x, f.z);
  for (const Ship& o : g.sector.ships) consider(o.x, o.z);
  for (const Prop& o : g.sector.props)
    if (o.type == PropType::Turret || o.type == PropType::Target) consider(o.x, o.z);
  return best;
}
}  // namespace

void demoAI(Game& g) {
  KeySet& keys = g.input.keys;
  keys.clear();
  const Player& p = g.sector.p;
  const std::optional<Candidate> c = nearestTarget(g);
  if (!c) {
    keys.press(HeldKey::ArrowRight);  // nothing left: turn on the spot
    return;
  }
  const double e = wrap(math::atan2(c->x - p.x, c->z - p.z) - p.a);
  if (std::fabs(e) > TURN_DEADBAND) keys.press(e > 0 ? HeldKey::ArrowRight : HeldKey::ArrowLeft);
  if (std::fabs(e) < DRIVE_CONE && c->d > DRIVE_FROM) keys.press(HeldKey::ArrowUp);
  if (std::fabs(e) < FIRE_CONE && c->d < PLAYER_RANGE) keys.press(HeldKey::Space);
  // The laser tracks flying targets by itself: it fires whenever it may.
  if (p.laserReady) keys.press(HeldKey::X);
  // Now and then a rocket: a complete lock, rockets left, and the first half
  // second of every 11 s.
  if (g.sector.lock.progress >= 1 && p.ammo > 0 &&
      std::fmod(g.run.clock, ROCKET_EVERY) < ROCKET_WINDOW)
    keys.press(HeldKey::M);
  const bool backOutTurn = static_cast<long>(std::floor(g.run.clock / BACK_OUT_PERIOD)) % 3 == 2;
  if (backOutTurn && std::fabs(p.speed) < STANDING_SPEED) keys.press(HeldKey::ArrowDown);
}

}  // namespace game
