// The sector's props change only through these functions: each change counts up
// the props' version, so the index that the collision tests scan every step is
// rebuilt after it, and never describes a list that has moved on.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/game.h"

namespace game {

void addProp(Sector& s, Prop p);
// Replaces the whole list, as a test scene or a rebuilt sector does.
void setProps(Sector& s, std::vector<Prop> props);
// Removes the prop with this id; nothing when there is none.
void removeProp(Sector& s, uint32_t id);
// Removes every prop the predicate picks.
template <class Pick>
void removePropsIf(Sector& s, Pick pick) {
  std::erase_if(s.props, pick);
  ++s.propsVersion;
}

// The props' compact bounds and x order, current with the list.
const PropIndex& propIndex(const Sector& s);

// Calls visit(i, bound) for every prop whose centre lies in [loX, hiX], in
// order of x, not of the list: a caller that keeps one of several equal
// answers must break the tie by index itself.
template <class Visit>
void forPropsInX(const PropIndex& index, double loX, double hiX, Visit visit) {
  const auto first = std::lower_bound(index.byX.begin(), index.byX.end(), loX,
                                      [&](uint32_t i, double x) { return index.bounds[i].x < x; });
  for (auto it = first; it != index.byX.end(); ++it) {
    const PropBound& b = index.bounds[*it];
    if (b.x > hiX) break;
    visit(*it, b);
  }
}

}  // namespace game
