#pragma once
// The older-body puncher: Right Arrow throws both arms by their hinge motors and hops it forward
// off the ground, and like a roly-poly toy it pulls itself upright while a leg is down.
#include <vector>

#include "platform/component.h"
#include "platform/physics2d.h"
#include "platform/render.h"

namespace tv {

class GameObject;

class PlayerScript : public ComponentT<PlayerScript> {
 public:
  // ---- Fields, in declaration order ----
  GameObject* rightUpperArm = nullptr;  // "RightArm", found before the first frame
  GameObject* rightDownArm = nullptr;   // "RightArm/Leg1"
  GameObject* leftUpperArm = nullptr;   // "LeftArm"
  GameObject* leftDownArm = nullptr;    // "LeftArm/Leg1"
  GameObject* mouth = nullptr;          // "Head/Mouth"
  JointMotor2D normalMotor;             // template of the arms' rest motors
  bool rigthPunch = false;              // not used
  bool leftPunch = false;               // not used
  bool lor = false;                     // flips at each punch
  bool punching = false;
  int sign = 1;                    // mirrors all arm motors
  std::vector<TexturePtr> mouths;  // mouth pictures; scene
  bool leftOnGraund = false;       // set by LegGraundCheck
  bool rightOnGraound = false;     // set by LegGraundCheck
  bool onGraound = false;          // either leg down
  bool sleepOnGraund = false;      // no self-righting

  static constexpr float kMaxAngularSpeed = 20.0f;  // degrees per second

  bool LeftOnGraund() const { return leftOnGraund; }
  void LeftOnGraund(bool v) { leftOnGraund = v; }
  bool RightOnGraound() const { return rightOnGraound; }
  void RightOnGraound(bool v) { rightOnGraound = v; }

  // ---- Lifecycle ----
  void start() override;
  void update() override;

  // ---- Arms ----
  void PunchIt();
  void PullIt();
  void LeftHit();
  void RightHit();
  void LeftPull();
  void RightPull();

  // ---- Falling ----
  void PunchArrived();  // knocked: no self-righting for 1 to 3 s
  void HaciYatmaz();    // the self-righting torque
  Routine SleepCD();

  // The body's angle about z in degrees, 0 <= angle < 360.
  float bodyAngle() const;

 private:
  Rigidbody2D* body() const;
  GameObject* findPart(const char* path) const;
  static HingeJoint2D* jointOf(GameObject* part);
  static void setSpeed(GameObject* part, float speed);
  void showMouth(size_t index);
};

}  // namespace tv
