// Each world's weather as it is drawn, in three layers: the sky (suns, cloud
// bands, the storm eye, the ring arch, aurora, lightning), marks on the ground
// around the tank, and particles in the air in front of everything. A pure
// function of the world, the time, the heading and the position.
#pragma once

#include <functional>

#include "base/draw_list.h"
#include "base/mesh.h"
#include "game/world_types.h"

namespace game {

// Draws one ground segment between two world points.
using SegmentPainter = std::function<void(const Vec3&, const Vec3&, Color, double width)>;

// The sky layer on a view w × h pixels with its horizon at row hy.
void planetSkyFX(DrawList& d, const World& world, double w, double h, double hy, double yaw,
                 double t);
// Marks on the ground cells around (px, pz), fixed to the ground as the tank drives.
void planetGroundFX(const SegmentPainter& seg, const World& world, double px, double pz, double t);
// The air layer: haze and particle strokes.
void planetAirFX(DrawList& d, const World& world, double w, double h, double hy, double yaw,
                 double t);

}  // namespace game
