/*
 * Turns collisions with the ground into a flag on the nearest PlayerScript above the leg, raised
 * on contact and lowered when it ends.
 */
#include "olderbodies/LegGraundCheck.h"

#include "olderbodies/PlayerScript.h"
#include "platform/physics2d.h"
#include "platform/scene.h"

namespace tv {

namespace {
bool isGround(const Collision2D& c) { return c.collider && c.collider->tag() == "ground"; }
}  // namespace

void LegGraundCheck::onCollisionEnter2D(const Collision2D& c) {
  if (isGround(c)) set(true);
}

void LegGraundCheck::onCollisionExit2D(const Collision2D& c) {
  if (isGround(c)) set(false);
}

void LegGraundCheck::set(bool down) {
  // The climb starts at this object and ends at the first PlayerScript, so a leg may hang at any
  // depth.
  for (GameObject* o = &gameObject(); o; o = o->parent()) {
    if (auto* ps = o->getComponent<PlayerScript>()) {
      if (LeftOrLeg)
        ps->LeftOnGraund(down);
      else
        ps->RightOnGraound(down);
      return;
    }
  }
}

}  // namespace tv
