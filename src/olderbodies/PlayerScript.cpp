/*
 * Runs a puncher from one key. A press sets all four arm motors to their hit speeds and, on the
 * ground, pushes the body off it; the release sets the pull speeds. start() must have found the
 * parts by name first, since a part left null is skipped silently. Each frame the leg flags are
 * folded into onGraound, which both the hop and the self-righting read, and PunchArrived switches
 * the righting off for a while.
 */
#include "olderbodies/PlayerScript.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace tv {

Rigidbody2D* PlayerScript::body() const { return gameObject().getComponent<Rigidbody2D>(); }

float PlayerScript::bodyAngle() const { return transform().eulerAngles().z; }

GameObject* PlayerScript::findPart(const char* path) const {
  // A path of child names below this object, "/" between them.
  const Transform* t = &transform();
  std::string_view rest(path);
  // "RightArm/Leg1" takes two rounds: find RightArm, leaving "Leg1", then find Leg1, leaving
  // nothing. A missing child makes t null and ends the walk.
  while (t && !rest.empty()) {
    const size_t slash = rest.find('/');
    t = t->find(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  }
  // An empty path never leaves this object and yields null like a missing part, rather than the
  // body itself.
  return t && t != &transform() ? &t->gameObject() : nullptr;
}

HingeJoint2D* PlayerScript::jointOf(GameObject* part) {
  return part ? part->getComponent<HingeJoint2D>() : nullptr;
}

void PlayerScript::setSpeed(GameObject* part, float speed) {
  if (HingeJoint2D* j = jointOf(part)) j->motor.motorSpeed = speed;
}

void PlayerScript::start() {
  if (Rigidbody2D* rb = body()) rb->setCenterOfMass(Vec2(0.0f, -3.0f));
  // Set before the lambda below copies normalMotor, or the joints would miss this torque.
  normalMotor.maxMotorTorque = 100.0f;
  rightUpperArm = findPart("RightArm");
  rightDownArm = findPart("RightArm/Leg1");
  leftUpperArm = findPart("LeftArm");
  leftDownArm = findPart("LeftArm/Leg1");
  mouth = findPart("Head/Mouth");
  if (HingeJoint2D* j = jointOf(rightDownArm)) j->useMotor = true;
  if (HingeJoint2D* j = jointOf(rightUpperArm)) j->useMotor = true;
  const float s = static_cast<float>(sign);
  auto rest = [this](GameObject* part, float speed) {
    if (HingeJoint2D* j = jointOf(part)) {
      JointMotor2D m = normalMotor;
      m.motorSpeed = speed;
      j->motor = m;
    }
  };
  rest(rightDownArm, -100.0f * s);
  rest(rightUpperArm, 100.0f * s);
  rest(leftDownArm, -100.0f * s);
  rest(leftUpperArm, 100.0f * s);
}

void PlayerScript::update() {
  if (!sleepOnGraund) HaciYatmaz();
  const Input& in = engine().input();
  if (in.getKeyDown(Key::Right)) {
    lor = !lor;
    if (!mouths.empty())
      showMouth(static_cast<size_t>(
          engine().random().rangeExclusive(0, static_cast<int>(mouths.size()))));
    LeftHit();
    RightHit();
    punching = true;
    if (onGraound) {
      if (Rigidbody2D* rb = body()) {
        const Vec3 up = transform().up();
        rb->addForce(Vec2(up.x * 3000.0f, std::abs(up.y) * 3000.0f));
      }
    }
  }
  if (in.getKeyUp(Key::Right)) {
    RightPull();
    LeftPull();
    punching = false;
    // Picture 1 is the one a release returns to; with a single picture there is nothing to go back
    // to.
    if (mouths.size() > 1) showMouth(1);
  }
  // Updated last, so the righting and the hop above work with the previous frame's value.
  onGraound = leftOnGraund || rightOnGraound;
}

void PlayerScript::showMouth(size_t index) {
  if (!mouth || index >= mouths.size()) return;
  if (auto* r = mouth->getComponent<MeshRenderer>()) r->material.texture = mouths[index];
}

void PlayerScript::LeftHit() {
  // With sign = 1 the lower arm gets 900 and the upper -1000; sign = -1 mirrors both.
  setSpeed(leftDownArm, 900.0f * static_cast<float>(sign));
  setSpeed(leftUpperArm, -1000.0f * static_cast<float>(sign));
}

void PlayerScript::RightHit() {
  setSpeed(rightDownArm, 900.0f * static_cast<float>(sign));
  setSpeed(rightUpperArm, -1000.0f * static_cast<float>(sign));
}

void PlayerScript::LeftPull() {
  setSpeed(leftDownArm, -1000.0f * static_cast<float>(sign));
  setSpeed(leftUpperArm, 1000.0f * static_cast<float>(sign));
}

void PlayerScript::RightPull() {
  setSpeed(rightDownArm, -1000.0f * static_cast<float>(sign));
  setSpeed(rightUpperArm, 1000.0f * static_cast<float>(sign));
}

void PlayerScript::PunchIt() {
  LeftHit();
  RightHit();
}

void PlayerScript::PullIt() {
  LeftPull();
  RightPull();
}

void PlayerScript::HaciYatmaz() {
  logLine(onGraound ? "True" : "False");
  Rigidbody2D* rb = body();
  if (!rb) return;
  if (onGraound) {
    const float a = bodyAngle();
    // The two sides push opposite ways: at 20 degrees the torque is 2 * -70 = -140, at 340 degrees
    // it is 2 * 70 = 140. Between 100 and 260 there is none.
    if (a > 0.0f && a < 100.0f)
      rb->addTorque((a / 10.0f) * -70.0f);
    else if (a > 260.0f && a < 360.0f)
      rb->addTorque(((360.0f - a) / 10.0f) * 70.0f);
  }
  rb->setAngularVelocity(std::clamp(rb->angularVelocity(), -kMaxAngularSpeed, kMaxAngularSpeed));
}

void PlayerScript::PunchArrived() {
  // Suspends the whole of HaciYatmaz, so the spin limit is off too until SleepCD clears the flag.
  sleepOnGraund = true;
  startRoutine("SleepCD", SleepCD());
}

Routine PlayerScript::SleepCD() {
  co_await WaitSeconds{engine().random().range(1.0f, 3.0f)};
  sleepOnGraund = false;
}

}  // namespace tv
