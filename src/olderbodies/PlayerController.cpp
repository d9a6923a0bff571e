/*
 * Drives a hinged body from one key. A press reaches KickHold, which jumps if a foot is down and
 * the cooldown is over, then sets the motors one way; the release reverses them through
 * KickRelease. Each physics step, fixedUpdate turns the foot flags written from outside into a
 * righting torque and limits the spin. Freezing and resetting work on parts found by name, so the
 * rig's child names matter.
 */
#include "olderbodies/PlayerController.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/scene.h"
#include "presentation/effectController.h"

namespace tv {

namespace {
// The parts that freezing and resetting stop; freezing also holds "RightLeg" (the kicking leg
// of the scene's rig), which it does not stop.
constexpr const char* kStoppedParts[] = {"LeftLeg", "LeftArm", "RightArm", "Head"};
}  // namespace

Rigidbody2D* PlayerController::body() const { return gameObject().getComponent<Rigidbody2D>(); }

Rigidbody2D* PlayerController::childBody(const char* name) const {
  Transform* t = transform().find(name);
  return t ? t->gameObject().getComponent<Rigidbody2D>() : nullptr;
}

bool PlayerController::isRed() const {
  const std::string& n = gameObject().name();
  return n == "RedPlayer1" || n == "RedPlayer2";
}

bool PlayerController::isGoalkeeper() const {
  const std::string& n = gameObject().name();
  return n == "RedPlayer1" || n == "BluePlayer1";
}

float PlayerController::bodyAngle() const { return transform().eulerAngles().z; }

void PlayerController::onEnable() {
  if (Rigidbody2D* rb = body()) rb->setCenterOfMass(Vec2(0.3f, -1.0f));
}

void PlayerController::start() {
  motor2d.maxMotorTorque = 400.0f;
  motor2del1.maxMotorTorque = 70.0f;
  motor2del2.maxMotorTorque = 70.0f;
  startRoutine("startfixer", startfixer());
}

// Calls the same KickHold as the key, so a foot already down at this moment makes the body hop as
// well.
Routine PlayerController::startfixer() {
  // One press and release puts every motor into its rest direction.
  KickHold();
  co_await WaitSeconds{0.05};
  KickRelease();
}

void PlayerController::update() {
  const Input& in = engine().input();
  if (in.getKeyDown(Key::Space)) KickHold();
  if (in.getKeyUp(Key::Space)) KickRelease();
}

void PlayerController::fixedUpdate() {
  Rigidbody2D* rb = body();
  if (!rb) return;
  if (leftOnGround || rightOnGround) {
    const float a = bodyAngle();
    // With balance_factor -50, a lean of 20 degrees gives -50 * 20 / 10 = -100, and 340 degrees,
    // the same lean the other way, gives +100. From 100 to 260 degrees no torque is added.
    if (a > 0.0f && a < 100.0f)
      rb->addTorque(balance_factor * a / 10.0f);
    else if (a > 260.0f && a < 360.0f)
      rb->addTorque(balance_factor * (360.0f - a) / -10.0f);
  }
  // Outside the foot test, so the limit holds in the air too.
  rb->setAngularVelocity(std::clamp(rb->angularVelocity(), -kMaxAngularSpeed, kMaxAngularSpeed));
}

void PlayerController::KickHold() {
  // The foot flags may still be up just after take-off; the 0.1 s cooldown keeps a quick second
  // press from adding another push.
  if (!jumpOnCD && (leftOnGround || rightOnGround)) {
    if (Rigidbody2D* rb = body()) {
      const Vec3 up = transform().up();
      // abs keeps the vertical push upward even when the body is upside down. With ziplama_factor
      // 100 and up (0.6, 0.8) the force is (66, 80).
      rb->addForce(Vec2(up.x * 1.1f * ziplama_factor, std::abs(up.y) * ziplama_factor));
    }
    jumpOnCD = true;
    if (GameObject* source = scene().find("effectSource"))
      if (auto* fx = source->getComponent<effectController>()) fx->PlayJump();
    startRoutine("PlayerControllerCD", PlayerControllerCD());
  }
  // Outside the jump test, so the limbs swing in the air and during the cooldown too.
  setMotors(1.0f);
}

void PlayerController::KickRelease() { setMotors(-1.0f); }

Routine PlayerController::PlayerControllerCD() {
  co_await WaitSeconds{0.1};
  jumpOnCD = false;
}

void PlayerController::setMotors(float s) {
  // With guc_factor -1100, a press (s = 1) gives a red body's leg 1100 and its arms -1540; other
  // bodies get -1100 and 1540. A release flips the signs.
  const float g = guc_factor;
  if (isRed()) {
    motor2d.motorSpeed = -g * s;
    motor2del1.motorSpeed = 1.4f * g * s;
    motor2del2.motorSpeed = 1.4f * g * s;
  } else {
    motor2d.motorSpeed = g * s;
    motor2del1.motorSpeed = -1.4f * g * s;
    motor2del2.motorSpeed = -1.4f * g * s;
  }
  // The joints hold copies of the motor fields, so new speeds reach them only by assigning again
  // here.
  hingeJoints = gameObject().getComponentsInChildren<HingeJoint2D>();
  if (isGoalkeeper()) {
    for (HingeJoint2D* j : hingeJoints) {
      if (!j->connectedBody) continue;
      const std::string& to = j->connectedBody->gameObject().name();
      if (to == "LeftArm")
        j->motor = motor2del1;
      else if (to == "RightArm")
        j->motor = motor2del2;
    }
  }
  if (tekmebacak)
    if (auto* leg = tekmebacak->getComponent<HingeJoint2D>()) leg->motor = motor2d;
}

void PlayerController::freezePlayer() { setFrozen(true); }

void PlayerController::unfreezePlayer() { setFrozen(false); }

// Stops the body and the parts that swing, then pins them (frozen) or frees them; the right leg
// is pinned and freed with them but keeps its motion.
void PlayerController::setFrozen(bool frozen) {
  for (const char* name : kStoppedParts) {
    if (Rigidbody2D* rb = childBody(name)) {
      rb->setVelocity(Vec2(0.0f));
      rb->setAngularVelocity(0.0f);
    }
  }
  if (Rigidbody2D* rb = body()) {
    rb->setVelocity(Vec2(0.0f));
    rb->setAngularVelocity(0.0f);
  }
  for (const char* name : kStoppedParts)
    if (Rigidbody2D* rb = childBody(name)) rb->setKinematic(frozen);
  if (Rigidbody2D* rb = childBody("RightLeg")) rb->setKinematic(frozen);
  if (Rigidbody2D* rb = body()) rb->setKinematic(frozen);
}

// Parts are straightened relative to their parents, the body in world space; positions stay
// untouched.
void PlayerController::resetPlayerPhysicsValues() {
  for (const char* name : kStoppedParts) {
    Transform* t = transform().find(name);
    if (!t) continue;
    t->setLocalRotation(identityQuat());
    if (auto* rb = t->gameObject().getComponent<Rigidbody2D>()) {
      rb->setVelocity(Vec2(0.0f));
      rb->setAngularVelocity(0.0f);
    }
  }
  if (Rigidbody2D* rb = body()) {
    rb->setVelocity(Vec2(0.0f));
    rb->setAngularVelocity(0.0f);
  }
  transform().setRotation(identityQuat());
}

}  // namespace tv
