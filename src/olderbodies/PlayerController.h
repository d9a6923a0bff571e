#pragma once
// The older-body kicker: a body of boxes on hinge joints that jumps and swings its kicking leg
// and arms by joint motors while Space is held, and leans back upright while a foot is down.
#include <vector>

#include "platform/component.h"
#include "platform/physics2d.h"

namespace tv {

class GameObject;

class PlayerController : public ComponentT<PlayerController> {
  // ---- Fields, in declaration order ----
  float balance_factor = -50.0f;

 public:
  float ziplama_factor = 0.0f;  // jump strength; scene

 private:
  float guc_factor = -1100.0f;  // motor speed of a kick, degrees per second
  JointMotor2D motor2d;         // the kicking leg's
  JointMotor2D motor2del1;      // a goalkeeper's left arm's
  JointMotor2D motor2del2;      // a goalkeeper's right arm's

 public:
  std::vector<HingeJoint2D*> hingeJoints;  // the body's hinge joints, refreshed at each press
  GameObject* tekmebacak = nullptr;        // the kicking leg, whose hinge motor is motor2d
  GameObject* tekmeel1 = nullptr;          // scene; not used
  GameObject* tekmeel2 = nullptr;          // scene; not used
  bool jumpOnCD = false;
  bool leftOnGround = false;   // set by GroundCheck
  bool rightOnGround = false;  // set by GroundCheck

  static constexpr float kMaxAngularSpeed = 7.0f;  // degrees per second

  // ---- Lifecycle ----
  void onEnable() override;
  void start() override;
  void update() override;
  void fixedUpdate() override;

  // ---- Press and release ----
  void KickHold();
  void KickRelease();
  Routine startfixer();
  Routine PlayerControllerCD();

  void freezePlayer();
  void unfreezePlayer();
  void resetPlayerPhysicsValues();

  // Red bodies turn their motors the other way round.
  bool isRed() const;
  bool isGoalkeeper() const;
  // The body's angle about z in degrees, 0 <= angle < 360.
  float bodyAngle() const;

 private:
  void setFrozen(bool frozen);
  void setMotors(float sign);
  Rigidbody2D* body() const;
  Rigidbody2D* childBody(const char* name) const;
};

}  // namespace tv
