#include "players/PlayerController2.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/physics3d.h"
#include "platform/scene.h"
#include "presentation/effectController.h"
#include "rules/MatchRules.h"

namespace tv {

// ---- Set-up ---------------------------------------------------------------------------------

void PlayerController2::awake() {
  // May be null, so the methods below test r before using it.
  r = gameObject().getComponent<Rigidbody>();
  // The scene builds the body standing upright; that pose is what a reset returns to.
  rest_.clear();
  for (Rigidbody* rb : gameObject().getComponentsInChildren<Rigidbody>(true)) {
    Transform& t = rb->transform();
    // The body itself is left out: a reset turns it upright but must not move it back to where it
    // was built.
    if (&t == &transform()) continue;
    rest_.push_back({&t, t.localPosition(), t.localRotation()});
  }
}

void PlayerController2::onEnable() {
  // Acts only if the name is already one of the four; a body named later is not revisited here.
  if (isPlayerBody() && r) r->setCenterOfMass(Vec3(0.0f));
}

void PlayerController2::start() {
  if (Transform* shadow = transform().find("playerShadow_")) {
    shadowProjector = &shadow->gameObject();
    // Renamed before it leaves its parent, so that loose shadows can be told apart, for example
    // "playerShadow_RedPlayer1".
    shadowProjector->setName("playerShadow_" + gameObject().name());
    shadowProjector->setParent(nullptr);
  }
  shadowFollowEnabled = true;
  if (partsMassChange) {
    // Entries keep the index of their part: one without a Rigidbody leaves its new entry at 0
    // instead of shifting the rest.
    partsMassValue.resize(physicsParts_.size());
    for (size_t i = 0; i < physicsParts_.size(); ++i)
      if (auto* rb = physicsParts_[i]->getComponent<Rigidbody>()) partsMassValue[i] = rb->mass();
  }
  if (r) r->interpolate = true;
  for (GameObject* part : physicsParts_)
    if (auto* rb = part->getComponent<Rigidbody>()) rb->interpolate = true;
}

// ---- Readings -------------------------------------------------------------------------------

float PlayerController2::pitchAngle() const { return eulerXFromQuat(transform().rotation()); }

PlayerController2::Named PlayerController2::named() const {
  const uint64_t given = scene().namesGiven();
  // The counter is scene-wide, so a name given to any object causes one fresh comparison here.
  // Both red names share one value; code that must tell them apart compares the name itself, as
  // jump() does.
  if (namedAt_ != given) {
    const std::string& n = gameObject().name();
    named_ = n == "BluePlayer2"                       ? Named::BlueStriker
             : n == "BluePlayer1"                     ? Named::Blue
             : n == "RedPlayer1" || n == "RedPlayer2" ? Named::Red
                                                      : Named::Other;
    namedAt_ = given;
  }
  return named_;
}

bool PlayerController2::isBlue() const {
  const Named n = named();
  return n == Named::Blue || n == Named::BlueStriker;
}

bool PlayerController2::isRed() const { return named() == Named::Red; }

// Null when the leg is unset or has no joint; callers must test.
CharacterJoint* PlayerController2::legJoint() const {
  return shooterLeg ? shooterLeg->getComponent<CharacterJoint>() : nullptr;
}

effectController* PlayerController2::effects() const {
  GameObject* o = scene().findWithTag("effectSource");
  return o ? o->getComponent<effectController>() : nullptr;
}

// ---- Press ----------------------------------------------------------------------------------

void PlayerController2::KickHold() {
  kickHeld = true;
  if (!jumpOnCD) {
    const float now = static_cast<float>(engine().clock().time());
    bool wrote = false;
    float difference = 0.0f;
    if (isSpammingTurn1 && !isSpammingTurn2) {
      isSpammingTime1 = now;
      isSpammingTurn1 = false;
      isSpammingTurn2 = true;
      difference = isSpammingTime1 - isSpammingTime2;
      wrote = true;
    } else if (isSpammingTurn2 && !isSpammingTurn1) {
      isSpammingTime2 = now;
      isSpammingTurn1 = true;
      isSpammingTurn2 = false;
      isSpamControlStarted = true;
      difference = isSpammingTime2 - isSpammingTime1;
      wrote = true;
    }
    if (wrote && isSpamControlStarted) isSpamming = difference <= kSpamWindow;
  }

  // SKILL: a body whose last swing met nothing is not ready to hop again at once.
  bool rested = true;
  const MatchRules* rules = isPlayerBody() ? matchRulesOf(scene()) : nullptr;
  if (rules && rules->skill() && rules->data.skill.missedSwingRest > 0.0) {
    const double now = engine().clock().time();
    rested =
        !(lastBallTouch < lastPressAt_ && now - lastPressAt_ < rules->data.skill.missedSwingRest);
    lastPressAt_ = now;
  }
  if ((leftLegOnGround || rightLegOnGround) && !isStunnedKafaPunch && rested) {
    if (!jumpOnCD) {
      jump();
      jumpOnCD = true;
      if (effectController* fx = effects()) fx->PlayJump();
      startRoutine("PlayerControllerCD", PlayerControllerCD());
    }
  }
  swingLeg();
}

void PlayerController2::jump() {
  if (!isPlayerBody() || !r || !Top_) return;
  const std::string& name = gameObject().name();
  const Vec3 p = transform().position();
  const Vec3 b = Top_->transform().position();
  const Vec3 u = transform().up();
  const float zf = ziplama_factor, gk = ziplama_factorGK_, ga = playerGoalAuterForce;
  const float vy = vector3UpY, tz = transformPower.z;
  // Blue attacks towards +z and red towards -z.
  const bool ahead = isBlue() ? b.z > p.z : b.z < p.z;
  // Rapid presses with a low ball close ahead give no push, leaving just the leg swing.
  const bool spamTest = isSpamming && ahead && std::abs(p.z - b.z) <= 5.0f && b.y < 2.5f;

  bool push = true;
  Vec3 f(0.0f);
  if (name == "BluePlayer1") {
    // Order decides: the own goal area wins, then a ball level or behind, then the spam test. The
    // first two fix the z direction whatever the lean. The last follows it: with zf 100, up (0,
    // 0.8, 0.6) and vy 1.16 the force is (0, 80, 69.6).
    if (p.z < -kOwnGoalAreaZ)
      f = {0, gk * std::abs(u.y), gk * ga};
    else if (p.z >= b.z)
      f = {0, zf * std::abs(u.y), -zf * std::abs(u.z * vy)};
    else if (spamTest)
      push = false;
    else
      f = {0, zf * std::abs(u.y), zf * u.z * vy};
  } else if (name == "RedPlayer1") {
    // Mirrors BluePlayer1, except for the last case, where u.z already carries the direction of
    // the lean.
    if (p.z > kOwnGoalAreaZ)
      f = {0, gk * std::abs(u.y), -gk * ga};
    else if (p.z <= b.z)
      f = {0, zf * std::abs(u.y), zf * std::abs(u.z * vy)};
    else if (spamTest)
      push = false;
    else
      f = {0, zf * std::abs(u.y), zf * u.z * vy};
  } else if (name == "BluePlayer2") {
    // Has no case for a ball behind, and scales the lean by transformPower.z instead of
    // vector3UpY.
    if (p.z < -kOwnGoalAreaZ)
      f = {0, zf * std::abs(u.y), zf * ga};
    else if (spamTest)
      push = false;
    else
      f = {0, zf * std::abs(u.y), zf * u.z * tz};
  } else {  // RedPlayer2
    if (p.z > kOwnGoalAreaZ)
      f = {0, zf * std::abs(u.y), -zf * ga};
    else if (spamTest)
      push = false;
    else
      f = {0, zf * std::abs(u.y), zf * u.z * tz};
  }
  // Leaves before groundController(), so a suppressed jump keeps the ground flags as they were.
  if (!push) return;
  r->addForce(f, ForceMode::Force);
  groundController();
}

void PlayerController2::groundController() {
  isOnGroundCertainlyFlag = true;
  isOnGroundCertainly = false;
  if (!oneYatik && !arkayaYatik) balanceFlagFuncChanger();
}

Routine PlayerController2::PlayerControllerCD() {
  co_await WaitSeconds{0.1};
  jumpOnCD = false;
}

// ---- The leg --------------------------------------------------------------------------------

void PlayerController2::swingLeg() {
  if (!isPlayerBody()) return;
  // Killing the tweens leaves the limits where they are; the leg is neither swung nor brought
  // back.
  if (isStunnedKafaPunch) {
    killLegTweens();
    return;
  }
  const float a = pitchAngle();
  // Red's window is blue's mirrored, as 280 degrees is -80. Blue at 80 gets the short swing to 36
  // and 38 in half the time; at 20 it gets the full one to 98 and 100.
  const bool farForward = isBlue() ? (a > 65.0f && a < 90.0f) : (a > 270.0f && a < 295.0f);
  if (farForward) {
    tweenLeg(36.0f, 38.0f, legShootTime * 0.5f, true);
    isShootingNow = true;
  } else {
    tweenLeg(98.0f, 100.0f, legShootTime, true);
    isShootingNow = true;
    if (effectController* fx = effects()) fx->playJumpUp();
  }
}

void PlayerController2::KickRelease() {
  kickHeld = false;
  tweenLeg(-5.0f, 5.0f, legReleaseTime, false);
  isShootingNow = false;
}

void PlayerController2::killLegTweens() {
  legShootTween1.kill();
  legShootTween2.kill();
  legReleaseTween1.kill();
  legReleaseTween2.kill();
}

void PlayerController2::tweenLeg(float lowTo, float highTo, float seconds, bool shoot) {
  // Shoot and release tweens write the same limits, so all four must stop before new ones start.
  killLegTweens();
  CharacterJoint* j = legJoint();
  if (!j) return;
  TweenEngine& tw = engine().tweens();
  // Starting from the current limits avoids a jump: a release at 50 and 52 runs from there to -5
  // and 5.
  const float lowFrom = j->lowTwistLimit.limit;
  const float highFrom = j->highTwistLimit.limit;
  if (shoot) {
    // The callbacks capture this, so the tweens must not outlive the component.
    legShootTween2 =
        tw.tweenFloat(lowFrom, lowTo, seconds, [this](float v) { LegMethodShoot2(v); });
    legShootTween1 =
        tw.tweenFloat(highFrom, highTo, seconds, [this](float v) { LegMethodShoot1(v); });
    legShootTween2.setTarget(gameObject());
    legShootTween1.setTarget(gameObject());
  } else {
    legReleaseTween2 =
        tw.tweenFloat(lowFrom, lowTo, seconds, [this](float v) { LegMethodRelease2(v); });
    legReleaseTween1 =
        tw.tweenFloat(highFrom, highTo, seconds, [this](float v) { LegMethodRelease1(v); });
    legReleaseTween2.setTarget(gameObject());
    legReleaseTween1.setTarget(gameObject());
  }
}

void PlayerController2::LegMethodShoot1(float deger) {
  if (CharacterJoint* j = legJoint()) {
    // Copied, changed and written back whole, so the limit's other settings survive.
    SoftJointLimit l = j->highTwistLimit;
    l.limit = deger;
    j->highTwistLimit = l;
  }
}

void PlayerController2::LegMethodShoot2(float deger) {
  if (CharacterJoint* j = legJoint()) {
    SoftJointLimit l = j->lowTwistLimit;
    l.limit = deger;
    j->lowTwistLimit = l;
  }
}

void PlayerController2::LegMethodRelease1(float deger) { LegMethodShoot1(deger); }
void PlayerController2::LegMethodRelease2(float deger) { LegMethodShoot2(deger); }

// ---- Gates, freeze and reset ----------------------------------------------------------------

void PlayerController2::shootForceFuncChanger() {
  // The test keeps a second call from restarting a pause already running.
  if (shootForceEnableFlag)
    startRoutine("shootForceNumChanger", flagLock(shootForceEnableFlag, 1.5));
}

void PlayerController2::freezePlayer() {
  for (GameObject* part : physicsParts_)
    if (auto* rb = part->getComponent<Rigidbody>()) rb->setKinematic(true);
  if (r) r->setKinematic(true);
}

// Does not ask whether a freeze was on, so it also serves as a plain cancel.
void PlayerController2::unfreezePlayer() {
  for (GameObject* part : physicsParts_)
    if (auto* rb = part->getComponent<Rigidbody>()) rb->setKinematic(false);
  if (r) r->setKinematic(false);
}

void PlayerController2::resetPlayerPhysicsValues() {
  for (GameObject* part : physicsParts_) {
    if (auto* rb = part->getComponent<Rigidbody>()) {
      // Ends with kinematic off, so a reset also lifts a freeze.
      rb->setKinematic(true);
      rb->setKinematic(false);
    }
  }
  if (r) {
    r->setKinematic(true);
    r->setKinematic(false);
    r->setVelocity(Vec3(0.0f));
    r->setAngularVelocity(Vec3(0.0f));
  }
  transform().setLocalRotation(identityQuat());
  // Upright means the whole stack: every part goes back to where the scene built it. Moving the
  // body alone would carry a knocked-down player's limbs along in their heap, still folded.
  for (const RestPose& p : rest_) {
    p.part->setLocalPosition(p.localPosition);
    p.part->setLocalRotation(p.localRotation);
  }

  // Must be asked before the routine is stopped, since a stopped stun can no longer set this limit
  // itself.
  if (isRoutineRunning("yikilNumerator")) maxAngular = kMaxAngularAfterStun;  // a cut-short stun
  stopRoutine("yikilNumerator");
  isStunnedKafaPunch = false;

  // Back to the state before a first press, so old stamps cannot make the next press count as
  // spamming.
  isSpammingTime1 = isSpammingTime2 = 0.0f;
  balanceToBalance = true;
  isSpammingTurn1 = true;
  isSpammingTurn2 = false;
  isSpamControlStarted = false;
  isSpamming = false;

  startRoutine("balanceFlag4NumChanger", flagLock(balanceToBalance4, 0.3));
}

}  // namespace tv
