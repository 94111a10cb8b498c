// The held controls: keys and pseudo-keys held down, and the two track sticks.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

namespace game {

// The keys the game records while held, and the fire buttons' pseudo-keys.
enum class HeldKey : uint8_t {
  Q,
  O,
  W,
  A,
  S,
  L,
  ArrowUp,
  ArrowDown,
  ArrowLeft,
  ArrowRight,
  Space,
  M,
  X,
  CannonFire,
  RocketFire,
  LaserFire,
  Count
};

class KeySet {
 public:
  bool has(HeldKey k) const { return bits_.test(index(k)); }
  void press(HeldKey k) { bits_.set(index(k)); }
  void release(HeldKey k) { bits_.reset(index(k)); }
  void clear() { bits_.reset(); }
  bool empty() const { return bits_.none(); }

 private:
  static std::size_t index(HeldKey k) { return static_cast<std::size_t>(k); }
  std::bitset<static_cast<std::size_t>(HeldKey::Count)> bits_;
};

struct Input {
  KeySet keys;
  std::array<double, 2> sticks{0, 0};  // left and right track, -1 .. 1
};

}  // namespace game
