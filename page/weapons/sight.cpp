/*
 * Pointer moves set a goal (mouseX, mouseY) in band units from -1 to 1, and updateSight lets the
 * sight (aimX, aimY) glide after it. The band functions turn those units into pixels for the
 * selected weapon, and sightPosition picks between a tracked flying target, the hand and the
 * automatic sight. aimYaw and aimPitch turn the hand-steered sight into shell angles. The two
 * sensitivity functions share one scan over the aim candidates and differ only in their falloff
 * curve.
 */
#include "weapons/sight.h"

#include <algorithm>
#include <cmath>

#include "base/math.h"
#include "base/numeric.h"
#include "combat/shells.h"
#include "game/game.h"
#include "weapons/aim_candidates.h"
#include "weapons/cannon.h"
#include "weapons/lock.h"
#include "world/view.h"
#include "world/worlds.h"

namespace game {

namespace {
constexpr double BAND_EDGE = 30;         // px the band's centre keeps from the top and bottom
constexpr double SETTLED_ZOOM = .002;    // the zoom snaps to its target this close
constexpr double MARKER_TAU = .16;       // s: the lock marker's smoothing
constexpr double MARKER_STEP_CAP = .05;  // s: a long gap moves the marker no faster
// Aim assist: how wide a target's pull is, and how hard.
constexpr double TRACK_ZONE_SCALE = 1.85, TRACK_ZONE_MIN = .115, TRACK_ZONE_MAX = .22;
constexpr double TRACK_SLOWDOWN = .38;
constexpr double ARROW_INNER_SCALE = 1.15, ARROW_INNER_MIN = .048, ARROW_INNER_MAX = .16;
constexpr double ARROW_OUTER_GAP = .075, ARROW_OUTER_MIN = .25;
constexpr double ARROW_FLOOR = .30;

// Expects t from 0 to 1 and maps 0, .5 and 1 to themselves; the slope is zero at both ends, so the
// assist fades in and out without a kink.
double smoothstep(double t) {
  return t * t * (3 - 2 * t);
}

// The row where an unaimed shell passes at the zeroing range.
double zeroedRow(const Game& g) {
  const Vec3 at = viewOf(g)(cannonPathPoint(g, ZERO_RANGE, false));
  // A point behind the camera has no usable row; NAN sends it to the horizon row, as does a
  // projection that is not finite.
  const double row = at.z > 0 ? project(g, at).y : NAN;
  return std::isfinite(row) ? row : g.page.H * HORIZON_ROW;
}

// The turn factors of every aimable, visible target within reach, by the
// error of the hull's heading toward it; the smallest wins.
template <class Factor>
double assist(Game& g, Factor factor) {
  if (g.page.mode != Mode::Play) return 1;
  const Player& p = g.sector.p;
  const double zoom = opticalZoom(g);
  double least = 1;
  for (const AimCandidate& o : aimCandidates(g)) {
    const double d = math::hypot(o.x - p.x, o.z - p.z);
    // A target at zero distance has no bearing, and the negated test skips NaN distances as well.
    if (!(d > 0 && d < aimRange(g, o))) continue;
    const double err = std::fabs(wrap(math::atan2(o.x - p.x, o.z - p.z) - p.a));
    const double f = factor(aimAngle(g, o, d), err, zoom);
    // Visibility is asked only for a target that would lower the result, so the rest cost no test.
    if (f < least && aimVisible(g, o)) least = f;
  }
  return least;
}
// The row the rocket's automatic sight glides to: its lock's track point,
// else the default sight's row, as for every other weapon.
double autoSightRow(Game& g) {
  if (g.sector.weapon == Weapon::Rocket && !manualAimOn(g))
    if (const auto o = findCandidate(g, g.sector.lock.target))
      if (const auto track = trackPoint(g, *o)) return track->screen.y;
  return defaultSight(g).y;
}
}  // namespace

double aimHalf(const Game& g) {
  // The rocket may aim across the whole canvas. The floor of 1 pixel keeps the divisions in
  // aimPointer away from zero on a canvas without size.
  if (g.sector.weapon == Weapon::Rocket) return std::max(1.0, g.page.W / 2);
  return std::min(g.page.W, g.page.H) * AIM_ZONE / 2;
}

double aimHalfY(const Game& g) {
  if (g.sector.weapon == Weapon::Rocket) return std::max(1.0, g.page.H / 2);
  return std::min(g.page.W, g.page.H) * AIM_VERTICAL / 2;
}

double aimCenterY(const Game& g) {
  if (g.sector.weapon == Weapon::Rocket) return g.page.H / 2;
  // Keeps only the centre off the edges; the band around it may still reach past them.
  return clamp(zeroedRow(g), BAND_EDGE, g.page.H - BAND_EDGE);
}

ScreenPoint clampSight(const Game& g, double x, double y) {
  const double half = aimHalf(g), halfY = aimHalfY(g), centre = aimCenterY(g);
  return {clamp(x, g.page.W / 2 - half, g.page.W / 2 + half),
          clamp(y, centre - halfY, centre + halfY)};
}

ScreenPoint defaultSight(const Game& g) {
  return clampSight(g, g.page.W / 2, zeroedRow(g));
}

bool manualAimOn(const Game& g) {
  return g.sector.sight.mouseAim && g.page.mode == Mode::Play;
}

ScreenPoint manualSightPosition(const Game& g) {
  if (!manualAimOn(g)) return defaultSight(g);
  const Sight& s = g.sector.sight;
  // aimX and aimY are fractions of the half band, so a resized canvas moves the sight in
  // proportion.
  return clampSight(g, g.page.W / 2 + s.aimX * aimHalf(g), aimCenterY(g) + s.aimY * aimHalfY(g));
}

ScreenPoint sightPosition(const Game& g) {
  // A rocket locked on a flying object follows it, whoever steers the sight.
  if (g.sector.weapon == Weapon::Rocket)
    if (const auto o = findCandidate(g, g.sector.lock.target); o && o->air)
      if (const auto track = airRocketTrackPoint(g, *o)) return track->screen;
  if (manualAimOn(g)) return manualSightPosition(g);
  const Sight& s = g.sector.sight;
  if (g.sector.weapon == Weapon::Rocket && s.autoSightY)
    return {g.page.W / 2, clamp(*s.autoSightY, 0, g.page.H)};
  return defaultSight(g);
}

double aimYaw(const Game& g) {
  const Player& p = g.sector.p;
  if (!manualAimOn(g)) return p.a;
  // The pixel offset from the middle over the focal length is the tangent of the angle: an offset
  // as large as the focal length turns the aim 45 degrees off the hull.
  return p.a + math::atan2(g.sector.sight.aimX * aimHalf(g), focal(g));
}

double aimPitch(const Game& g) {
  if (!manualAimOn(g)) return 0;
  const Player& p = g.sector.p;
  const double yaw = aimYaw(g);
  const double row = sightPosition(g).y;
  // Height of the sighted ray at ZERO_RANGE. Rows above the horizon scale with depth over focal
  // length, and the cosine turns the range along the aim into depth along the hull. Straight
  // ahead, a row a tenth of the focal length above the horizon lies 4.5 m above the eye.
  const double targetY =
      EYE_HEIGHT + p.lift +
      (g.page.H * HORIZON_ROW - row) * ZERO_RANGE * math::cos(yaw - p.a) / focal(g);
  // The shell starts at the muzzle, so its way is shorter than ZERO_RANGE by MUZZLE_AHEAD. Its
  // fall over the flight time d / v is added to the height aimed at, which makes it come down onto
  // the sighted point.
  const double d = ZERO_RANGE - MUZZLE_AHEAD;
  const double v = PLAYER_SPEED * phys(g).projectile;
  const double drop = SHELL_GRAVITY / 2 * phys(g).gravity * (d / v) * (d / v);
  return math::atan2(targetY - (MUZZLE_HEIGHT + p.lift) + drop, d);
}

void updateSight(Game& g, double dt) {
  Sight& s = g.sector.sight;
  // Only the goal is zeroed, so the sight glides home through the smoothing below. The rocket's
  // sight stays where the hand left it.
  if (g.sector.weapon != Weapon::Rocket && manualAimOn(g) &&
      g.page.last - s.lastAimMove >= AIM_IDLE_MS) {
    s.mouseX = 0;
    s.mouseY = 0;
  }
  // The share of the remaining gap closed in this step. The exponential makes the result
  // independent of how time is cut into steps: after .115 s about 63 percent of the gap is gone.
  const double e = 1 - math::exp(-dt / AIM_TAU);
  s.aimX += (s.mouseX - s.aimX) * e;
  s.aimY += (s.mouseY - s.aimY) * e;
  Sector& sec = g.sector;
  sec.zoomValue += (sec.zoomTarget - sec.zoomValue) * (1 - math::exp(-dt / ZOOM_TAU));
  // Smoothing alone only approaches the target; the snap lets the zoom arrive exactly.
  if (std::fabs(sec.zoomTarget - sec.zoomValue) < SETTLED_ZOOM) sec.zoomValue = sec.zoomTarget;
  const double wanted = autoSightRow(g);
  // With no earlier row, as after a weapon change, the wanted row is taken at once instead of
  // gliding from a stale place.
  s.autoSightY = s.autoSightY ? *s.autoSightY + (wanted - *s.autoSightY) * e : wanted;
}

void aimPointer(Game& g, double x, double y, double nowMs, bool snap) {
  Sight& s = g.sector.sight;
  // A repeated event at the same spot must not restart the idle time. It still counts when the
  // hand has not taken over yet.
  if (s.mouseAim && s.lastPointer && s.lastPointer->x == x && s.lastPointer->y == y) return;
  s.lastPointer = PointerSpot{x, y};
  s.lastAimMove = nowMs;
  const double half = aimHalf(g), halfY = aimHalfY(g), centre = aimCenterY(g);
  if (!s.mouseAim) {
    // Take over where the sight stands, so the first move makes no jump.
    const ScreenPoint at = sightPosition(g);
    // The sight's position has to be read before mouseAim is set, because sightPosition answers
    // differently afterwards. The clamp covers a sight that stood outside the band.
    s.aimX = clamp((at.x - g.page.W / 2) / half, -1, 1);
    s.aimY = clamp((at.y - centre) / halfY, -1, 1);
    s.mouseAim = true;
  }
  s.mouseX = clamp((x - g.page.W / 2) / half, -1, 1);
  s.mouseY = clamp((y - centre) / halfY, -1, 1);
  if (snap) {
    s.aimX = s.mouseX;
    s.aimY = s.mouseY;
  }
}

LockMarker smoothMarker(Game& g, TargetRef o, double x, double y, double r, double nowMs) {
  Sight& s = g.sector.sight;
  // A clock that runs backwards gives a step of zero, and a long pause counts as .05 s at most.
  const double dt = std::min(MARKER_STEP_CAP, std::max(0.0, (nowMs - s.lastMarkerTime) / 1000));
  s.lastMarkerTime = nowMs;
  if (!s.lockMarker || !(s.lockMarker->o == o)) {
    s.lockMarker = LockMarker{o, x, y, r};
  } else {
    const double e = 1 - math::exp(-dt / MARKER_TAU);
    LockMarker& m = *s.lockMarker;
    m.x += (x - m.x) * e;
    m.y += (y - m.y) * e;
    m.r += (r - m.r) * e;
  }
  return *s.lockMarker;
}

// Call it after the new weapon is set, since aimPointer measures the band of the selected weapon.
// The pointer is replayed with snap, so the sight stands under the hand at once; without a hand on
// it, the sight returns to the middle of the band.
void sightWeaponChanged(Game& g, double nowMs) {
  Sight& s = g.sector.sight;
  s.autoSightY.reset();
  s.lockMarker.reset();
  s.cannonMissSince.reset();
  if (s.mouseAim && s.lastPointer) {
    const PointerSpot at = *s.lastPointer;
    s.lastPointer.reset();  // taken again even where it stands
    aimPointer(g, at.x, at.y, nowMs, true);
    return;
  }
  s.mouseX = s.mouseY = s.aimX = s.aimY = 0;
}

double aimSensitivity(Game& g) {
  return assist(g, [](double angle, double err, double zoom) {
    const double root = std::sqrt(zoom);
    // At zoom 1 a target .1 rad wide by aimAngle gets a zone of .185 rad. Dead on it the factor is
    // .62, halfway out it is .81, and from the edge on it is 1. At zoom 4 both limits are halved,
    // as the same angle covers more of the screen.
    const double zone =
        clamp(angle * TRACK_ZONE_SCALE, TRACK_ZONE_MIN / root, TRACK_ZONE_MAX / root);
    if (err >= zone) return 1.0;
    return 1 - TRACK_SLOWDOWN * smoothstep(1 - err / zone);
  });
}

double arrowAimSensitivity(Game& g) {
  return assist(g, [](double angle, double err, double zoom) {
    const double root = std::sqrt(zoom);
    // Inside the inner angle the factor stays at its floor of .30, then rises to 1 at the outer
    // one. At zoom 1 an aim angle of .1 gives .115 and .25, so an error of .1825, midway between
    // them, yields .65.
    const double inner =
        clamp(angle * ARROW_INNER_SCALE, ARROW_INNER_MIN / root, ARROW_INNER_MAX / root);
    // The added gap keeps outer above inner, so the division below never meets zero.
    const double outer = std::max(inner + ARROW_OUTER_GAP / zoom, ARROW_OUTER_MIN / root);
    if (err >= outer) return 1.0;
    const double t = clamp((err - inner) / (outer - inner), 0, 1);
    return ARROW_FLOOR + (1 - ARROW_FLOOR) * smoothstep(t);
  });
}

}  // namespace game
