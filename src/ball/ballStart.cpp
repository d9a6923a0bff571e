#include "ball/ballStart.h"

#include "match/MainScript.h"
#include "platform/physics3d.h"
#include "platform/scene.h"

namespace tv {

void ballStart::start() {
  rb_ = gameObject().getComponent<Rigidbody>();
  if (GameObject* mainObj = scene().find("MainObj")) main_ = mainObj->getComponent<MainScript>();
}

void ballStart::startFade() {
  if (!rb_) rb_ = gameObject().getComponent<Rigidbody>();
  rb_->setKinematic(true);
  startRoutine("startFading", startFading());
}

void ballStart::stopFade() {
  stopRoutine("startFading");
  if (ballMesh) ballMesh->setActive(true);  // a stopped blink never leaves the ball invisible
}

void ballStart::ballMinZSyncFunc() {
  if (!ballMinZSync) return;
  startRoutine("ballMinZSyncNumChanger", flagLock(ballMinZSync, 0.2));
}

Routine ballStart::startFading() {
  ilkVurus = true;
  ilkCarpis = true;
  topYereCarpti = false;
  rb_->setMass(ballStartMass);
  co_await WaitSeconds{kBlinkStep};
  // Three blinks: hide and show, each half lasting one step.
  for (int i = 0; i < 6; ++i) {
    if (ballMesh) ballMesh->setActive(i % 2 == 1);
    co_await WaitSeconds{kBlinkStep};
  }
  rb_->setKinematic(false);
}

}  // namespace tv
