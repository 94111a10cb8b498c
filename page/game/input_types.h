// The held controls: keys and pseudo-keys held down, and the two track sticks.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>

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
  // The pointer that holds each stick: a stick follows only the finger that grabbed it.
  std::array<std::optional<int>, 2> stickOwners{};
};

// One reading of a gamepad with the standard layout.
struct PadState {
  bool connected = false;
  std::array<float, 4> axes{};      // left x, left y, right x, right y; down is +
  std::array<float, 17> buttons{};  // 0 .. 1
};

// Buttons of the standard layout the game uses.
enum class PadButton : uint8_t {
  LeftShoulder = 4,
  RightShoulder = 5,
  LeftTrigger = 6,
  RightTrigger = 7,
  Start = 9
};

}  // namespace game
