/*
 * Turns whatever is destroyed into short-lived Effect entries in g.sector.fx and flies those
 * entries until they expire. The boom overloads describe a victim as a Wreck, which explode breaks
 * into one debris piece per mesh plus loose chunks and sparks; the missile, shell and figure
 * functions append their own pieces. An Effect without a model is a spark, which neither tumbles
 * nor bounces. Random values are drawn one statement at a time, because C++ leaves the evaluation
 * order of function arguments open and the draw order decides the outcome.
 */
#include "combat/explosions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/math.h"
#include "base/numeric.h"
#include "base/shapes.h"
#include "combat/collision.h"
#include "combat/messages.h"
#include "combat/turret_model.h"
#include "combat/vehicle_classes.h"
#include "combat/vehicle_models.h"
#include "game/game.h"
#include "game/props.h"
#include "game/random.h"
#include "world/models.h"
#include "world/placement.h"
#include "world/worlds.h"

namespace game {

namespace {

constexpr double EFFECT_GRAVITY = 12;  // m/s² on Earth; debris falls faster than shells
constexpr double BOUNCE_BELOW = .8;    // m/s: slower landings come to rest
// Share of the falling speed returned as a rebound: a landing at 5 m/s leaves at 1.6, the next at
// about .5, and the one after that is below BOUNCE_BELOW and stops.
constexpr double BOUNCE_KEEP = .32;
constexpr double GROUND_DRAG = .12;  // share of horizontal speed kept per second on the ground
constexpr double SPIN_DRAG = .035;   // share of spin kept per second on the ground

constexpr int BOOM_SPARKS = 12;
constexpr int BURST_PIECES = 12, BURST_PYRAMIDS = 5;
constexpr int SHELL_SHARDS = 24;
// Upper limit on the edges of a figure that become flying pieces.
constexpr std::size_t FIGURE_PIECES = 14;

// One part of something that explodes, turned the way it stood.
struct Piece {
  // May be null; explode skips such a part.
  MeshPtr mesh;
  // Kept per piece, since a turret's head and base can face different ways.
  double angle;
};
struct Wreck {
  double x, z;
  double scale;
  std::vector<Piece> pieces;
};

// The plain average of the vertices, in the mesh's own coordinates.
Vec3 centroid(const Mesh& m) {
  Vec3 c;
  for (const Vec3& v : m.v) {
    c.x += v.x;
    c.y += v.y;
    c.z += v.z;
  }
  // At least 1, so a mesh without vertices gives the origin instead of dividing by zero.
  const double n = std::max<std::size_t>(1, m.v.size());
  return {c.x / n, c.y / n, c.z / n};
}

// Sends a piece flying: sideways within ±spread, upward between upMin and
// upMax (m/s), spinning within ±spin rad/s on each axis.
void throwPiece(Game& g, Effect& q, double spread, double upMin, double upMax, double spin) {
  q.vx = rand(g, -spread, spread);
  q.vy = rand(g, upMin, upMax);
  q.vz = rand(g, -spread, spread);
  q.wx = rand(g, -spin, spin);
  q.wy = rand(g, -spin, spin);
  q.wz = rand(g, -spin, spin);
}

// The part as debris: its vertices around its own centroid, scaled.
Effect partDebris(Game& g, const Wreck& w, const Piece& piece) {
  const Mesh& m = *piece.mesh;
  const Vec3 c = centroid(m);
  const double s = w.scale;
  // Works on a copy of the vertices because the source mesh is const. The edges are vertex
  // indices, so they still fit after the vertices move.
  Mesh moved{m.v, m.e, nullptr};
  double reach = 0;
  for (Vec3& v : moved.v) {
    v = {(v.x - c.x) * s, (v.y - c.y) * s, (v.z - c.z) * s};
    // Ends up as the distance from the centroid to the farthest scaled vertex.
    reach = std::max(reach, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
  }
  const double sn = math::sin(piece.angle), cs = math::cos(piece.angle);
  Effect q;
  q.model = std::make_shared<const Mesh>(std::move(moved));
  // Turns the centroid by the part's heading so the debris starts where the part stood. With an
  // angle of a quarter turn, a centroid 1 m ahead on z lands 1 m along x.
  q.x = w.x + (c.x * cs + c.z * sn) * s;
  q.z = w.z + (-c.x * sn + c.z * cs) * s;
  q.y = c.y * s;
  q.ry = piece.angle;
  throwPiece(g, q, 10, 4, 11, 6);
  q.ttl = rand(g, 4, 8);
  // The height at which moveEffect lets the piece land. A reach of 2 gives 1.1; the floor of .25
  // keeps tiny parts at about .14 instead of sinking to zero.
  q.radius = .55 * std::max(.25, reach);
  return q;
}

// Horizontal velocity on a random bearing; the two components draw their
// speeds separately, so chunks scatter unevenly.
void scatter(Game& g, Effect& q, double lo, double hi) {
  const double a = rand(g, 0, TAU);
  const double sx = rand(g, lo, hi);
  q.vx = math::sin(a) * sx;
  const double sz = rand(g, lo, hi);
  q.vz = math::cos(a) * sz;
}

// A rock or a pyramid with equal chance, started within 1 m of the wreck's centre on each axis.
Effect chunk(Game& g, const Wreck& w) {
  Effect q;
  if (random(g) < .5) {
    q.model = rockMesh(g);
  } else {
    const double base = rand(g, .45, 1.4);
    const double height = rand(g, .5, 1.6);
    q.model = pyramid(base, height);
  }
  q.x = w.x + rand(g, -1, 1);
  q.y = rand(g, .6, 2.7);
  q.z = w.z + rand(g, -1, 1);
  scatter(g, q, 3, 16);
  q.vy = rand(g, 3, 10);
  q.rx = rand(g, 0, TAU);
  q.ry = rand(g, 0, TAU);
  q.wx = rand(g, -8, 8);
  q.wy = rand(g, -8, 8);
  q.wz = rand(g, -8, 8);
  q.radius = .45;
  q.ttl = rand(g, 3, 6);
  return q;
}

// Leaves the model unset, which is what makes moveEffect and spent treat it as a spark.
Effect boomSpark(Game& g, const Wreck& w) {
  Effect q;
  q.x = w.x;
  q.y = rand(g, .4, 2.8);
  q.z = w.z;
  scatter(g, q, 3, 14);
  q.vy = rand(g, 2, 8);
  q.ttl = rand(g, .3, .85);
  return q;
}

// Only appends to the effect list; taking the victim off the field is not done here.
void explode(Game& g, const Wreck& w) {
  std::vector<Effect>& fx = g.sector.fx;
  for (const Piece& piece : w.pieces)
    if (piece.mesh) fx.push_back(partDebris(g, w, piece));
  // Each test draws its own bound, so the count comes out 5 to 10.
  for (int n = 0; n < std::floor(rand(g, 5, 11)); ++n) fx.push_back(chunk(g, w));
  for (int i = 0; i < BOOM_SPARKS; ++i) fx.push_back(boomSpark(g, w));
}

// One speed serves both axes, so unlike scatter the horizontal speed really is 2 to 7 m/s in each
// direction. Without pyramidPiece the model stays unset and the result is a spark.
Effect burstPiece(Game& g, const Vec3& at, bool pyramidPiece) {
  Effect q;
  if (pyramidPiece) {
    const double base = rand(g, .3, .7);
    const double height = rand(g, .4, .9);
    q.model = pyramid(base, height);
  }
  q.x = at.x;
  q.y = at.y;
  q.z = at.z;
  const double a = rand(g, 0, TAU);
  const double speed = rand(g, 2, 7);
  q.vx = math::sin(a) * speed;
  q.vz = math::cos(a) * speed;
  q.vy = rand(g, 1, 5);
  q.ry = a;
  q.wx = rand(g, -6, 6);
  q.wy = rand(g, -6, 6);
  q.wz = rand(g, -6, 6);
  q.radius = .25;
  q.ttl = rand(g, .45, 1.8);
  return q;
}

// Every third index gives a rectangle twice as wide as high, the rest triangles, so 24 shards come
// out as 8 rectangles and 16 triangles.
MeshPtr shardMesh(int index, double size) {
  if (index % 3 == 0)
    return makeMesh({{-size, 0, 0}, {size, 0, 0}, {size, size, 0}, {-size, size, 0}},
                    {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
  return makeMesh({{-size, 0, 0}, {size, 0, 0}, {0, size, 0}}, {{0, 1}, {1, 2}, {2, 0}});
}

// Expects (nx, nz) to be a horizontal unit vector pointing out of the obstacle; it sets both the
// starting offset and the main direction of flight.
Effect shellShard(Game& g, int index, const Vec3& at, double nx, double nz) {
  const double size = rand(g, .065, .19);
  Effect q;
  q.model = shardMesh(index, size);
  q.kind = EffectKind::ShellShard;
  q.x = at.x + nx * .08;
  // Started above the shard's landing height of .07, so a strike at ground level is not taken for
  // a landing, which would turn the upward throw downward.
  q.y = std::max(.15, at.y);
  q.z = at.z + nz * .08;
  const double out = rand(g, 2, 7);
  const double sideX = rand(g, -3, 3);
  const double sideZ = rand(g, -3, 3);
  q.vx = nx * out + sideX;
  q.vz = nz * out + sideZ;
  q.vy = rand(g, 1, 5);
  q.rx = rand(g, 0, TAU);
  q.ry = rand(g, 0, TAU);
  q.wx = rand(g, -15, 15);
  q.wy = rand(g, -15, 15);
  q.wz = rand(g, -15, 15);
  q.radius = .07;
  q.ttl = rand(g, .35, .85);
  return q;
}

// The ground position of whatever stopped a segment.
GroundPoint obstacleCentre(const Game& g, const Blocking& b) {
  // The index counts within the list that the kind selects, so the two must be read together.
  switch (b.kind) {
    case Blocker::Prop:
      return {g.sector.props[b.index].x, g.sector.props[b.index].z};
    case Blocker::Ridge:
      return {g.sector.terrain.ridges[b.index].x, g.sector.terrain.ridges[b.index].z};
    case Blocker::Feature:
      return {g.sector.terrain.features[b.index].x, g.sector.terrain.features[b.index].z};
    case Blocker::None:
    case Blocker::Terrain:
      break;
  }
  return {0, 0};
}

// One flying triangle per edge, spanned from the edge to a point above its middle.
Effect figurePiece(Game& g, const Prop& o, const Vec3& e, const Vec3& f, double scale) {
  // The edge's midpoint becomes the piece's own origin, so the triangle tumbles about it.
  const Vec3 c{(e.x + f.x) / 2, (e.y + f.y) / 2, (e.z + f.z) / 2};
  const double rise = rand(g, .3, 1);
  Effect q;
  q.model = makeMesh({{(e.x - c.x) * scale, (e.y - c.y) * scale, (e.z - c.z) * scale},
                      {(f.x - c.x) * scale, (f.y - c.y) * scale, (f.z - c.z) * scale},
                      {0, rise * scale, 0}},
                     {{0, 1}, {1, 2}, {2, 0}});
  const double sn = math::sin(o.a), cs = math::cos(o.a);
  // The same heading rotation as in partDebris, applied to the midpoint.
  q.x = o.x + (c.x * cs + c.z * sn) * scale;
  q.z = o.z + (-c.x * sn + c.z * cs) * scale;
  // Kept above the landing radius of .3, so pieces from edges on the ground fly up first instead
  // of bouncing at once.
  q.y = std::max(.4, c.y * scale);
  q.ry = o.a;
  throwPiece(g, q, 8, 2, 7, 5);
  q.radius = .3;
  q.ttl = rand(g, 3, 6);
  return q;
}

// Position advances with the velocity from before this step's gravity, and the lifetime runs down
// for sparks and solid pieces alike.
void moveEffect(Effect& q, double fall, double dt) {
  q.x += q.vx * dt;
  q.y += q.vy * dt;
  q.z += q.vz * dt;
  q.vy -= fall * dt;
  q.ttl -= dt;
  // Sparks stop here and may pass through the ground, where spent picks them up.
  if (!q.model) return;
  q.rx += q.wx * dt;
  q.ry += q.wy * dt;
  q.rz += q.wz * dt;
  if (q.y >= q.radius) return;
  // Put back on the surface before the bounce, so a piece cannot sink further with each step.
  q.y = q.radius;
  q.vy = std::fabs(q.vy) > BOUNCE_BELOW ? -q.vy * BOUNCE_KEEP : 0;
  // Raising the per-second share to the power dt makes the slowdown independent of step length:
  // sixty steps of 1/60 s on the ground still leave 12% of the speed.
  const double drag = math::pow(GROUND_DRAG, dt), spinDrag = math::pow(SPIN_DRAG, dt);
  q.vx *= drag;
  q.vz *= drag;
  q.wx *= spinDrag;
  q.wy *= spinDrag;
  q.wz *= spinDrag;
}

// Solid pieces stay until their time runs out; a spark also ends as soon as it drops below the
// ground.
bool spent(const Effect& q) {
  return q.ttl <= 0 || (!q.model && q.y < 0);
}

}  // namespace

// All parts take the hull's heading, and the class scale sizes both the debris and its offsets
// from the centre.
void boom(Game& g, const Foe& o) {
  Wreck w{o.x, o.z, classFor(o.cls).scale, {}};
  for (const MeshPtr& m : o.parts) w.pieces.push_back({m, o.a});
  explode(g, w);
  soundEffect(g, SoundKind::Boom, o.x, o.z);
}

// The parts depend on laserReady, so the wreck is built from the meshes for that state.
void boom(Game& g, const Player& p) {
  Wreck w{p.x, p.z, 1, {}};
  for (const MeshPtr& m : playerParts(p.laserReady)) w.pieces.push_back({m, p.a});
  explode(g, w);
  soundEffect(g, SoundKind::Boom);
}

// A turret's head and barrel fly off along their own angle ta while the base keeps a. Any other
// prop type bursts as a beacon.
void boom(Game& g, const Prop& o) {
  Wreck w{o.x, o.z, 1, {}};
  if (o.type == PropType::Turret) {
    const TurretParts& t = turretParts();
    w.pieces = {{t.base, o.a}, {t.head, o.ta}, {t.barrel, o.ta}};
  } else {
    w.pieces = {{groundMeshes().beacon, o.a}};
  }
  explode(g, w);
  soundEffect(g, SoundKind::Boom, o.x, o.z);
}

// The first 5 of the 12 pieces are pyramids, the remaining 7 sparks.
void missileBurst(Game& g, const Vec3& at) {
  for (int i = 0; i < BURST_PIECES; ++i)
    g.sector.fx.push_back(burstPiece(g, at, i < BURST_PYRAMIDS));
  soundEffect(g, SoundKind::Boom, at.x, at.z);
}

void shatterShell(Game& g, const Seg& flight, const Blocking& obstacle) {
  // The fraction of the flight at which it was stopped; without a finite one the segment's end is
  // used. A flight from x = 10 to 14 with t = .25 breaks at 11.
  const double t = std::isfinite(obstacle.t) ? obstacle.t : 1;
  const Vec3 at{flight.ax + (flight.bx - flight.ax) * t, flight.ay + (flight.by - flight.ay) * t,
                flight.az + (flight.bz - flight.az) * t};
  const GroundPoint c = obstacleCentre(g, obstacle);
  // Going through the angle reduces the offset from the centre to unit length: a strike 3 m along
  // x and 4 m along z from it gives (.6, .8).
  const double out = math::atan2(at.x - c.x, at.z - c.z);
  const double nx = math::sin(out), nz = math::cos(out);
  for (int i = 0; i < SHELL_SHARDS; ++i) g.sector.fx.push_back(shellShard(g, i, at, nx, nz));
  Effect spark;
  spark.kind = EffectKind::ShieldSpark;
  spark.x = at.x;
  spark.y = at.y;
  spark.z = at.z;
  spark.ttl = SHIELD_SPARK_LIFE;
  g.sector.fx.push_back(spark);
  soundEffect(g, SoundKind::Impact, at.x, at.z);
}

void destroyFigure(Game& g, uint32_t propId) {
  std::vector<Prop>& props = g.sector.props;
  const auto it =
      std::find_if(props.begin(), props.end(), [propId](const Prop& q) { return q.id == propId; });
  if (it == props.end() || it->type == PropType::ImpactRim) return;
  // A copy, because removeProp takes the element behind the iterator out of the list and the
  // pieces still need its data.
  const Prop o = *it;
  removeProp(g.sector, propId);
  // Cubes share one mesh, while other figures carry their own. If there is none, no pieces fly but
  // the sound and the message still come.
  const MeshPtr mesh = o.type == PropType::Cube ? groundMeshes().cube : o.model;
  const double scale = o.type == PropType::Cover ? 1 : o.sz;
  if (mesh) {
    const EdgeList& edges = *mesh->e;
    // Takes the first edges in list order: a mesh with 12 edges yields 12 pieces, one with 30
    // yields 14.
    const std::size_t n = std::min(FIGURE_PIECES, edges.size());
    for (std::size_t i = 0; i < n; ++i)
      g.sector.fx.push_back(figurePiece(g, o, mesh->v[edges[i][0]], mesh->v[edges[i][1]], scale));
  }
  soundEffect(g, SoundKind::Boom, o.x, o.z);
  notifyDefense(g, "COVER DESTROYED BY ROCKET");
}

void updateEffects(Game& g, double dt) {
  // Scaled by the world's gravity factor, so a factor of .5 gives 6 m/s².
  const double fall = EFFECT_GRAVITY * phys(g).gravity;
  std::vector<Effect>& fx = g.sector.fx;
  for (Effect& q : fx) moveEffect(q, fall, dt);
  fx.erase(std::remove_if(fx.begin(), fx.end(), spent), fx.end());
}

}  // namespace game
