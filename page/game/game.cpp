/*
 * Names the modes as text and builds props numbered from the page-wide id counter.
 */
#include "game/game.h"

namespace game {

const char* modeName(Mode m) {
  switch (m) {
    case Mode::Demo:
      return "demo";
    case Mode::Intro:
      return "intro";
    case Mode::Play:
      return "play";
    case Mode::Warp:
      return "warp";
  }
  return "demo";
}

Prop newProp(Game& g, PropType type, double x, double z, double r) {
  Prop o;
  // Ids start at 1, leaving 0 to mean none.
  o.id = g.page.nextId++;
  o.type = type;
  o.x = x;
  o.z = z;
  o.r = r;
  return o;
}

}  // namespace game
