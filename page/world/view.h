// The viewing model of the combat view: the eye, the projection and where
// models stand.
#pragma once

#include "base/mesh.h"
#include "game/render_types.h"

namespace game {

struct Game;

inline constexpr double EYE_HEIGHT = View::EYE_ABOVE_BASE;
inline constexpr double NEAR_PLANE = 0.65;
inline constexpr double HORIZON_ROW = 0.48;  // of the view's height

// Optical magnification: zoomValue in play, 1 elsewhere and under the replay camera.
double opticalZoom(const Game& g);
// Focal length in CSS pixels.
double focal(const Game& g);

// The eye of the current frame (the player's, or the replay camera while set).
View viewOf(const Game& g);
// The view of g's eye, taken again only when the eye has moved since the last
// call (drawing calls this for every segment).
const View& frameView(Game& g);

// World point to camera space: x right, y up, z depth (metres).
Vec3 camera(Game& g, double x, double y, double z);
inline Vec3 camera(Game& g, const Vec3& p) {
  return camera(g, p.x, p.y, p.z);
}

// Camera-space point (depth > 0, unchecked) to screen pixels.
ScreenPoint project(const Game& g, const Vec3& c);

// Where a model stands: position, heading and the height of its base.
struct Placement {
  double x = 0, z = 0, a = 0, base = 0;
};
// A placement that stands on the terrain (enemy vehicles, the ghost decoy).
Placement onGround(const Game& g, double x, double z, double a);
// A model point (x right, y up, z front) placed in the world at scale s.
inline Vec3 placePoint(const Placement& at, double s, double sinA, double cosA, const Vec3& v) {
  return {at.x + (v.x * cosA + v.z * sinA) * s, v.y * s + at.base,
          at.z + (-v.x * sinA + v.z * cosA) * s};
}

}  // namespace game
