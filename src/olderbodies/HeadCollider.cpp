#include "olderbodies/HeadCollider.h"

#include "platform/physics2d.h"

namespace tv {

void HeadCollider::onCollisionEnter2D(const Collision2D& c) {
  // The comparison is all there is: nothing in the game acts on a head touch of these bodies.
  [[maybe_unused]] const bool sameTag = c.collider && c.collider->tag() == tag;
}

}  // namespace tv
