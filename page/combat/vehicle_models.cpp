/*
 * Assembles vehicles as ordered lists of meshes, hull first. Fixed designs are built once in
 * function-local statics and returned by reference, while hovercraft and generic tanks take random
 * dimensions on each call. partsForClass chooses among them by the class's shape and returns a
 * list the caller owns. The player's tank is made from the classic one by position in the list, so
 * the order of those parts matters.
 */
#include "combat/vehicle_models.h"

#include <cmath>

#include "base/math.h"
#include "base/numeric.h"
#include "base/shapes.h"
#include "combat/vehicle_classes.h"
#include "game/random.h"

namespace game {

const VehicleMeshes& vehicleMeshes() {
  static const VehicleMeshes meshes = [] {
    VehicleMeshes m;
    m.barrel = lance(.22, .22, 3.05, 1.38);
    m.gun = offset(m.barrel, 0, 1.5);
    m.track = makeBox(.72, .72, 4.7, .04);
    m.leftTrack = offset(m.track, -1.68, 0);
    m.rightTrack = offset(m.track, 1.68, 0);
    return m;
  }();
  return meshes;
}

const Model& classicParts() {
  // The order is hull, left track, right track, turret, gun, roof box. buildPlayerParts relies on
  // the gun being entry 4.
  static const Model parts = [] {
    const MeshPtr track = trackPrism(.76, 4.35, .67);
    return Model{
        bevelHull(3.45, 4.5,
                  {{.27, .68, .77, 0, .2}, {.69, 1, 1, 0, .24}, {1.0, .73, .68, -.08, .22}}),
        offset(track, -1.42, 0),
        offset(track, 1.42, 0),
        bevelHull(1.95, 2.1, {{1, .98, 1, -.16, .22}, {1.85, .56, .58, -.34, .3}}),
        offset(makeBox(.48, .48, 1.45, 1.34), 0, .95),
        offset(makeBox(.45, .32, .5, 1.83), 0, -.35),
    };
  }();
  return parts;
}

namespace {

Model buildPlayerParts(bool laser) {
  // A copy, so replacing the gun leaves the shared classic model as it was.
  Model parts = classicParts();
  parts[4] = offset(makeBox(.64, .58, 1.48, 1.29), 0, .95);
  // Each side adds four parts, or seven with the laser, to the classic six: 14 parts in the
  // standard model, 20 in the laser one.
  for (double s : {-1.0, 1.0}) {
    parts.push_back(offset(makeBox(.68, .72, 1.55, 1.18), 1.53 * s, .12));
    for (double j : {-1.0, 1.0})
      parts.push_back(offset(makeBox(.21, .21, .56, 1.4 + j * .18), 1.53 * s, 1.05));
    parts.push_back(offset(makeBox(.38, .28, .6, 1.18), .67 * s, -.88));
    if (laser) {
      parts.push_back(offset(makeBox(.26, .26, 1.03, 1.95), .86 * s, .27));
      for (double k : {-1.0, 1.0})
        parts.push_back(offset(makeBox(.075, .12, .58, 2.02), .86 * s + k * .16, 1.02));
    }
  }
  return parts;
}

}  // namespace

const Model& playerParts(bool laserReady) {
  // Both variants are built on the first call, whichever is asked for, so switching later only
  // picks the other reference.
  static const Model standard = buildPlayerParts(false);
  static const Model laser = buildPlayerParts(true);
  return laserReady ? laser : standard;
}

Model proceduralTank(Game& g, VehicleKind kind) {
  // Each dimension is drawn in its own statement to fix the order of the draws; as function
  // arguments their order would be unspecified.
  const double w = rand(g, 2.65, 3.8);
  const double l = rand(g, 3.9, 5.25);
  const double h = rand(g, .72, 1.16);
  const double tw0 = rand(g, .55, .82);
  const double th0 = rand(g, .42, .74);
  const double trackLength = l * rand(g, .88, 1.03);
  const double y0 = th0 * .42;
  const double roof = rand(g, .53, .82);
  const double nose = rand(g, .16, .42);
  const double shift = rand(g, -.4, .15);
  const double roofLength = rand(g, .62, .85);
  Model parts;
  parts.push_back(bevelHull(w, l,
                            {{y0, .72, .82, 0, .18},
                             {y0 + h * .47, 1, 1, 0, nose},
                             {y0 + h, roof, roofLength, shift, nose}}));
  const MeshPtr track = trackPrism(tw0, trackLength, th0);
  // Centres each track so its outer side is flush with the hull at its widest: with w 3 and tw0 .6
  // the offset is 1.2, and 1.2 + .3 gives 1.5, half the hull's width.
  parts.push_back(offset(track, -(w - tw0) / 2, 0));
  parts.push_back(offset(track, (w - tw0) / 2, 0));

  // The hull's top, where the turret's profile begins.
  const double y = y0 + h;
  const double tw = w * rand(g, .47, .67);
  const double tl = l * rand(g, .32, .54);
  const double th = rand(g, .42, .91);
  const double tz = rand(g, -.55, .25);
  const double top = rand(g, .44, .9);
  const double topLength = rand(g, .55, .9);
  parts.push_back(bevelHull(tw, tl, {{y, 1, 1, tz, .22}, {y + th, top, topLength, tz - .1, .28}}));

  const bool twin =
      kind == VehicleKind::Hunter || kind == VehicleKind::Phantom || kind == VehicleKind::Mammoth;
  const int count = twin ? 2 : 1;
  const double bl = rand(g, 1.8, 3.4);
  const double bw = rand(g, .2, .44);
  const MeshPtr barrel = makeBox(bw, bw, bl, y + th * .38);
  // Spreads the barrels evenly about the centre line: a single one sits at 0, twins at -.35 and
  // .35. Adding bl / 2 puts the rear end at tz + tl * .35, inside the turret, whatever the
  // barrel's length.
  for (int i = 0; i < count; ++i)
    parts.push_back(offset(barrel, (i - (count - 1) / 2.0) * .7, tz + tl * .35 + bl / 2));

  // Drawn even when no cupola follows, so each tank takes 19 draws whatever its kind or outcome.
  const double cupolaRoll = rand(g, 0, 1);
  if (cupolaRoll < .45) parts.push_back(offset(makeBox(.38, .28, .45, y + th), 0, tz - .3));
  return parts;
}

Model hoverParts(Game& g) {
  const double w = rand(g, 3.0, 3.8);
  const double l = rand(g, 4.0, 5.1);
  // One pod mesh serves all hovercraft; only its offset follows the drawn hull, so a width of 3
  // puts the pods 1.17 to either side.
  static const MeshPtr pod = bevelHull(.9, 1.6, {{.75, 1, 1, 0, .2}, {1.25, .78, .85, 0, .2}});
  return Model{
      bevelHull(w, l, {{.42, .84, .83, 0, .24}, {.75, 1, 1, 0, .32}, {1.05, .82, .86, 0, .24}}),
      bevelHull(w * .8, l * .78, {{1.05, 1, 1, 0, .24}, {1.48, .65, .65, -.2, .25}}),
      offset(makeBox(.25, .25, 2.4, 1.38), 0, 1.25),
      offset(pod, -w * .39, -l * .3),
      offset(pod, w * .39, -l * .3),
  };
}

const Model& walkerParts() {
  static const Model parts = [] {
    // Height 3.5 is also the muzzle height shoot uses for walkers, before scale; keep the two in
    // step.
    const MeshPtr gun = makeBox(.25, .25, 2.7, 3.5);
    return Model{
        bevelHull(2.6, 3.0,
                  {{2.6, .72, .75, 0, .2}, {3.3, 1, 1, 0, .23}, {3.95, .72, .72, -.1, .3}}),
        makeBox(1.25, .55, 1.35, 3.8),
        offset(gun, -.7, 1.8),
        offset(gun, .7, 1.8),
    };
  }();
  return parts;
}

namespace {
// Hull, a wheel set, then turret and gun: the wheeled scouts' layout.
Model wheeledParts(MeshPtr hull, int wheelCount, MeshPtr turret, MeshPtr gun) {
  Model m{std::move(hull)};
  // The wheels go in between, so turret and gun are the last two entries however many meshes the
  // wheel set has.
  for (const MeshPtr& wheel : wheels(wheelCount)) m.push_back(wheel);
  m.push_back(std::move(turret));
  m.push_back(std::move(gun));
  return m;
}
}  // namespace

const Model& lynxParts() {
  // The shared gun already sits 1.5 forward, so this offset brings it to 1.6.
  static const Model parts =
      wheeledParts(wedge(2.6, .72, 3.8, .65, .38), 2, makeBox(1.25, .62, 1.3, 1.35),
                   offset(vehicleMeshes().gun, 0, .1));
  return parts;
}

const Model& badgerParts() {
  static const Model parts{makeBox(2.9, 1.35, 4.6, .45), vehicleMeshes().leftTrack,
                           vehicleMeshes().rightTrack, wedge(1.65, .55, 2.1, 1.8, .35),
                           offset(lance(.23, .25, 2.9, 2.05), 0, .8)};
  return parts;
}

const Model& scorpionParts() {
  static const Model parts =
      wheeledParts(wedge(2.85, .9, 4.5, .65, .43), 3, makeBox(1.4, .75, 1.65, 1.55),
                   offset(lance(.37, .32, 3.2, 1.8), 0, .7));
  return parts;
}

Model partsForClass(Game& g, VehicleKind kind) {
  // Chosen by shape rather than kind, so both walker classes share one model. Hover and default
  // shapes are drawn afresh on each call; a caller that wants a vehicle to keep its look must keep
  // the returned list.
  switch (classFor(kind).shape) {
    case VehicleShape::Walker:
      return walkerParts();
    case VehicleShape::Hover:
      return hoverParts(g);
    case VehicleShape::Classic:
      return classicParts();
    case VehicleShape::Lynx:
      return lynxParts();
    case VehicleShape::Scorpion:
      return scorpionParts();
    case VehicleShape::Badger:
      return badgerParts();
    default:
      // The kind only decides between one barrel and two.
      return proceduralTank(g, kind);
  }
}

}  // namespace game
