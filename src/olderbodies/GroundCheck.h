#pragma once
// The trigger under each foot of the older kicker: tells the body above whether that foot is on
// the pitch (an object tagged "Ground").
#include "platform/component.h"

namespace tv {

class PlayerController;

class GroundCheck : public ComponentT<GroundCheck> {
 public:
  bool isLeft = false;  // scene

  void onTriggerStay2D(Collider2D& other) override;
  void onTriggerExit2D(Collider2D& other) override;

 private:
  void set(bool down);
};

}  // namespace tv
