/*
 * Turns trigger contact with the pitch into a foot flag on the parent's PlayerController, which
 * needs one raised before it jumps or leans back upright.
 */
#include "olderbodies/GroundCheck.h"

#include "olderbodies/PlayerController.h"
#include "platform/physics2d.h"
#include "platform/scene.h"

namespace tv {

void GroundCheck::onTriggerStay2D(Collider2D& other) {
  if (other.tag() == "Ground") set(true);
}

void GroundCheck::onTriggerExit2D(Collider2D& other) {
  if (other.tag() == "Ground") set(false);
}

void GroundCheck::set(bool down) {
  // Only the direct parent is asked, so a foot nested deeper reports nothing.
  GameObject* parent = gameObject().parent();
  PlayerController* pc = parent ? parent->getComponent<PlayerController>() : nullptr;
  if (!pc) return;
  (isLeft ? pc->leftOnGround : pc->rightOnGround) = down;
}

}  // namespace tv
