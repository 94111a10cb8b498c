#include "combat/collision.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/math.h"
#include "base/numeric.h"
#include "combat/turret_model.h"
#include "combat/vehicle_classes.h"
#include "combat/vehicle_models.h"
#include "game/game.h"
#include "game/props.h"
#include "world/cover.h"
#include "world/models.h"
#include "world/terrain.h"

namespace game {

std::optional<Cylinder> featureShapeSpec(const Feature& f) {
  // Radius and height of each kind at size 1, in FeatureKind order.
  static constexpr Cylinder table[] = {
      {2.4, 5.0},   // slab
      {2.3, 7.3},   // spire
      {1.8, 4.8},   // spireLow
      {4.6, 3.8},   // mesa
      {4.8, 1.4},   // platform
      {1.45, 6.8},  // ringspire
      {1.45, 6.8},  // crystal
      {2.4, 5.2},   // fin
      {2.0, 4.2},   // pod
      {3.7, 4.4},   // arch
      {2.5, 8.7},   // stoneTree
  };
  const auto i = static_cast<std::size_t>(f.type);
  if (i >= std::size(table)) return std::nullopt;
  return Cylinder{table[i].r * f.sz, table[i].h * f.sz};
}

double featureObstacleHit(const Feature& f, double ax, double ay, double az, double bx, double by,
                          double bz) {
  const std::optional<Cylinder> shape = featureShapeSpec(f);
  if (!shape) return NO_HIT;
  const double r = shape->r, h = shape->h;
  if (segFartherThan(f.x, f.z, ax, az, bx, bz, r + 1.2)) return NO_HIT;
  const auto inside = [&](double t) {
    const double x = ax + (bx - ax) * t, y = ay + (by - ay) * t, z = az + (bz - az) * t;
    return y >= 0 && y <= h && math::hypot(x - f.x, z - f.z) <= r;
  };
  if (inside(0)) return 0;
  const double length =
      std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay) + (bz - az) * (bz - az));
  const int steps = std::max(6, static_cast<int>(std::ceil(length / std::max(.45, .22 * r))));
  for (int i = 1; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    if (!inside(t)) continue;
    double lo = static_cast<double>(i - 1) / steps, hi = t;
    for (int k = 0; k < 8; ++k) {
      const double mid = (lo + hi) / 2;
      if (inside(mid))
        hi = mid;
      else
        lo = mid;
    }
    return hi;
  }
  return NO_HIT;
}

namespace {

constexpr double PLANE_SKIP = 1e-7;    // normals shorter than this come from collinear vertices
constexpr double SIDE_SKIN = 1e-5;     // vertices this close to a plane lie on it
constexpr double SAME_PLANE = 1e-5;    // planes this close are one face
constexpr double PARALLEL = 1e-9;      // a segment this close to parallel never crosses the plane
constexpr double OUTSIDE_SKIN = 1e-6;  // a parallel segment this far out misses
constexpr double SIGHT_HEIGHT = 1.6;

double dot(const Plane& n, double x, double y, double z) {
  return n.nx * x + n.ny * y + n.nz * z;
}

bool samePlane(const Plane& p, const Plane& q) {
  return std::fabs(p.d - q.d) <= SAME_PLANE && std::fabs(p.nx - q.nx) <= SAME_PLANE &&
         std::fabs(p.ny - q.ny) <= SAME_PLANE && std::fabs(p.nz - q.nz) <= SAME_PLANE;
}

// Every plane through three vertices with all vertices on one side, facing out.
HullPlanes buildHull(const std::vector<Vec3>& v) {
  HullPlanes hull;
  const std::size_t n = v.size();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      for (std::size_t k = j + 1; k < n; ++k) {
        const Vec3 &a = v[i], &b = v[j], &c = v[k];
        const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const double wx = c.x - a.x, wy = c.y - a.y, wz = c.z - a.z;
        Plane p{uy * wz - uz * wy, uz * wx - ux * wz, ux * wy - uy * wx, 0};
        const double length = std::sqrt(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz);
        if (length < PLANE_SKIP) continue;
        p.nx /= length;
        p.ny /= length;
        p.nz /= length;
        p.d = dot(p, a.x, a.y, a.z);
        bool positive = false, negative = false;
        for (const Vec3& q : v) {
          const double t = dot(p, q.x, q.y, q.z) - p.d;
          if (t > SIDE_SKIN) positive = true;
          if (t < -SIDE_SKIN) negative = true;
          if (positive && negative) break;
        }
        if (positive == negative) continue;  // vertices on both sides, or all on the plane
        if (positive) p = {-p.nx, -p.ny, -p.nz, -p.d};
        if (std::none_of(hull.planes.begin(), hull.planes.end(),
                         [&](const Plane& q) { return samePlane(p, q); }))
          hull.planes.push_back(p);
      }
  for (const Vec3& q : v) hull.r = std::max(hull.r, math::hypot(q.x, q.z));
  return hull;
}

// The block mesh and scale a figure collides as; no mesh for a figure without one.
struct Shape {
  const Mesh* mesh;
  double scale;
};

constexpr double FIGURE_REACH = 2.9;  // m per unit of scale a figure may reach from its centre
constexpr double LINE_SKIN = 1e-6;    // m: far above the rounding of a distance to a line

Shape figureShape(const Prop& o) {
  const Mesh* mesh = o.type == PropType::Cube ? groundMeshes().cube.get() : o.model.get();
  return {mesh, o.type == PropType::Cover ? 1 : o.sz};
}

double shapeHit(const Shape& shape, double x, double z, double r, double angle, const Seg& s) {
  if (!shape.mesh) return NO_HIT;
  if (segFartherThan(x, z, s.ax, s.az, s.bx, s.bz, std::max(r, shape.scale * FIGURE_REACH) + .1))
    return NO_HIT;
  return meshHit(*shape.mesh, Pose{x, z, angle, 0, shape.scale}, s);
}

// Keeps the nearest hit; a later one must be strictly nearer to replace it.
void keepNearest(Blocking& best, Blocker kind, std::size_t index, double t) {
  // Props arrive in order of x: of two equal hits the one earlier in its list
  // wins, as a scan in list order would have it.
  const bool earlierTwin = t == best.t && t < NO_HIT && kind == best.kind && index < best.index;
  if (t < best.t || earlierTwin) best = {kind, index, t};
}

double partsHit(double x, double z, double r, const std::vector<TargetPart>& parts, const Seg& s) {
  if (segFartherThan(x, z, s.ax, s.az, s.bx, s.bz, groundReach(r))) return NO_HIT;
  double best = NO_HIT;
  for (const TargetPart& part : parts)
    if (part.mesh) best = std::min(best, meshHit(*part.mesh, part.at, s));
  return best;
}

}  // namespace

const HullPlanes& meshPlanes(const Mesh& m) {
  if (!m.hull) m.hull = std::make_shared<const HullPlanes>(buildHull(m.v));
  return *m.hull;
}

double meshHit(const Mesh& m, const Pose& at, const Seg& s) {
  const HullPlanes& hull = meshPlanes(m);
  if (hull.planes.empty()) return NO_HIT;
  if (segFartherThan(at.x, at.z, s.ax, s.az, s.bx, s.bz, hull.r * at.scale + .01)) return NO_HIT;
  // Both end points in the mesh's own frame.
  const double c = math::cos(at.angle), sn = math::sin(at.angle);
  const auto local = [&](double x, double y, double z) {
    const double dx = x - at.x, dz = z - at.z;
    return Vec3{(dx * c - dz * sn) / at.scale, (y - at.lift) / at.scale,
                (dx * sn + dz * c) / at.scale};
  };
  const Vec3 a = local(s.ax, s.ay, s.az), b = local(s.bx, s.by, s.bz);
  double lo = 0, hi = 1;
  for (const Plane& p : hull.planes) {
    const double f = dot(p, a.x, a.y, a.z) - p.d;
    const double along = dot(p, b.x - a.x, b.y - a.y, b.z - a.z);
    if (std::fabs(along) < PARALLEL) {
      if (f > OUTSIDE_SKIN) return NO_HIT;
      continue;
    }
    const double t = -f / along;
    if (along > 0)
      hi = std::min(hi, t);
    else
      lo = std::max(lo, t);
    if (lo > hi) return NO_HIT;
  }
  return lo;
}

bool isFigure(const Prop& o) {
  switch (o.type) {
    case PropType::Cover:
    case PropType::Cube:
    case PropType::Rock:
    case PropType::ImpactRim:
      return true;
    case PropType::Turret:
    case PropType::Target:
      return false;
  }
  return false;
}

double obstacleHit(const Game& g, const Prop& o, const Seg& s) {
  if (!protects(g, o)) return NO_HIT;
  return shapeHit(figureShape(o), o.x, o.z, o.r, o.a, s);
}

double obstacleHit(const RidgeRock& o, const Seg& s) {
  return shapeHit({o.model.get(), o.sz}, o.x, o.z, 0, o.a, s);
}

namespace {

// Visits the obstacles segment s may meet, each with the fraction where it meets
// them (NO_HIT for a miss): the figures among the props near it, then the ridge
// rocks, then the solid features. visit(kind, index, t) returns true to stop.
template <class Visit>
void forObstacleHits(const Game& g, const Seg& s, Visit visit) {
  const std::vector<Prop>& props = g.sector.props;
  // A long sector gathers many crater rims: only props in the segment's x range,
  // widened by the largest reach, are visited, and of those the ones whose own
  // reach misses the segment's bounding box are passed over on their compact
  // bounds, before the prop itself is read or any distance is taken.
  const PropIndex& index = propIndex(g.sector);
  const double widest = std::max(index.maxR, FIGURE_REACH * index.maxSz) + .1;
  const double loX = std::min(s.ax, s.bx), hiX = std::max(s.ax, s.bx);
  const double loZ = std::min(s.az, s.bz), hiZ = std::max(s.az, s.bz);
  // A sight line across a crater field runs diagonally through its box, and most
  // props in the box lie well to one side of it: a prop farther from the whole
  // line than its reach cannot meet the segment either.
  const double dx = s.bx - s.ax, dz = s.bz - s.az, length = std::sqrt(dx * dx + dz * dz);
  const double nx = length > 0 ? -dz / length : 0, nz = length > 0 ? dx / length : 0;
  bool stopped = false;
  forPropsInX(index, loX - widest, hiX + widest, [&](uint32_t i, const PropBound& b) {
    if (stopped) return;
    const double reach = std::max(b.r, FIGURE_REACH * std::max(1.0, b.sz)) + .1;
    if (b.x + reach < loX || b.x - reach > hiX || b.z + reach < loZ || b.z - reach > hiZ) return;
    if (std::fabs((b.x - s.ax) * nx + (b.z - s.az) * nz) > reach + LINE_SKIN) return;
    const Prop& o = props[i];
    if (isFigure(o)) stopped = visit(Blocker::Prop, i, obstacleHit(g, o, s));
  });
  const std::vector<RidgeRock>& ridges = g.sector.terrain.ridges;
  for (std::size_t i = 0; i < ridges.size() && !stopped; ++i)
    stopped = visit(Blocker::Ridge, i, obstacleHit(ridges[i], s));
  const std::vector<Feature>& features = g.sector.terrain.features;
  for (std::size_t i = 0; i < features.size() && !stopped; ++i)
    if (solidFeature(features[i]))
      stopped = visit(Blocker::Feature, i,
                      featureObstacleHit(features[i], s.ax, s.ay, s.az, s.bx, s.by, s.bz));
}

}  // namespace

Blocking firstObstacle(const Game& g, const Seg& s) {
  Blocking best;
  forObstacleHits(g, s, [&](Blocker kind, std::size_t i, double t) {
    keepNearest(best, kind, i, t);
    return false;
  });
  return best;
}

Blocking firstFigure(const Game& g, const Seg& s) {
  const Blocking obstacle = firstObstacle(g, s);
  const double ground = surfaceRayHit(g, s.ax, s.ay, s.az, s.bx, s.by, s.bz);
  if (std::isfinite(ground) && ground < obstacle.t) return {Blocker::Terrain, 0, ground};
  return obstacle;
}

double groundReach(double r) {
  return std::max(GROUND_REACH_MIN, (r > 0 ? r : 2) * 2.5);
}

Vec3 sightPoint(const Player& p) {
  return {p.x, p.lift + SIGHT_HEIGHT, p.z};
}

Vec3 sightPoint(const Game& g, double x, double z) {
  return {x, groundHeight(g, x, z) + SIGHT_HEIGHT, z};
}

Vec3 sightPoint(const Game& g, const Foe& f) {
  return sightPoint(g, f.x, f.z);
}

Vec3 sightPoint(const Game& g, const Prop& o) {
  // A turret looks out from its head.
  if (o.type == PropType::Turret) return {o.x, o.y, o.z};
  return sightPoint(g, o.x, o.z);
}

bool clearSight(const Game& g, const Vec3& a, const Vec3& b) {
  // Every turret and vehicle asks this each step, and only whether anything is in
  // the way matters, not what comes first: the hills, then the first obstacle met.
  const Seg s{a.x, a.y, a.z, b.x, b.y, b.z};
  if (std::isfinite(surfaceRayHit(g, s.ax, s.ay, s.az, s.bx, s.by, s.bz))) return false;
  bool blocked = false;
  forObstacleHits(g, s, [&](Blocker, std::size_t, double t) { return blocked = t < NO_HIT; });
  return !blocked;
}

std::vector<TargetPart> targetParts(const Prop& o) {
  switch (o.type) {
    case PropType::Target:
      return {{groundMeshes().beacon, Pose{o.x, o.z, o.a, 0, 1}}};
    case PropType::Turret: {
      const TurretParts& t = turretParts();
      return {{t.base, Pose{o.x, o.z, o.a, 0, 1}},
              {t.head, Pose{o.x, o.z, o.ta, 0, 1}},
              {t.barrel, Pose{o.x, o.z, o.ta, 0, 1}}};
    }
    case PropType::Rock:
    case PropType::Cube:
    case PropType::Cover:
    case PropType::ImpactRim:
      return {};
  }
  return {};
}

std::vector<TargetPart> targetParts(const Game& g, const Foe& f) {
  const Pose at{f.x, f.z, f.a, groundHeight(g, f.x, f.z), classFor(f.cls).scale};
  std::vector<TargetPart> parts;
  parts.reserve(f.parts.size());
  for (const MeshPtr& m : f.parts) parts.push_back({m, at});
  return parts;
}

std::vector<TargetPart> targetParts(const Player& p) {
  const Pose at{p.x, p.z, p.a, p.lift, 1};
  std::vector<TargetPart> parts;
  for (const MeshPtr& m : playerParts(p.laserReady)) parts.push_back({m, at});
  return parts;
}

std::vector<TargetPart> targetParts(const Ghost& d) {
  const Pose at{d.x, d.z, d.a, d.lift, 1};
  std::vector<TargetPart> parts;
  for (const MeshPtr& m : playerParts(d.laserReady)) parts.push_back({m, at});
  return parts;
}

double groundHit(const Prop& o, const Seg& s) {
  return partsHit(o.x, o.z, o.r, targetParts(o), s);
}

double groundHit(const Game& g, const Foe& f, const Seg& s) {
  return partsHit(f.x, f.z, f.r, targetParts(g, f), s);
}

double groundHit(const Player& p, const Seg& s) {
  return partsHit(p.x, p.z, 0, targetParts(p), s);
}

double groundHit(const Ghost& d, const Seg& s) {
  return partsHit(d.x, d.z, 0, targetParts(d), s);
}

bool hitAir(const Sphere& o, const Seg& s) {
  const double dx = s.bx - s.ax, dy = s.by - s.ay, dz = s.bz - s.az;
  const double lengthSq = dx * dx + dy * dy + dz * dz;
  double t = 0;
  if (lengthSq > 0)
    t = clamp(((o.x - s.ax) * dx + (o.y - s.ay) * dy + (o.z - s.az) * dz) / lengthSq, 0, 1);
  const double ex = s.ax + dx * t - o.x, ey = s.ay + dy * t - o.y, ez = s.az + dz * t - o.z;
  return ex * ex + ey * ey + ez * ez < o.r * o.r;
}

}  // namespace game
