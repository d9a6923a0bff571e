#pragma once
// One player body: a stack of jointed parts under the object "BluePlayer1" and its kin. It jumps
// and swings its kicking leg on a press, keeps itself upright each physics step, falls when a
// hard ball hits its head and takes the pushes of kicks that land on it.
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/tween.h"

namespace tv {

class Rigidbody;
class Transform;
class GameObject;
class CharacterJoint;
class effectController;

class PlayerController2 : public ComponentT<PlayerController2> {
 public:
  // ---- Fields, in declaration order ----
  std::vector<GameObject*> physicsParts_;  // the jointed parts: legs, arms, spine, head
  std::vector<Rigidbody*> partBodies_;     // their bodies, in the same order...
  std::vector<GameObject*> partBodiesOf_;  // ... found for these parts
  std::vector<float> partsMassValue;  // base mass of each part, recorded before the first frame
  float massMultiplier = 2.0f;
  Vec2 balanceUpLimits{0.0f};    // pitch window (low, high) of the first balance torque; scene
  Vec2 balanceDownLimits{0.0f};  // pitch window of the second balance torque; scene
  Vec3 tekmeYemeFactor{0.0f};    // push given to a body hit by a kick
  Vec3 transformPower{0.0f};     // z: the striker's lean factor for the along-pitch share of a jump
  float playerGoalAuterForce = 1.06f;
  float vector3UpY = 1.16f;
  float balance_factor = -50.0f;
  float ziplama_factor = 0.0f;     // jump strength; scene
  float ziplama_factorGK_ = 0.0f;  // goalkeeper's jump strength inside its own goal area; scene
  float balancePercentFactor = 10.0f;
  float maxAngular = 1.4f;   // clamp of the body's angular speed about x, rad/s
  float maxVelocity = 8.2f;  // clamp of the body's speed along z
  float legShootTime = 0.35f;
  float legReleaseTime = 0.35f;
  float kafaHeadShotTorq = 4000.0f;
  float spammingBalanceForce = 0.0f;  // scene
  bool isOnGroundCertainlyFlag = true;
  bool isOnGroundCertainly = false;
  bool centerOffMassChange = true;
  bool partsMassChange = true;
  bool partsMassChange2 = true;
  bool partsMassChange3 = true;
  bool shadowFollowEnabled = false;
  bool jumpOnCD = false;
  bool leftLegOnGround = false;
  bool rightLegOnGround = false;
  bool balanceToBalance = true;      // cleared during a head stun
  bool balanceToBalance2 = true;     // cleared by the kick pause
  bool balanceToBalance3 = true;     // cleared by the landing pause
  bool balanceToBalance4 = true;     // cleared by the reset pause; blocks only the landing pause
  bool shootForceEnableFlag = true;  // this player's kick may be boosted into a power shot
  bool isShootingNow = false;        // the leg is out
  bool isStunnedKafaPunch = false;   // a head stun is running
  bool kickSoundEnableFlag = true;
  bool kickFriendSoundEnableFlag = true;
  bool oneYatik = false;             // leaning forward, towards the side's attacking direction
  bool arkayaYatik = false;          // leaning back
  GameObject* shooterLeg = nullptr;  // the kicking lower leg, whose joint's twist limits are driven
  GameObject* shadowProjector = nullptr;
  Vec3 shadowProjectorFollowVector{0.0f};  // scene
  // Where the shadow of a body there lies on the grass, kept `follow` behind it.
  static Vec3 shadowSpot(Vec3 body, Vec3 follow);
  Vec3 centerOffMass_{0.0f};
  Rigidbody* r = nullptr;
  bool FriendlyFireTekme = true;
  GameObject* Top_ = nullptr;  // the ball
  bool isSpamming = false;
  float maxAng = 70.0f;
  float tekmeTorque = 1000.0f;

  // The button is held: set by KickHold, cleared by KickRelease.
  bool kickHeld = false;
  // The last time any part of this body touched the ball (the ball tells it).
  double lastBallTouch = -100.0;

  // Angular limit a stun leaves behind when it ends.
  static constexpr float kMaxAngularAfterStun = 1.85f;
  static constexpr float kSpamWindow = 0.25f;
  static constexpr float kOwnGoalAreaZ = 8.6f;

  // ---- Lifecycle ----
  void awake() override;
  void onEnable() override;
  void start() override;
  void fixedUpdate() override;
  void update() override;

  // ---- Press, release and the leg ----
  void KickHold();
  void KickRelease();
  void groundController();
  Routine PlayerControllerCD();
  void LegMethodShoot1(float deger);
  void LegMethodShoot2(float deger);
  void LegMethodRelease1(float deger);
  void LegMethodRelease2(float deger);
  void shootForceFuncChanger();  // closes shootForceEnableFlag for 1.5 s
  void freezePlayer();
  void unfreezePlayer();
  // Stops all motion of the body and its parts and stands it upright at its rest pose.
  void resetPlayerPhysicsValues();

  // ---- Balance, falling and kicks ----
  void balance_to_balance();
  void shootSoundFuncChanger();
  void shootFriendSoundFuncChanger();
  void tekmeYedi(Vec3 force, float percent, int Direction);
  void balanceToKickFuncChanger();
  void balanceFlagFuncChanger();
  void yikilFunc();  // knocks the player down: the head stun
  Routine yikilNumerator();

  // ---- Readings ----
  // Rotation about x in degrees, 0 <= angle < 360.
  float pitchAngle() const;
  bool isBlue() const;
  bool isRed() const;
  // One of the four player names: the only bodies that jump and swing a leg.
  bool isPlayerBody() const { return isBlue() || isRed(); }
  CharacterJoint* legJoint() const;
  float spamTime1() const { return isSpammingTime1; }
  float spamTime2() const { return isSpammingTime2; }
  bool spamControlStarted() const { return isSpamControlStarted; }

 private:
  double lastPressAt_ = -100.0;  // SKILL: when this body last pressed
  void jump();
  void swingLeg();
  void killLegTweens();
  void tweenLeg(float lowTo, float highTo, float seconds, bool shoot);
  void balanceTorques(float scale);
  effectController* effects() const;
  // Which of the four players this is, read from the object's name and read again only after a
  // name was given in the scene: asked several times a step.
  enum class Named { Other, Blue, Red, BlueStriker };
  Named named() const;
  mutable Named named_ = Named::Other;
  mutable uint64_t namedAt_ = 0;

  TweenHandle legShootTween1, legShootTween2, legReleaseTween1, legReleaseTween2;
  float isSpammingTime1 = 0.0f;
  float isSpammingTime2 = 0.0f;
  bool isSpammingTurn1 = true;
  bool isSpammingTurn2 = false;
  bool isSpamControlStarted = false;

  struct RestPose {
    Transform* part;
    Vec3 localPosition;
    Quat localRotation;
  };
  std::vector<RestPose> rest_;
};

}  // namespace tv
