// World segments and wire-frame meshes on the combat view.
//
// line3 batches: consecutive segments of one colour and width are appended to
// one open path on g.combat, stroked when the style changes or flushLines() is
// called. Anything else written to g.combat (fills, text, shadows, clips,
// transforms, paths of its own) must call flushLines(g) first; text() and
// fittedText() on the game record do so themselves.
#pragma once

#include <string_view>

#include "base/mesh.h"
#include "render/view.h"

namespace game {

struct Game;
struct Foe;
struct Prop;

// One world segment, clipped at the near plane and dropped when wholly beyond range.
void line3(Game& g, const Vec3& a, const Vec3& b, std::string_view colour = "#45e66b",
           double width = 1);
// The same against a view taken once by the caller.
void line3(Game& g, const View& view, const Vec3& a, const Vec3& b,
           std::string_view colour = "#45e66b", double width = 1);
// Strokes the open line batch, if any.
void flushLines(Game& g);
// Forgets any open batch; for a freshly cleared g.combat.
void resetLines(Game& g);

// Draws mesh m at a placement, scaled uniformly by s.
void mesh(Game& g, const Mesh& m, const Placement& at, double s = 1,
          std::string_view colour = "#71ff87");
// Enemy vehicles stand on the terrain.
void mesh(Game& g, const Mesh& m, const Foe& o, double s = 1, std::string_view colour = "#71ff87");
// Ground objects are drawn from height 0 even on a hill.
void mesh(Game& g, const Mesh& m, const Prop& o, double s = 1, std::string_view colour = "#71ff87");

// The clipping rule on two camera-space ends, then the batched stroke.
void cameraSegment(Game& g, Vec3 a, Vec3 b, std::string_view colour, double width);

}  // namespace game
