/*
 * Draws the landing sequence that leads into a mission: a container falls under a parachute, opens
 * around the tank, and the picture fades to the live view under a countdown. Everything follows
 * from the age in seconds, and no state is kept here between frames. frameShot turns the age into
 * a camera and a drop pose, and drawLanding then paints backdrop, external or onboard scene,
 * captions and countdown in that order, each over the last. Scene lines pass through Pen, which
 * projects them and cuts them at the near plane. The functions after the unnamed namespace answer
 * questions of timing, pose and wording from the same age, so pictures and labels stay in step.
 */
#include "render/landing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/math.h"
#include "base/numeric.h"
#include "combat/vehicle_models.h"
#include "game/game.h"
#include "render/hud.h"
#include "render/sky.h"
#include "render/text.h"
#include "render/weather_fx.h"
#include "world/models.h"
#include "world/weather.h"
#include "world/worlds.h"

namespace game {

namespace {
constexpr double NEAR = .4;           // m: the landing camera's near plane
constexpr double RELEASE_DONE = .98;  // the canopy and roof are gone past this opening
constexpr double WALL_HEIGHT = 3.55;  // m
constexpr double FADE_IN = 1.4;       // s the live view takes to fade in

// Input outside 0 .. 1 gives exactly 0 or 1, so callers can pass raw times. The curve starts and
// ends with no slope: .25 gives about .16 and .5 gives .5.
double smoothstep(double v) {
  v = clamp(v, 0, 1);
  return v * v * (3 - 2 * v);
}

Vec3 operator+(Vec3 a, Vec3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(Vec3 a, Vec3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(Vec3 a, double k) {
  return {a.x * k, a.y * k, a.z * k};
}
double dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector has no direction, so it yields +z instead of dividing by zero.
Vec3 unit(Vec3 a) {
  const double n = std::sqrt(dot(a, a));
  return n > 0 ? a * (1 / n) : Vec3{0, 0, 1};
}
// A point turned about the vertical axis by a, as models are placed.
Vec3 turned(Vec3 v, double a) {
  // A positive angle swings +z towards +x: at a = PI / 2 the point {0, 0, 1} lands on {1, 0, 0}.
  // Height is untouched.
  const double s = math::sin(a), c = math::cos(a);
  return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// The landing's own pinhole camera, apart from the combat view's.
struct Camera {
  // fwd, right and up must stay unit length and square to each other, as lookAt builds them, or
  // view() would distort. f is the focal length in pixels, and (cx, cy) is the pixel that fwd
  // points at.
  Vec3 eye, fwd, right, up;
  double f = 1, cx = 0, cy = 0;
  Vec3 view(Vec3 p) const {
    const Vec3 d = p - eye;
    return {dot(d, right), dot(d, up), dot(d, fwd)};
  }
  // Divides by depth, so v must already be cut at the near plane. Canvas rows grow downwards,
  // hence the minus: with f = 500, {1, 1, 10} lands 50 px right of and 50 px above the centre.
  ScreenPoint screen(Vec3 v) const { return {cx + f * v.x / v.z, cy - f * v.y / v.z}; }
};

// right is taken from the world's vertical, so the camera never rolls. up needs no normalising,
// being the product of two perpendicular unit vectors. The target sits at .47 of the height,
// slightly above the middle.
Camera lookAt(Vec3 eye, Vec3 target, double f, double W, double H) {
  Camera c;
  c.eye = eye;
  c.fwd = unit(target - eye);
  c.right = unit(cross({0, 1, 0}, c.fwd));
  c.up = cross(c.fwd, c.right);
  c.f = f;
  c.cx = .5 * W;
  c.cy = .47 * H;
  return c;
}

// World lines into the current path, cut at the near plane.
struct Pen {
  // Both are references, so the list and the camera must outlive the pen. Its methods add to the
  // current path and leave beginning, stroking and filling to the caller.
  DrawList& d;
  const Camera& cam;
  void line(Vec3 a, Vec3 b) const {
    Vec3 va = cam.view(a), vb = cam.view(b);
    if (va.z < NEAR && vb.z < NEAR) return;
    // Past the check above at most one end is behind the plane, so the divisor cannot be zero.
    // With depths -.6 and 1.4 the fraction is (.4 + .6) / 2 = .5, and the cut falls halfway.
    if (va.z < NEAR) va = va + (vb - va) * ((NEAR - va.z) / (vb.z - va.z));
    if (vb.z < NEAR) vb = vb + (va - vb) * ((NEAR - vb.z) / (va.z - vb.z));
    const ScreenPoint p = cam.screen(va), q = cam.screen(vb);
    d.moveTo(p.x, p.y);
    d.lineTo(q.x, q.y);
  }
  void loop(const std::vector<Vec3>& pts) const {
    for (std::size_t i = 0; i < pts.size(); ++i) line(pts[i], pts[(i + 1) % pts.size()]);
  }
  // A polygon cut at the near plane; false when less than a triangle is left.
  bool polygon(const std::vector<Vec3>& pts) const {
    // Clipping happens in camera space, before the division by depth. Each edge gives its start if
    // that is in front, plus the crossing point if its ends lie on different sides; a quad with
    // one corner behind thus becomes a pentagon.
    std::vector<Vec3> in, out;
    for (const Vec3& p : pts) in.push_back(cam.view(p));
    for (std::size_t i = 0; i < in.size(); ++i) {
      const Vec3 a = in[i], b = in[(i + 1) % in.size()];
      if (a.z >= NEAR) out.push_back(a);
      if ((a.z >= NEAR) != (b.z >= NEAR)) out.push_back(a + (b - a) * ((NEAR - a.z) / (b.z - a.z)));
    }
    // Nothing has been added to the path yet, so on false the caller must skip its fill.
    if (out.size() < 3) return false;
    for (std::size_t i = 0; i < out.size(); ++i) {
      const ScreenPoint s = cam.screen(out[i]);
      if (i == 0) {
        d.moveTo(s.x, s.y);
      } else {
        d.lineTo(s.x, s.y);
      }
    }
    d.closePath();
    return true;
  }
  // Vertices are scaled first, then turned, then moved to `at`, so s and a act about the model's
  // own origin.
  void mesh(const Mesh& m, Vec3 at, double a, double s) const {
    for (const Edge& e : *m.e) line(at + turned(m.v[e[0]] * s, a), at + turned(m.v[e[1]] * s, a));
  }
};

// Whatever draw() adds becomes one path with one colour and width. draw() must not begin a path
// itself, or the lines before it would be lost. The style stays set afterwards.
void stroked(DrawList& d, Color color, double width, auto&& draw) {
  d.strokeStyle(color);
  d.lineWidth(width);
  d.beginPath();
  draw();
  d.stroke();
}

// A box of size (w, h, l) standing on `base`, turned by a.
void box(const Pen& pen, Vec3 base, double w, double h, double l, double a) {
  std::array<Vec3, 8> c;
  for (int i = 0; i < 8; ++i)
    c[i] = base + turned({(i & 1 ? .5 : -.5) * w, i & 2 ? h : 0, (i & 4 ? .5 : -.5) * l}, a);
  // The bits of i pick the corner's side in x (1), y (2) and z (4). Joining each corner to those
  // with one more bit set draws each of the 12 edges once.
  for (int i = 0; i < 8; ++i)
    for (int bit : {1, 2, 4})
      if (!(i & bit)) pen.line(c[i], c[i | bit]);
}

// One frame's camera and the drop's pose.
struct Take {
  Camera cam;
  DropPose pose;
  bool external = false;
  double age = 0;
  Vec3 origin() const { return {pose.swayX, pose.alt, pose.swayZ}; }
};

Take frameShot(const Game& g, double age, double W, double H) {
  Take s;
  s.age = age;
  s.pose = dropPose(age, phys(g).gravity);
  s.external = externalCamera(age);
  const DropPose& p = s.pose;
  // The eye circles the container on a 13 by 15 m ellipse and follows its sway and height. Before
  // touchdown it aims 5 m up to take in the canopy, afterwards 1.75 m up, about mid-wall. The
  // smaller focal length wins, so a narrow canvas zooms out: at 1600 by 900 the early shot uses
  // 693, from the height.
  if (s.external) {
    const bool early = age < ONBOARD_FROM;
    const double angle = early ? -2.25 + .18 * age : -1.22 + .24 * (age - LAND_TOUCH);
    const double lift = p.alt + 5.6 + (age >= LAND_TOUCH ? 1.8 : 0);
    const Vec3 eye{13 * math::sin(angle) + p.swayX, lift, -15 * math::cos(angle) + p.swayZ};
    const Vec3 target{p.swayX, p.alt + (early ? 5.0 : 1.75), p.swayZ};
    s.cam = lookAt(eye, target, std::min(.82 * W, H * (early ? .77 : .88)), W, H);
  } else {
    double y = p.alt + 2.45;
    if (age >= LAND_TOUCH) {
      const double k = age - LAND_TOUCH;
      // The jolt of touchdown, a quick shake that dies away: after .25 s its envelope is down to
      // about a twentieth of the .18 m.
      y += .18 * math::sin(31 * k) * math::exp(-12 * k);
    }
    const double fall = 1 - p.progress;
    const Vec3 eye{p.swayX, y, p.swayZ};
    // The view starts tilted down, 9 m over 30 m ahead, and levels out as fall goes to 0. The
    // sideways swing fades with it, so the landed camera looks straight along +z.
    const Vec3 target{p.swayX + .035 * 30 * fall * math::sin(2.3 * age), y - 9 * fall,
                      30 + p.swayZ};
    s.cam = lookAt(eye, target, std::min(.82 * W, H * .98), W, H);
  }
  return s;
}

double horizonRow(const Camera& c) {
  // Looking down makes fwd.y negative and moves the horizon up: a slope of -.1 with f = 700 puts
  // it 70 px above cy. The floor of .1 keeps the row finite for a near vertical view.
  return c.cy + c.f * c.fwd.y / std::max(.1, math::hypot(c.fwd.x, c.fwd.z));
}

void drawSkyBodies(Game& g, DrawList& d, const Camera& cam, double W, double H, double horizon) {
  for (const Star& s : g.sector.stars) {
    const double e = s.height;
    // Stars hang around the eye rather than the world, so a moving camera brings them no closer.
    const Vec3 v = cam.view(cam.eye + Vec3{math::sin(s.azimuth) * math::cos(e), math::sin(e),
                                           math::cos(s.azimuth) * math::cos(e)} *
                                          1600);
    if (v.z < NEAR) continue;
    const ScreenPoint p = cam.screen(v);
    if (p.y >= horizon) continue;
    d.fillStyle(rgba(135, 255, 162, .65 * s.brightness));
    d.fillRect(p.x, p.y, 1 + s.brightness, 1 + s.brightness);
  }
  d.save();
  d.beginPath();
  // The clip lets a planet set behind the horizon instead of showing over the ground. A horizon
  // above the canvas gives an empty clip rather than a negative height.
  d.rect(0, 0, W, std::max(0.0, horizon));
  d.clip();
  for (std::size_t i = 0; i < g.sector.planets.size(); ++i) {
    const SkyBody& b = g.sector.planets[i];
    const Vec3 dir{math::sin(b.a) * math::cos(b.y), math::sin(b.y),
                   math::cos(b.a) * math::cos(b.y)};
    const Vec3 v = cam.view(cam.eye + dir * b.distance);
    if (v.z < NEAR) continue;
    const ScreenPoint p = cam.screen(v);
    const double r = b.r * H;
    // The margin of three radii leaves room for the moon, whose far edge reaches 2.35 + .27 = 2.62
    // radii from the planet's centre.
    if (p.x < -3 * r || p.x > W + 3 * r) continue;
    const int index = static_cast<int>(i);
    celestialDisc(d, p.x, p.y, r, b, index, false, g.page.campaignSeed, g.run.level);
    if (b.moon)
      celestialDisc(d, p.x + 2.35 * r, p.y - .85 * r, .27 * r, b, index + 9, true,
                    g.page.campaignSeed, g.run.level);
  }
  d.restore();
}

void drawGround(Game& g, const Pen& pen) {
  DrawList& d = pen.d;
  for (int j = 0; j < 3; ++j) {
    // The rings go from the farthest to the nearest, so closer ridges are drawn over distant ones.
    // The empty check also protects the modulo below, which repeats the heights when there are
    // fewer than 180.
    const std::vector<double>& heights = g.sector.ridges[j];
    if (heights.empty()) continue;
    const double R = std::array{190.0, 135.0, 90.0}[j];
    stroked(d, ridgeInk(g, j), .9, [&] {
      std::vector<Vec3> ring;
      for (std::size_t i = 0; i < 180; ++i) {
        const double a = i * TAU / 180;
        ring.push_back({R * math::sin(a), .23 * heights[i % heights.size()], R * math::cos(a)});
      }
      pen.loop(ring);
    });
  }
  stroked(d, hex(0x163b25), .8, [&] {
    for (int k = -100; k <= 100; k += 5) {
      pen.line({double(k), 0, -100}, {double(k), 0, 130});
      pen.line({-100, 0, double(k)}, {100, 0, double(k)});
    }
  });
  // Distances are measured from the world origin, which is where the container comes down once its
  // sway has faded.
  const auto near = [](double x, double z, double r) { return math::hypot(x, z) < r; };
  for (const Prop& o : g.sector.props) {
    if (o.type == PropType::Target || o.type == PropType::Turret || !near(o.x, o.z, 125)) continue;
    const bool cube = o.type == PropType::Cube;
    const MeshPtr m = cube ? groundMeshes().cube : o.model;
    if (!m) continue;
    // Cover and impact rims are drawn at their model's own size; the other props are scaled by sz.
    const double s = o.type == PropType::Cover || o.type == PropType::ImpactRim ? 1 : o.sz;
    stroked(d, cube ? hex(0x346644) : hex(0x326442), 1, [&] {
      pen.mesh(*m, {o.x, 0, o.z}, o.a, s);
    });
  }
  stroked(d, hex(0x2c5c37), 1, [&] {
    for (const RidgeRock& r : g.sector.terrain.ridges)
      if (r.model && near(r.x, r.z, 145)) pen.mesh(*r.model, {r.x, 0, r.z}, r.a, r.sz);
  });
  stroked(d, hex(0x28613a), 1, [&] {
    for (const Crater& c : g.sector.terrain.craters) {
      if (!near(c.x, c.z, 100)) continue;
      for (const double k : {1.0, .7}) {
        std::vector<Vec3> ring;
        for (int i = 0; i < 24; ++i)
          ring.push_back({c.x + k * c.r * math::sin(i * TAU / 24), 0,
                          c.z + k * c.r * math::cos(i * TAU / 24)});
        pen.loop(ring);
      }
    }
  });
}

void drawBackdrop(Game& g, const Take& s, DrawList& d, double W, double H) {
  const double horizon = horizonRow(s.cam);
  // With the horizon below the canvas no ground shows, and with it above the top the ground fills
  // everything. At H = 900 a horizon at row 400 leaves a 500 px band.
  if (horizon < H) {
    d.fillStyle(groundInk(g));
    d.fillRect(0, std::max(0.0, horizon), W, H - std::max(0.0, horizon));
  }
  drawSkyBodies(g, d, s.cam, W, H, horizon);
  const World& world = g.sector.terrain.world;
  const double heading = math::atan2(s.cam.fwd.x, s.cam.fwd.z);
  // Adding the age keeps the weather moving through the landing even while the run's clock stands
  // still.
  const double weatherTime = g.run.clock + s.age;
  planetSkyFX(d, world, W, H, horizon, heading, weatherTime);
  const Pen pen{d, s.cam};
  drawGround(g, pen);
  // Each segment is stroked as its own path because colour and width come with the call. The
  // lambda refers to the local pen, so it must not outlive this function.
  const SegmentPainter onGround = [&pen](const Vec3& a, const Vec3& b, Color c, double width) {
    stroked(pen.d, c, width, [&] { pen.line(a, b); });
  };
  planetGroundFX(onGround, world, 0, 0, weatherTime);
  planetAirFX(d, world, W, H, horizon, heading, weatherTime);
}

void drawParachute(const Pen& pen, Vec3 o, double release) {
  // As release goes from 0 to 1 the canopy shrinks from 4.9 to about 2.6 m in radius, sinks from a
  // top of 10.4 to 1.8 m and drifts 4.8 m along x, so it collapses beside the container.
  const double r0 = 4.9 * (1 - .47 * release), skirt = 7.15 - 5.7 * release;
  const double top = 10.4 - 8.6 * release, drift = 4.8 * release;
  const auto point = [&](int i, int j) {
    // j runs from the crown (0) to the skirt (6, a quarter turn). i may reach 24, since the sine
    // and cosine wrap round by themselves.
    const double a = i * TAU / 24, polar = j * PI / 12, r = math::sin(polar) * r0;
    return o + Vec3{drift + r * math::cos(a), skirt + (top - skirt) * math::cos(polar),
                    r * math::sin(a)};
  };
  DrawList& d = pen.d;
  for (int j = 1; j <= 6; ++j) {
    stroked(d, j == 6 ? hex(0xb4ffc7) : hex(0x6ebc85), j == 6 ? 1.65 : .9, [&] {
      for (int i = 0; i < 24; ++i) pen.line(point(i, j), point(i + 1, j));
    });
    stroked(d, hex(0x8ee7a3), .9, [&] {
      for (int i = 0; i < 24; ++i) pen.line(point(i, j), point(i, j - 1));
    });
    if (j % 2 == 0)
      stroked(d, hex(0x3c7950), .7, [&] {
        for (int i = 0; i < 24; i += 3) pen.line(point(i, j), point(i + 1, j - 1));
      });
  }
  for (int i = 0; i < 8; ++i) {
    const double a = i * TAU / 8;
    // Eight anchors lie just inside the wall tops. The canopy has 24 points round, so skirt point
    // 3 * i faces anchor i, and a second, fainter line joins its neighbour to the same anchor.
    const Vec3 anchor = o + Vec3{2.12 * math::cos(a), WALL_HEIGHT, 2.7 * math::sin(a)};
    stroked(d, hex(0xa8eab9), 1, [&] { pen.line(point(3 * i, 6), anchor); });
    stroked(d, hex(0x60976c), .7, [&] { pen.line(point(3 * i + 1, 6), anchor); });
  }
}

// One container wall, opened outwards about its bottom edge.
struct Wall {
  std::vector<Vec3> corners;  // bottom left, bottom right, top right, top left
  // normal points out of the container and along follows the bottom edge. up leans with the wall,
  // so at() stays in its plane at any tilt and the ribs need no turning of their own.
  Vec3 normal, along, up;
  double width = 0;
  Vec3 base;  // the bottom edge's middle
  Vec3 at(double u, double h) const { return base + along * u + up * h; }
};

Wall wall(Vec3 o, int i, double release) {
  const double a = i * PI / 2;
  Wall w;
  w.width = i % 2 == 0 ? 4.5 : 5.8;
  // Closed, the walls meet at the corners: 4.5 m walls stand 2.9 m out, half of 5.8, and 5.8 m
  // walls 2.25 m out, half of 4.5. Fully open they have slid 2.1 m further and tilted 1.35 rad,
  // leaving the top edge about .78 m above the base.
  const double standoff = (i % 2 == 0 ? 2.9 : 2.25) + 2.1 * release;
  const double tilt = 1.35 * release;
  w.normal = {math::sin(a), 0, math::cos(a)};
  w.along = {math::cos(a), 0, -math::sin(a)};
  w.up = w.normal * math::sin(tilt) + Vec3{0, math::cos(tilt), 0};
  w.base = o + w.normal * standoff;
  const double h = w.width / 2;
  w.corners = {w.at(-h, 0), w.at(h, 0), w.at(h, WALL_HEIGHT), w.at(-h, WALL_HEIGHT)};
  return w;
}

void drawWall(const Pen& pen, const Wall& w) {
  DrawList& d = pen.d;
  d.fillStyle(rgba(63, 157, 92, .16));
  d.beginPath();
  // A wall wholly behind the near plane has nothing to fill. The outline below is cut line by line
  // and needs no such test.
  if (pen.polygon(w.corners)) d.fill(false);
  stroked(d, hex(0xa2e8b3), 1.45, [&] { pen.loop(w.corners); });
  const double h = w.width / 2;
  stroked(d, rgba(126, 200, 146, .66), .85, [&] {
    for (const double y : {.35, 1.12, 2.38, 3.22}) pen.line(w.at(-h, y), w.at(h, y));
  });
  stroked(d, hex(0x75b887), 1, [&] {
    for (const double u : {-.35, .35})
      pen.line(w.at(u * w.width, 0), w.at(u * w.width, WALL_HEIGHT));
  });
  stroked(d, rgba(110, 182, 129, .42), .75, [&] {
    pen.line(w.corners[0], w.corners[2]);
    pen.line(w.corners[1], w.corners[3]);
  });
}

std::vector<Wall> wallsFarToNear(const Camera& cam, Vec3 o, double release,
                                 std::vector<double>& depth) {
  std::vector<Wall> walls;
  for (int i = 0; i < 4; ++i) walls.push_back(wall(o, i, release));
  const auto meanDepth = [&cam](const Wall& w) {
    double z = 0;
    for (const Vec3& c : w.corners) z += cam.view(c).z;
    return z / w.corners.size();
  };
  // There is no depth buffer, so the translucent walls must be painted from far to near. The
  // stable sort keeps walls of equal depth in their building order.
  std::stable_sort(walls.begin(), walls.end(),
                   [&](const Wall& a, const Wall& b) { return meanDepth(a) > meanDepth(b); });
  depth.clear();
  // depth[i] belongs to walls[i] after sorting; drawExternal relies on that pairing.
  for (const Wall& w : walls) depth.push_back(meanDepth(w));
  return walls;
}

// The tank in the container: on the premium sector it already carries the
// laser module the countdown announces as installing.
const Model& tankParts(const Game& g) {
  return playerParts(g.run.premium || g.sector.p.laserReady);
}

void drawTank(const Pen& pen, const Model& parts, Vec3 o) {
  stroked(pen.d, hex(0xa8ffba), 1.55, [&] {
    for (const MeshPtr& part : parts)
      if (part) pen.mesh(*part, o, 0, 1);
  });
}

void drawDust(const Pen& pen, Vec3 o, double age) {
  const double k = age - LAND_TOUCH;
  // Dust exists from touchdown until shortly after the reveal. Its opacity falls by .45 a second
  // and is held at 0 from about 1.8 s on, so it cannot go negative.
  if (k < 0 || age > LAND_REVEAL_END + .4) return;
  stroked(pen.d, rgba(141, 217, 155, std::max(0.0, .8 - .45 * k)), 1, [&] {
    for (int i = 0; i < 32; ++i) {
      // Steps of about 137.5 degrees scatter the 32 streaks evenly without lining them up in
      // spokes. They spread at 2 to 5 m/s, and the height rises, falls back and is kept at least
      // .07 m above the ground.
      const double a = i * 2.39996, r = 1.6 + k * (2 + i % 4);
      const double y = std::max(.07, .65 * k * (1 + i % 3) - .72 * k * k);
      const Vec3 out{math::sin(a), 0, math::cos(a)};
      const Vec3 from = Vec3{o.x, 0, o.z} + out * r + Vec3{0, y, 0};
      pen.line(from, from + out * .42 + Vec3{0, .09, 0});
    }
  });
}

void drawExternal(const Pen& pen, const Take& s, const Model& tank) {
  const Vec3 o = s.origin();
  const double release = s.pose.release;
  stroked(pen.d, hex(0x93e7a5), 1.45, [&] { box(pen, o - Vec3{0, .28, 0}, 4.5, .28, 5.9, 0); });
  if (release < RELEASE_DONE) drawParachute(pen, o, release);
  std::vector<double> depth;
  const std::vector<Wall> walls = wallsFarToNear(pen.cam, o, release, depth);
  const double tankDepth = pen.cam.view(o + Vec3{0, 1.3, 0}).z;
  std::size_t i = 0;
  // Depths fall along the list, so one split is enough: walls at or beyond the tank's middle go
  // first, then the tank, then the nearer walls over it.
  for (; i < walls.size() && depth[i] >= tankDepth; ++i) drawWall(pen, walls[i]);
  drawTank(pen, tank, o);
  for (; i < walls.size(); ++i) drawWall(pen, walls[i]);
  if (release < RELEASE_DONE)
    stroked(pen.d, hex(0x83ba94), 1, [&] {
      const RoofPose roof = roofPose(release);
      box(pen, o + Vec3{roof.x, roof.y, roof.z}, 4.5, .12, 5.8, roof.turn);
    });
  drawDust(pen, o, s.age);
}

// The cockpit in fractions of the canvas, fading as the countdown begins.
void drawCockpit(DrawList& d, const Take& s, double W, double H) {
  // This is the exact complement of the opacity drawOnboard gives the live view, so the two
  // cross-fade: .7 s into the countdown each stands at one half.
  const double alpha = s.age < LAND_COUNT ? 1 : 1 - smoothstep((s.age - LAND_COUNT) / FADE_IN);
  if (alpha <= 0) return;
  d.save();
  d.globalAlpha(alpha);
  // Only builds the path, scaling fractions to pixels; the caller fills or strokes it. An unclosed
  // shape leaves out the line back to its start.
  const auto shape = [&](std::initializer_list<ScreenPoint> pts, bool close) {
    d.beginPath();
    bool first = true;
    for (const ScreenPoint& p : pts) {
      if (first) {
        d.moveTo(p.x * W, p.y * H);
      } else {
        d.lineTo(p.x * W, p.y * H);
      }
      first = false;
    }
    if (close) d.closePath();
  };
  d.fillStyle(hex(0x04140d));
  d.strokeStyle(hex(0x599d6b));
  d.lineWidth(1.8);
  shape({{0, 0}, {.18, 0}, {.09, .21}, {.09, .69}, {.20, 1}, {0, 1}}, true);
  d.fill(false);
  d.stroke();
  shape({{1, 0}, {.82, 0}, {.91, .21}, {.91, .69}, {.80, 1}, {1, 1}}, true);
  d.fill(false);
  d.stroke();
  d.strokeStyle(hex(0x80c98d));
  d.lineWidth(1.4);
  shape({{.09, .21}, {.18, .08}, {.82, .08}, {.91, .21}}, false);
  d.stroke();
  d.fillStyle(hex(0x031209));
  d.strokeStyle(hex(0x70c481));
  d.lineWidth(1.6);
  shape({{0, .83}, {.24, .76}, {.38, .83}, {.62, .83}, {.76, .76}, {1, .83}, {1, 1}, {0, 1}}, true);
  d.fill(false);
  d.stroke();
  d.strokeStyle(hex(0x488c59));
  d.lineWidth(1.3);
  shape({{.35, 1}, {.40, .89}, {.60, .89}, {.65, 1}}, false);
  d.stroke();
  // Five cells count the descent down by time, not by height: all are lit at the start, ceil(2.5)
  // = 3 halfway and none on the ground.
  const int lit = static_cast<int>(std::ceil(5 * (1 - s.pose.progress)));
  const double gw = .105 * W, gh = .09 * H;
  const double fs = std::max(8.0, std::min(12.0, .016 * W));
  for (const double gx : {.1, .79}) {
    const double x = gx * W, y = .86 * H;
    d.strokeStyle(hex(0x448c59));
    d.lineWidth(1);
    d.strokeRect(x, y, gw, gh);
    for (int c = 0; c < 5; ++c) {
      d.fillStyle(c < lit ? hex(0x90eaa0) : hex(0x1a4127));
      d.fillRect(x + 4 + c * (gw - 8) / 5, y + gh * .55, (gw - 8) / 5 - 2, gh * .3);
    }
    text(d, gx < .5 ? "ALT " + toFixed(s.pose.alt, 1) + " m" : "DESCENT", x + 4, y + gh * .4, fs,
         TextAlign::Left, hex(0x8cd89a));
  }
  d.restore();
}

void drawOnboard(const Pen& pen, const Take& s, const Model& parts, double W, double H) {
  const Vec3 o = s.origin();
  // The model may have fewer parts or an empty slot, so both are checked before part 4 is used.
  if (parts.size() > 4 && parts[4])
    stroked(pen.d, hex(0x589969), 1.25, [&] { pen.mesh(*parts[4], o, 0, 1); });
  if (s.pose.release < RELEASE_DONE) {
    std::vector<double> depth;
    for (const Wall& w : wallsFarToNear(pen.cam, o, s.pose.release, depth)) drawWall(pen, w);
  }
  drawCockpit(pen.d, s, W, H);
  // Drawn after the cockpit so that it replaces it, and inside save and restore so that the
  // captions keep their full opacity.
  if (s.age >= LAND_COUNT) {
    DrawList& d = pen.d;
    d.save();
    d.globalAlpha(smoothstep((s.age - LAND_COUNT) / FADE_IN));
    d.drawCanvas("c", 0, 0, W, H);
    d.restore();
  }
}

void drawCaptions(Game& g, DrawList& d, const Take& s, double W, double H) {
  const double F = std::min(17.0, std::max(10.0, .022 * W)), small = std::max(9.0, F - 3);
  const double top = .022 * H, boxH = 2 * F + 12, row = .06 * H;
  const CaptionBox left = leftCaptionBox(g, s.age, W, H);
  d.fillStyle(hexAlpha(0x020b06, 0xe8));
  d.fillRect(left.x, left.y, left.w, boxH);
  d.fillRect(.76 * W, top, .22 * W, boxH);
  const Color ink = hex(0xa1f9b4);
  const World& world = g.sector.terrain.world;
  // The left box can be pushed down by leftCaptionBox while the right one stays put; this keeps
  // the text at the same offset inside its box.
  const double leftRow = left.y + row - top;
  fittedText(d, cameraLabel(s.age), left.x + 8, leftRow, F, ink, left.w - 16);
  fittedText(d, "MISSION " + world.name + "  /  SECTOR " + std::to_string(g.run.level + 1),
             left.x + 8, leftRow + F + 5, small, ink, left.w - 16);
  text(d, "ALT " + toFixed(s.pose.alt, 1) + " m", .98 * W - 8, row, F, TextAlign::Right, ink);
  text(d, dropStatus(s.age, s.pose.release), .98 * W - 8, row + F + 5, small, TextAlign::Right,
       ink);
  if (s.external) {
    const double size = std::max(10.0, std::min(14.0, .021 * W));
    // The planet's own effect label comes first, then the world's zone, then a general phrase, so
    // the line is never blank for want of a zone.
    if (const PlanetFx* fx = planetFx(world.id)) {
      text(d, fx->label, W / 2, .94 * H, size, TextAlign::Center, fx->color);
    } else {
      const bool zone = !world.zone.empty();
      text(d, zone ? world.zone : "SURFACE APPROACH", W / 2, .94 * H, size, TextAlign::Center,
           zone ? world.featureColor : hex(0x91ffa1));
    }
  }
}

void drawCountdown(Game& g, DrawList& d, double age, double W, double H) {
  const int phase = countdownPhase(age);
  if (phase < 0) return;
  d.fillStyle(hexAlpha(0x001006, 0xd9));
  d.strokeStyle(hex(0x68b37c));
  d.lineWidth(1);
  d.fillRect(.17 * W, .32 * H, .66 * W, .25 * H);
  d.strokeRect(.17 * W, .32 * H, .66 * W, .25 * H);
  // Phases 0, 1 and 2 show 3, 2 and 1; phase 3 shows the mission's name, in a smaller size because
  // the text is longer.
  const std::string title =
      phase < 3 ? std::to_string(3 - phase) : "MISSION " + g.sector.terrain.world.name;
  const double size =
      phase < 3 ? std::min({90.0, .2 * W, .19 * H}) : std::min({44.0, .052 * W, .11 * H});
  d.font("bold " + numberText(size) + "px monospace");
  d.fillStyle(hex(0xc9ffd3));
  d.fillText(title, W / 2, .48 * H, NAN, TextAlign::Center);
  const std::string line = g.run.premium ? "POWER-UP • LASER MODULE INSTALLING"
                                         : "SECTOR " + std::to_string(g.run.level + 1) + " / 1000";
  text(d, line, W / 2, .54 * H, std::min(13.0, .03 * W), TextAlign::Center, hex(0xc9ffd3));
}
}  // namespace

// Finds room for the left caption. A button reaching into its columns cuts the width to leave 8
// px: at W = 1000 the box runs from 20 to 490, and a button at x = 400 leaves 372. A button with
// no width or height counts as absent, and the width never drops below 0. From the countdown on,
// the box also moves below the status panel, but never higher than its usual place.
CaptionBox leftCaptionBox(const Game& g, double age, double W, double H) {
  CaptionBox box{.02 * W, .022 * H, .47 * W};
  // The fullscreen button stands over the top edge of the picture.
  const SlotRect& button = g.page.fullscreenButton;
  if (button.w > 0 && button.h > 0 && button.x < box.x + box.w)
    box.w = std::max(0.0, std::min(box.w, button.x - 8 - box.x));
  // Once the live view fades in, its status panel holds the top left corner.
  if (age >= LAND_COUNT) {
    const SlotRect panel = statusPanelBox(g);
    box.y = std::max(box.y, panel.y + panel.h + 6);
  }
  return box;
}

// The limits are tested in time order, and an age exactly on a limit already belongs to the later
// stage.
int landingSoundStage(double age) {
  if (age < ONBOARD_FROM) return 0;
  if (age < LAND_TOUCH) return 1;
  if (age < 5.12) return 2;
  return 3;
}

// Gives -1 before the countdown, then whole seconds since its start, held at 3: 1.5 s in gives 1.
int countdownPhase(double age) {
  if (age < LAND_COUNT) return -1;
  return static_cast<int>(std::min(3.0, std::floor(age - LAND_COUNT)));
}

// The first quarter second after touchdown stays onboard, so the jolt is felt from inside before
// the view cuts out to the release.
bool externalCamera(double age) {
  return age < ONBOARD_FROM || (age >= LAND_TOUCH + .25 && age < LAND_REVEAL_END);
}

// Stronger gravity raises the exponent and so lowers the container sooner, but touchdown stays at
// LAND_TOUCH: with gravity 1 it is at about 12.8 m halfway. Sway fades with the fall, which brings
// it down exactly on the origin. Release starts .18 s after touchdown and is complete at 1.03 s.
DropPose dropPose(double age, double gravity) {
  DropPose p;
  p.progress = clamp(age / LAND_TOUCH, 0, 1);
  const double fall = 1 - p.progress;
  p.alt = 27 * math::pow(fall, 1.08 * math::pow(gravity, .18));
  p.swayX = .52 * math::sin(3.1 * age) * fall;
  p.swayZ = .32 * math::cos(2.1 * age) * fall;
  p.release = smoothstep((age - LAND_TOUCH - .18) / .85);
  return p;
}

// At release 0 the roof rests on the walls; towards 1 it lifts 1.7 m, slides off diagonally and
// turns by 1.2 rad.
RoofPose roofPose(double release) {
  return {2.8 * release, WALL_HEIGHT + 1.7 * release, -2.8 * release, 1.2 * release};
}

std::string cameraLabel(double age) {
  if (externalCamera(age))
    return age < LAND_TOUCH ? "EXTERNAL CAMERA / CARGO DROP"
                            : "EXTERNAL CAMERA / CONTAINER RELEASE";
  if (age < LAND_TOUCH) return "ONBOARD CAMERA / DESCENT";
  if (age < LAND_COUNT) return "ONBOARD CAMERA / LANDED";
  return "SYSTEMS ONLINE";
}

std::string dropStatus(double age, double release) {
  if (age < LAND_TOUCH) return "PARACHUTE DEPLOYED";
  // release reaches exactly 1 because smoothstep clamps its input, so the final wording does
  // appear.
  return release < 1 ? "RELEASE BOLTS" : "TANK DEPLOYED";
}

void drawLanding(Game& g, DrawList& d, double age, double W, double H, double scale) {
  // Replaces any earlier transform and stays set on return. From here on everything is laid out in
  // W by H units, whatever the real pixel scale.
  d.setTransform(scale, 0, 0, scale, 0, 0);
  d.fillStyle(skyInk(g));
  d.fillRect(0, 0, W, H);
  const Take s = frameShot(g, age, W, H);
  drawBackdrop(g, s, d, W, H);
  const Pen pen{d, s.cam};
  if (s.external) {
    drawExternal(pen, s, tankParts(g));
  } else {
    drawOnboard(pen, s, tankParts(g), W, H);
  }
  drawCaptions(g, d, s, W, H);
  drawCountdown(g, d, age, W, H);
}

}  // namespace game
