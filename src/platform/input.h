#pragma once
// Keys as the game reads them: held, pressed this frame, released this frame. The window
// feeds real key events; tests and the headless loop press keys directly.
#include <array>
#include <cstddef>

namespace tv {

enum class Key : std::size_t {
  Escape,
  Space,
  Return,
  Y,
  Q,
  W,
  A,
  D,
  J,
  L,
  S,
  K,
  Up,
  Down,
  Left,
  Right,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  M,
  R,
  T,
  Count
};

class Input {
 public:
  bool getKey(Key k) const { return held_[idx(k)]; }
  bool getKeyDown(Key k) const { return down_[idx(k)]; }
  bool getKeyUp(Key k) const { return up_[idx(k)]; }

  // Events land in the next frame's readings.
  void press(Key k) { pendingDown_[idx(k)] = true; }
  void release(Key k) { pendingUp_[idx(k)] = true; }
  // Press and release within one frame, as a tap of the back key.
  void tap(Key k) {
    press(k);
    release(k);
  }

  void beginFrame() {
    for (std::size_t i = 0; i < kCount; ++i) {
      down_[i] = pendingDown_[i];
      up_[i] = pendingUp_[i];
      if (down_[i]) held_[i] = true;
      if (up_[i] && !down_[i]) held_[i] = false;
      pendingDown_[i] = pendingUp_[i] = false;
    }
    // A tap is held for its own frame only.
    for (std::size_t i = 0; i < kCount; ++i) {
      if (down_[i] && up_[i]) tapRelease_[i] = true;
    }
  }
  void endFrame() {
    for (std::size_t i = 0; i < kCount; ++i) {
      if (tapRelease_[i]) held_[i] = false;
      tapRelease_[i] = false;
    }
  }

 private:
  static constexpr std::size_t kCount = static_cast<std::size_t>(Key::Count);
  static constexpr std::size_t idx(Key k) { return static_cast<std::size_t>(k); }
  std::array<bool, kCount> held_{}, down_{}, up_{}, pendingDown_{}, pendingUp_{}, tapRelease_{};
};

}  // namespace tv
