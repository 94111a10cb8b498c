/*
 * Gives fixed lower-case or capital words for the world's enumerations: shapes, features, parent
 * bodies, landmarks and props. The functions are pure lookups that share no state and return
 * static strings, so a caller may keep the pointer and must not free it. A value outside its
 * enumeration gets a fallback word, never a null pointer.
 */
#include "game/world_types.h"

namespace game {

const char* worldShapeName(WorldShape s) {
  switch (s) {
    case WorldShape::Rock:
      return "rock";
    case WorldShape::Pyr:
      return "pyr";
    case WorldShape::Cube:
      return "cube";
  }
  return "rock";
}

const char* featureKindName(FeatureKind k) {
  // Indexed by the enumerator's value, so the words must stay in FeatureKind's declaration order:
  // Mesa is 3 and gives "mesa". A kind inserted midway without its word here would shift the names
  // after it.
  static constexpr const char* names[] = {"slab",     "spire",     "spireLow", "mesa",
                                          "platform", "ringspire", "crystal",  "fin",
                                          "pod",      "arch",      "stoneTree"};
  const auto i = static_cast<std::size_t>(k);
  return i < std::size(names) ? names[i] : "slab";
}

const char* parentBodyName(ParentBody b) {
  switch (b) {
    case ParentBody::None:
      return "";
    case ParentBody::Earth:
      return "EARTH";
    case ParentBody::Jupiter:
      return "JUPITER";
    case ParentBody::Saturn:
      return "SATURN";
    case ParentBody::Neptune:
      return "NEPTUNE";
    case ParentBody::Charon:
      return "CHARON";
  }
  return "";
}

const char* specialKindName(SpecialKind k) {
  switch (k) {
    case SpecialKind::Volcano:
      return "volcano";
    case SpecialKind::Geyser:
      return "geyser";
    case SpecialKind::Wreck:
      return "wreck";
  }
  return "wreck";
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
