/*
 * Draws the end of a run in two ways, both driven by the age in g.run.destruction and both doing
 * nothing unless destructionRunning holds. drawDestruction lays a warning, a countdown and then a
 * blast over the combat view. drawDroneReplay blends two neighbouring recorded frames into one
 * shown frame, finds the killer in it, and draws the scene from a camera circling the two. That
 * camera lives in g.run.replayCam: it must be set before any world point is projected and is
 * cleared before the captions, which use screen positions only.
 */
#include "render/destruction_drawing.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <type_traits>

#include "base/color.h"
#include "base/math.h"
#include "base/numeric.h"
#include "combat/destruction.h"
#include "combat/vehicle_models.h"
#include "game/game.h"
#include "render/lines.h"
#include "render/objects.h"
#include "render/screen.h"
#include "render/shots.h"
#include "render/terrain_grid.h"
#include "render/text.h"
#include "render/vehicle_drawing.h"
#include "world/models.h"
#include "world/view.h"
#include "world/worlds.h"

namespace game {

namespace {

constexpr double STATIC_REACH = 180;
constexpr double GRID_EXTENT = 100, GRID_STEP = 10;
constexpr double LABEL_RISE = 3;
constexpr double REPLAY_TITLE_Y = 24;  // the title's row under an unobstructed top edge
constexpr int FRAGMENTS = 28;
constexpr Color PLAYER_INK = hex(0xaaffbf);
constexpr Color KILLER_INK = hex(0xff9569);
constexpr Color SHIP_INK = hex(0xe8a4ff);
constexpr Color CHARGE_INK = hex(0xffb067);
constexpr double CHARGE_SCALE = .4;

// ---- the warning, the countdown and the blast ----

void strokeLines(DrawList& d, const std::vector<GlassPoints>& lines, double W, double H) {
  // Points are fractions of the view, scaled here. Colour and width come from the caller, which
  // lets drawCountdown stroke the same cracks twice: wide and dark, then thin and bright.
  d.beginPath();
  for (const GlassPoints& line : lines)
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (i == 0)
        d.moveTo(line[i].x * W, line[i].y * H);
      else
        d.lineTo(line[i].x * W, line[i].y * H);
    }
  d.stroke();
}

// t is the age counted from the start of the countdown, so it is negative while the evacuation
// warning is up.
void drawCountdown(Game& g, const Destruction& s, double t) {
  DrawList& d = g.frame.combat;
  const double W = g.page.W, H = g.page.H;
  d.lineJoin(1);
  d.lineCap(1);
  d.strokeStyle(rgba(0, 5, 1, .8));
  d.lineWidth(3.1);
  strokeLines(d, s.cracks, W, H);
  d.strokeStyle(rgba(181, 255, 194, .7 + .18 * math::sin(11 * s.age)));
  d.lineWidth(1.05);
  strokeLines(d, s.cracks, W, H);
  d.lineJoin(0);
  d.lineCap(0);

  d.strokeStyle(rgba(255, 73, 55, .8));
  d.lineWidth(2);
  d.strokeRect(4, 4, W - 8, H - 8);

  const double px = .045 * W, pw = .91 * W, py = .34 * H, ph = .34 * H;
  d.fillStyle(rgba(1, 8, 4, .91));
  d.fillRect(px, py, pw, ph);
  d.strokeStyle(hex(0xc24639));
  d.lineWidth(1);
  d.strokeRect(px, py, pw, ph);
  const double cx = W / 2;
  text(d, t < 0 ? "AUTODESTRUCTION INITIATED" : "AUTODESTRUCTION COUNTDOWN", cx, py + .24 * ph,
       std::min({23.0, W / 22, .17 * ph}), TextAlign::Center, hex(0xff745f));
  if (t < 0) {
    text(d, "EVACUATE", cx, py + .72 * ph, std::min({34.0, W / 13, .27 * ph}), TextAlign::Center,
         hex(0xff9b72));
  } else {
    // floor gives each number a full unit of time: t from 0 up to 1 shows DESTRUCTION_COUNT, and t
    // = 1 the next lower one.
    const int count = std::max(1, DESTRUCTION_COUNT - static_cast<int>(std::floor(t)));
    text(d, std::to_string(count), cx, py + .72 * ph, std::min({76.0, .15 * H, .2 * W, .4 * ph}),
         TextAlign::Center, hex(0xff9b72));
  }
  const double bx = .18 * W, bw = .64 * W, by = py + .87 * ph;
  d.strokeStyle(hex(0x923c32));
  d.lineWidth(1);
  d.strokeRect(bx, by, bw, 4);
  d.fillStyle(hex(0xff614d));
  // Negative t counts as 0, so the bar stays full through the warning and then drains to nothing
  // at the blast.
  d.fillRect(bx, by, bw * clamp(1 - std::max(0.0, t) / DESTRUCTION_COUNT, 0, 1), 4);
}

void drawBlast(Game& g, const Destruction& s, double blast) {
  DrawList& d = g.frame.combat;
  const double W = g.page.W, H = g.page.H, R = std::min(W, H);
  const double cx = W / 2, cy = .49 * H;
  // The flash fades linearly and is gone at blast = .44; halfway, at .22, its opacity is .47.
  fillScreen(g, rgba(255, 238, 183, .94 * std::max(0.0, 1 - blast / .44)));
  const double fade = std::max(0.0, 1 - blast / DESTRUCTION_BLAST);
  d.strokeStyle(rgba(255, 207, 145, fade));
  d.lineWidth(1.4);
  d.beginPath();
  for (const GlassShard& q : s.shards) {
    // Shard positions follow directly from the blast's age, with no stepping, so a skipped frame
    // does not change where they fly.
    const double reach = (q.r + blast * q.v) * R * 1.75;
    const double x = cx + math::cos(q.a) * reach, y = cy + math::sin(q.a) * reach;
    const double z = q.size * R, turn = q.rot + 4 * blast;
    const double c = math::cos(turn), sn = math::sin(turn);
    // Turns an offset in the shard's own axes by its current rotation and moves it to the shard's
    // centre.
    const auto corner = [&](double u, double v) {
      return ScreenPoint{x + u * c - v * sn, y + u * sn + v * c};
    };
    const ScreenPoint a = corner(-z, .4 * z), b = corner(z, -.5 * z), e = corner(.35 * z, z);
    d.moveTo(a.x, a.y);
    d.lineTo(b.x, b.y);
    d.lineTo(e.x, e.y);
    d.closePath();
  }
  d.stroke();
  // Starts a new path; without it the ring's stroke would go over the shards again in the ring's
  // colour.
  d.beginPath();
  d.arc(cx, cy, R * (.06 + 1.25 * blast), 0, TAU);
  d.strokeStyle(rgba(255, 147, 72, std::max(0.0, 1 - blast)));
  d.lineWidth(3);
  d.stroke();
  // The darkening begins at .35 and settles at .92 near blast = 1.45. The title comes after it and
  // so keeps its full brightness.
  fillScreen(g, rgba(0, 5, 2, clamp((blast - .35) / 1.2, 0, .92)));
  text(d, "SYSTEM DESTROYED", cx, .51 * H, std::min(28.0, W / 17), TextAlign::Center,
       hex(0xff9274));
}

// ---- the replay ----

double mix(double a, double b, double u) {
  return a + (b - a) * u;
}
// Blends headings through the wrapped difference: from 3.1 to -3.1 is a step of about .08 rad
// across the seam, not a swing of 6.2 back through zero.
double turn(double a, double b, double u) {
  return a + wrap(b - a) * u;
}

// Only position, lift and heading are blended. Everything else in the player, such as laserReady,
// stays as the earlier frame has it.
void blend(Player& a, const Player& b, double u) {
  a.x = mix(a.x, b.x, u), a.z = mix(a.z, b.z, u), a.lift = mix(a.lift, b.lift, u);
  a.a = turn(a.a, b.a, u);
}
void blend(ReplayFoe& a, const ReplayFoe& b, double u) {
  a.foe.x = mix(a.foe.x, b.foe.x, u), a.foe.z = mix(a.foe.z, b.foe.z, u);
  a.foe.a = turn(a.foe.a, b.foe.a, u);
}
void blend(Prop& a, const Prop& b, double u) {
  a.x = mix(a.x, b.x, u), a.z = mix(a.z, b.z, u), a.y = mix(a.y, b.y, u);
  a.a = turn(a.a, b.a, u);
}
template <class T>
void blendPoint(T& a, const T& b, double u) {
  a.x = mix(a.x, b.x, u), a.y = mix(a.y, b.y, u), a.z = mix(a.z, b.z, u);
}
void blend(Shot& a, const Shot& b, double u) {
  blendPoint(a, b, u);
}
void blend(Missile& a, const Missile& b, double u) {
  blendPoint(a, b, u);
}
void blend(Raider& a, const Raider& b, double u) {
  blendPoint(a, b, u);
  a.a = turn(a.a, b.a, u);
}
void blend(Meteor& a, const Meteor& b, double u) {
  blendPoint(a, b, u);
  a.a = turn(a.a, b.a, u);
}
void blend(Ship& a, const Ship& b, double u) {
  blendPoint(a, b, u);
  a.a = turn(a.a, b.a, u);
}

// A replay foe keeps its id inside foe. This plain overload is preferred to the template below, so
// blendList, killerIn and killerOnly can treat all lists alike.
uint32_t idOf(const ReplayFoe& o) {
  return o.foe.id;
}
template <class T>
uint32_t idOf(const T& o) {
  return o.id;
}

// Each unit moved towards its match in the next frame; one without a match stays.
template <class T>
void blendList(std::vector<T>& list, const std::vector<T>& next, double u) {
  // Walks the earlier frame's units, so one that exists only in the next frame is not shown until
  // that frame becomes the earlier one.
  for (T& o : list)
    for (const T& n : next)
      if (idOf(n) == idOf(o)) {
        blend(o, n, u);
        break;
      }
}
template <class T>
void blendOne(std::optional<T>& o, const std::optional<T>& next, double u) {
  if (o && next) blend(*o, *next, u);
}

ReplayFrame shownFrame(const ReplayFrame& at, const ReplayFrame& next, double u) {
  // Works on a copy, leaving the recording untouched. What is not blended below, such as the
  // charges, is shown as in the earlier frame.
  ReplayFrame f = at;
  blend(f.player, next.player, u);
  blendList(f.foes, next.foes, u);
  blendList(f.turrets, next.turrets, u);
  blendList(f.beacons, next.beacons, u);
  blendList(f.shots, next.shots, u);
  blendList(f.missiles, next.missiles, u);
  blendOne(f.raider, next.raider, u);
  blendOne(f.meteor, next.meteor, u);
  blendList(f.ships, next.ships, u);
  return f;
}

// Where the killer stands in a frame (its base, and its height), if it is there.
std::optional<Vec3> killerIn(const ReplayFrame& f, const Attacker& k) {
  // Searches any of the unit lists by id. Replay foes are given height 0, the other kinds their
  // own y.
  const auto byId = [&k](const auto& list) -> std::optional<Vec3> {
    for (const auto& o : list)
      if (idOf(o) == k.id) {
        if constexpr (std::is_same_v<std::decay_t<decltype(o)>, ReplayFoe>)
          return Vec3{o.foe.x, 0, o.foe.z};
        else
          return Vec3{o.x, o.y, o.z};
      }
    return std::nullopt;
  };
  switch (k.kind) {
    case AttackerKind::Vehicle:
      return byId(f.foes);
    case AttackerKind::Turret:
      return byId(f.turrets);
    case AttackerKind::Beacon:
      return byId(f.beacons);
    case AttackerKind::Raider:
      if (f.raider && f.raider->id == k.id) return Vec3{f.raider->x, f.raider->y, f.raider->z};
      return std::nullopt;
    case AttackerKind::Meteor:
      if (f.meteor) return Vec3{f.meteor->x, f.meteor->y, f.meteor->z};
      return std::nullopt;
    case AttackerKind::Ship:
      return byId(f.ships);
    case AttackerKind::None:
      break;
  }
  return std::nullopt;
}

// Only the killer out of a frame, to draw it where the shown frame has lost it.
ReplayFrame killerOnly(const ReplayFrame& f, const Attacker& k) {
  ReplayFrame only;
  const auto keep = [&k](const auto& list, auto& out) {
    for (const auto& o : list)
      if (idOf(o) == k.id) out.push_back(o);
  };
  if (k.kind == AttackerKind::Vehicle) keep(f.foes, only.foes);
  if (k.kind == AttackerKind::Turret) keep(f.turrets, only.turrets);
  if (k.kind == AttackerKind::Beacon) keep(f.beacons, only.beacons);
  // Copied without comparing ids, because the caller passes only a frame in which killerIn has
  // just found this killer.
  if (k.kind == AttackerKind::Raider) only.raider = f.raider;
  if (k.kind == AttackerKind::Meteor) only.meteor = f.meteor;
  if (k.kind == AttackerKind::Ship) keep(f.ships, only.ships);
  return only;
}

void drawStatics(Game& g, const Player& p) {
  const Color ink = hex(0x306747);
  const auto near = [&p](double x, double z) {
    // Distance is measured from the player, not from the camera, so the set of objects drawn does
    // not change as the camera circles.
    return math::hypot(x - p.x, z - p.z) < STATIC_REACH;
  };
  for (const RidgeRock& r : g.sector.terrain.ridges)
    if (r.model && near(r.x, r.z))
      mesh(g, *r.model, Placement{r.x, r.z, r.a, 0}, r.sz ? r.sz : 1, ink);
  for (const Prop& o : g.sector.props) {
    // Turrets come from the recorded frames through drawUnits; drawing them here too would show
    // them twice.
    if (o.type == PropType::Turret || o.type == PropType::Target || !near(o.x, o.z)) continue;
    const MeshPtr& model = o.type == PropType::Cube ? groundMeshes().cube : o.model;
    if (!model) continue;
    // Cover and impact rims are drawn at scale 1 whatever their sz. For the other types sz is the
    // scale, with 0 read as 1.
    const bool unscaled = o.type == PropType::Cover || o.type == PropType::ImpactRim;
    mesh(g, *model, o, unscaled ? 1 : (o.sz ? o.sz : 1), ink);
  }
}

void drawUnits(Game& g, const ReplayFrame& f) {
  for (const Prop& o : f.turrets) drawTurret(g, o);
  for (const ReplayFoe& o : f.foes) {
    // A copy, because the recorded parts replace the foe's own and the frame is read-only.
    Foe shown = o.foe;
    if (o.parts) shown.parts = *o.parts;
    drawFoe(g, shown);
  }
  if (f.meteor && f.meteor->model) {
    const Meteor& m = *f.meteor;
    mesh(g, *m.model, Placement{m.x, m.z, m.a, m.y}, 1, hex(0xffb96a));
  }
  const Mesh& beacon = *groundMeshes().beacon;
  for (const Prop& o : f.beacons)
    mesh(g, beacon, o, 1, o.beaconEnd ? hex(0xff555a) : hex(0xb7ff99));
  if (f.raider)
    mesh(g, beacon, Placement{f.raider->x, f.raider->z, f.raider->a, 0}, 1, hex(0xffbb86));
  // A starfighter as a flat arrowhead at its height.
  for (const Ship& o : f.ships) {
    const Vec3 left{o.x - 4, o.y, o.z - 2}, nose{o.x, o.y, o.z + 4}, right{o.x + 4, o.y, o.z - 2};
    line3(g, left, nose, SHIP_INK, 2);
    line3(g, nose, right, SHIP_INK, 2);
    line3(g, right, left, SHIP_INK, 2);
  }
}

void drawPlayerEnd(Game& g, const Player& p, double burst, bool dying) {
  // burst is the time since the tank died and stays 0 before that, so the whole tank is drawn
  // during the run and for the first .2 of the explosion, then only fragments remain.
  if (burst < .2)
    for (const MeshPtr& part : playerParts(p.laserReady))
      mesh(g, *part, Placement{p.x, p.z, p.a, p.lift}, 1, PLAYER_INK);
  if (!dying) return;
  const Color ink = rgba(255, 155, 83, std::max(0.0, 1 - burst / 2.5));
  for (int i = 0; i < FRAGMENTS; ++i) {
    // Each fragment is turned about 137.5 degrees from the one before, which spreads them round
    // the circle without lining up. Their outward speeds run from 3 to 9.
    const double a = 2.39996 * i, rho = burst * (3 + i % 7);
    // A thrown arc held just above height 0: fragment 0 is at 2.2 when burst is 1, and at 2 the
    // formula gives -2.8, so it lies at .1.
    const double y = std::max(.1, 1.2 + burst * (4 + i % 4) - 3 * burst * burst);
    const double sa = math::sin(a), ca = math::cos(a);
    const Vec3 from{p.x + sa * rho, y, p.z + ca * rho};
    line3(g, from, {from.x + sa * 1.3, y + .5, from.z + ca * 1.3}, ink, 2);
  }
}

// How far the top band's texts move down to clear the fullscreen button above
// them: nothing where the button stands elsewhere or is not measured.
double titleDrop(const Game& g) {
  const SlotRect& b = g.page.fullscreenButton;
  if (b.w <= 0 || b.h <= 0) return 0;
  // Estimates the top of the title's letters from its baseline and size. In a view 1000 wide that
  // is 6.4, so a button from 8 to 40 pushes the band's texts down by 37.6, leaving a gap of 4.
  const double titleTop = REPLAY_TITLE_Y - .8 * std::min(22.0, g.page.W / 22);
  return std::max(0.0, b.y + b.h + 4 - titleTop);
}

void label(Game& g, const Vec3& at, const std::string& name, Color ink) {
  const Vec3 c = camera(g, at.x, at.y + LABEL_RISE, at.z);
  // project does not check depth, so a point behind or too close to the eye has to be dropped
  // first.
  if (c.z < NEAR_PLANE) return;
  const ScreenPoint p = project(g, c);
  const double top = 75 + titleDrop(g);
  // A unit outside the picture keeps its label at the edge, between the caption bands. The inner
  // max keeps the lower limit from falling above the upper one in a very low view.
  const double x = clamp(p.x, 65, g.page.W - 65), y = clamp(p.y, top, std::max(top, g.page.H - 85));
  DrawList& d = g.frame.combat;
  text(d, name, x, y, std::min(14.0, g.page.W / 38), TextAlign::Center, ink);
  d.strokeStyle(ink);
  d.lineWidth(1);
  d.strokeRect(x - 19, y + 6, 38, 23);
}

void drawCaptions(Game& g, const Destruction& s, double replayAge, double run, bool dying) {
  DrawList& d = g.frame.combat;
  const double W = g.page.W, H = g.page.H, drop = titleDrop(g);
  d.fillStyle(hexAlpha(0x06130e, 0xe8));
  d.fillRect(0, 0, W, 66 + drop);
  d.fillRect(0, H - 52, W, 52);
  text(d, "DRONE REPLAY  •  " + g.sector.terrain.world.name, W / 2, REPLAY_TITLE_Y + drop,
       std::min(22.0, W / 22), TextAlign::Center, hex(0xa9ffcf));
  text(d, "DESTROYED BY: " + replayName(s.source) + "  /  " + hitCauseText(s.cause), W / 2,
       47 + drop, std::min(14.0, W / 48), TextAlign::Center, hex(0xffab7b));
  text(d, dying ? "VEHICLE DESTROYED" : "FINAL ENGAGEMENT", W / 2, H - 28, 13, TextAlign::Center,
       PLAYER_INK);
  d.fillStyle(hex(0x368652));
  // The bar covers the run and the hold after it, so it is still short of full when the tank blows
  // up.
  d.fillRect(.1 * W, H - 13, .8 * W * clamp(replayAge / (run + REPLAY_HOLD), 0, 1), 3);
}

void drawReplayScene(Game& g, const Destruction& s, double replayAge) {
  // A recording shorter than REPLAY_MIN_RUN is not stretched: its last frame stands still until
  // run is over and the explosion starts.
  const double span = recordingSpan(s.frames), run = std::max(REPLAY_MIN_RUN, span);
  ReplayFrame stub;
  // With nothing recorded the scene still has the player as the sector now holds him, and no other
  // units.
  stub.player = g.sector.p;
  std::size_t k = 0;
  ReplayFrame shown = stub;
  if (!s.frames.empty()) {
    const double t = s.frames.front().t + std::min(span, replayAge);
    while (k + 1 < s.frames.size() && s.frames[k + 1].t <= t) ++k;
    const ReplayFrame& a = s.frames[k];
    // At the last frame both ends are the same, so u becomes 0 and nothing is divided by zero.
    // Between frames at 10.0 and 10.1, t = 10.025 gives u = .25.
    const ReplayFrame& b = s.frames[std::min(k + 1, s.frames.size() - 1)];
    const double u = b.t > a.t ? clamp((t - a.t) / (b.t - a.t), 0, 1) : 0;
    shown = shownFrame(a, b, u);
  }
  const Player& p = shown.player;

  // The killer where the shown frame has it, else as last recorded, else the player.
  const Attacker& killer = s.source;
  std::optional<Vec3> killerAt = killerIn(shown, killer);
  std::optional<ReplayFrame> lost;
  if (!killerAt && killer.kind != AttackerKind::None) {
    // Starts at the current frame and goes back in time, so the latest sighting wins. An empty
    // recording skips the loop and leaves the position stored with the attacker.
    for (std::size_t i = std::min(k + 1, s.frames.size()); i-- > 0 && !killerAt;)
      if ((killerAt = killerIn(s.frames[i], killer))) lost = killerOnly(s.frames[i], killer);
    if (!killerAt) killerAt = Vec3{killer.x, 0, killer.z};
  }
  // With no killer the second point is the player's own position, and the camera circles the tank
  // alone.
  const Vec3 b = killerAt.value_or(Vec3{p.x, 0, p.z});

  // Comes before all world drawing, which would otherwise be projected from the player's eye.
  g.run.replayCam = replayCameraAt(p.x, p.z, b.x, b.z, replayAge);
  fillScreen(g, groundInk(g));
  // The midpoint is snapped to multiples of 10, the grid step, so the lines stay fixed to the
  // ground while the two move: x of 12 and 31 gives 20.
  drawTerrainGrid(g, std::round((p.x + b.x) / 20) * 10, std::round((p.z + b.z) / 20) * 10,
                  GRID_EXTENT, GRID_STEP, hex(0x1b482d));
  drawStatics(g, p);
  drawUnits(g, shown);
  if (lost) drawUnits(g, *lost);
  const bool dying = replayAge >= run;
  drawPlayerEnd(g, p, std::max(0.0, replayAge - run), dying);
  for (const Shot& o : shown.shots) drawShot(g, o);
  for (const Missile& m : shown.missiles) drawIncoming(g, m);
  for (const TimedCharge& c : shown.charges)
    mesh(g, *groundMeshes().beacon, Placement{c.x, c.z, c.a, 0}, CHARGE_SCALE, CHARGE_INK);
  g.frame.combat.finish();
  // Labels project world points, so they must come before replayCam is reset; being drawn after
  // the units, they lie over them.
  label(g, {p.x, p.lift, p.z}, "YOUR TANK", PLAYER_INK);
  if (killer.kind != AttackerKind::None) label(g, b, replayName(killer), KILLER_INK);
  g.run.replayCam.reset();
  drawCaptions(g, s, replayAge, run, dying);
}

}  // namespace

ReplayCam replayCameraAt(double ax, double az, double bx, double bz, double age) {
  const double cx = (ax + bx) / 2, cz = (az + bz) / 2;
  const double d = math::hypot(bx - ax, bz - az);
  // The distance grows with the gap between the two so that both stay in view: 16 when they
  // coincide, 41.2 at a gap of 40, with the height going from 13 to 31.2.
  const double r = std::max(16.0, .78 * d + 10);
  // Starts at right angles to the line between the two, so they stand side by side in the picture,
  // then drifts slowly round with age.
  const double theta = math::atan2(bx - ax, bz - az) + PI / 2 + .085 * age;
  ReplayCam c;
  c.x = cx + math::sin(theta) * r;
  c.z = cz + math::cos(theta) * r;
  c.y = std::max(13.0, .58 * d + 8);
  c.a = math::atan2(cx - c.x, cz - c.z);
  // Tilts the view to a point 1.6 above height 0 at the centre of the circle.
  c.pitch = math::atan2(c.y - 1.6, r);
  return c;
}

void drawDestruction(Game& g) {
  if (!destructionRunning(g)) return;
  const Destruction& s = *g.run.destruction;
  const double t = s.age - DESTRUCTION_LEAD;
  // A faint dark veil under both stages.
  fillScreen(g, rgba(0, 5, 2, .19));
  if (t < DESTRUCTION_COUNT)
    drawCountdown(g, s, t);
  else
    drawBlast(g, s, t - DESTRUCTION_COUNT);
  g.frame.combat.finish();
}

void drawDroneReplay(Game& g) {
  if (!destructionRunning(g)) return;
  // Replay time is zero at REPLAY_START. An earlier age would show the first frame, since u is
  // held at 0 or above.
  drawReplayScene(g, *g.run.destruction, g.run.destruction->age - REPLAY_START);
}

}  // namespace game
