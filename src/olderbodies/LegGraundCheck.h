#pragma once
// On each leg of the older puncher: tells the body above it whether that leg touches the
// ground (a collider tagged "ground", lower case).
#include "platform/component.h"

namespace tv {

class PlayerScript;

class LegGraundCheck : public ComponentT<LegGraundCheck> {
 public:
  bool LeftOrLeg = false;  // scene; true for the left leg

  void onCollisionEnter2D(const Collision2D& c) override;
  void onCollisionExit2D(const Collision2D& c) override;

 private:
  void set(bool down);
};

}  // namespace tv
