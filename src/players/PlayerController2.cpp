#include "players/PlayerController2.h"

#include "platform/physics3d.h"
#include "platform/scene.h"

namespace tv {

void PlayerController2::awake() {
  // The scene builds the body standing upright; that pose is what a reset returns to.
  rest_.clear();
  for (Rigidbody* rb : gameObject().getComponentsInChildren<Rigidbody>(true)) {
    Transform& t = rb->transform();
    rest_.push_back({&t, t.localPosition(), t.localRotation()});
  }
}

void PlayerController2::KickHold() { kickHeld = true; }

void PlayerController2::shootForceFuncChanger() {
  if (shootForceEnableFlag) startRoutine("shootForceNumChanger", flagLock(shootForceEnableFlag, 1.5));
}

void PlayerController2::yikilFunc() {}

void PlayerController2::KickRelease() { kickHeld = false; }

void PlayerController2::resetPlayerPhysicsValues() {
  transform().setLocalRotation(identityQuat());
  for (const RestPose& r : rest_) {
    r.part->setLocalPosition(r.localPosition);
    r.part->setLocalRotation(r.localRotation);
    if (auto* rb = r.part->gameObject().getComponent<Rigidbody>()) {
      rb->setVelocity(Vec3(0.0f));
      rb->setAngularVelocity(Vec3(0.0f));
    }
  }
  kickHeld = false;
}

}  // namespace tv
