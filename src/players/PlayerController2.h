#pragma once
// One player body: a stack of jointed parts under the object "BluePlayer1" and its kin.
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace tv {

class Rigidbody;
class Transform;

class PlayerController2 : public ComponentT<PlayerController2> {
 public:
  bool kickHeld = false;  // the button is held: jump and leg swing
  bool shootForceEnableFlag = true;  // this player's kick may be boosted into a power shot
  bool isShootingNow = false;        // the leg is out
  bool isStunnedKafaPunch = false;   // a head stun is running

  void shootForceFuncChanger();  // closes shootForceEnableFlag for 1.5 s
  void yikilFunc();              // knocks the player down: the head stun

  void awake() override;
  void KickHold();
  void KickRelease();
  // Stops all motion of the body and its parts and stands it upright at its rest pose.
  void resetPlayerPhysicsValues();

 private:
  struct RestPose {
    Transform* part;
    Vec3 localPosition;
    Quat localRotation;
  };
  std::vector<RestPose> rest_;
};

}  // namespace tv
