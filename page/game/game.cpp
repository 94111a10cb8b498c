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
  o.id = g.nextId++;
  o.type = type;
  o.x = x;
  o.z = z;
  o.r = r;
  return o;
}

const char* propTypeName(PropType t) {
  switch (t) {
    case PropType::Rock:
      return "rock";
    case PropType::Cube:
      return "cube";
    case PropType::Cover:
      return "cover";
    case PropType::Turret:
      return "turret";
    case PropType::Target:
      return "target";
    case PropType::ImpactRim:
      return "impactRim";
  }
  return "rock";
}

}  // namespace game
