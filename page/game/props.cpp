/*
 * Each change to the prop list raises its version, and propIndex rebuilds its cached bounds and x
 * order when that version differs.
 */
#include "game/props.h"

#include <utility>

namespace game {

void addProp(Sector& s, Prop p) {
  s.props.push_back(std::move(p));
  ++s.propsVersion;
}

void setProps(Sector& s, std::vector<Prop> props) {
  s.props = std::move(props);
  ++s.propsVersion;
}

void removeProp(Sector& s, uint32_t id) {
  // The version rises even when no id matches, so the next lookup rebuilds.
  removePropsIf(s, [id](const Prop& q) { return q.id == id; });
}

const PropIndex& propIndex(const Sector& s) {
  PropIndex& index = s.propIndex;
  // The size check also catches a change that bypassed these functions.
  if (index.version == s.propsVersion && index.bounds.size() == s.props.size()) return index;
  index.bounds.clear();
  index.byX.clear();
  index.maxR = 0;
  index.maxSz = 1;
  for (const Prop& o : s.props) {
    index.byX.push_back(static_cast<uint32_t>(index.bounds.size()));
    index.bounds.push_back({o.x, o.z, o.r, o.sz});
    index.maxR = std::max(index.maxR, o.r);
    index.maxSz = std::max(index.maxSz, o.sz);
  }
  // Equal x falls back to list position, which fixes the order: x of 5, 2, 5 gives 1, 0, 2.
  std::sort(index.byX.begin(), index.byX.end(), [&](uint32_t a, uint32_t b) {
    return index.bounds[a].x < index.bounds[b].x ||
           (index.bounds[a].x == index.bounds[b].x && a < b);
  });
  index.version = s.propsVersion;
  return index;
}

}  // namespace game
