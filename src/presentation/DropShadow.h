#pragma once
// A shadow blob that keeps to its rest spot under its parent, just below it in world space.
#include "platform/component.h"
#include "platform/math.h"

namespace tv {

class DropShadow : public ComponentT<DropShadow> {
 public:
  Vec3 zeropos{-0.1f, 0.2f, 0.0f};
  void update() override;
};

}  // namespace tv
