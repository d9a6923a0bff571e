#pragma once
// The head sensor of the older bodies' generation: it compares what touches it with a tag and
// acts on nothing.
#include <string>

#include "platform/component.h"

namespace tv {

class HeadCollider : public ComponentT<HeadCollider> {
 public:
  std::string tag;  // scene

  void onCollisionEnter2D(const Collision2D& c) override;
};

}  // namespace tv
