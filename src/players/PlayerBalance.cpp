// The balance of a player body, its per-frame upkeep, the pushes of kicks and the head stun.
#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/physics3d.h"
#include "platform/scene.h"
#include "players/PlayerController2.h"
#include "presentation/effectController.h"

namespace tv {

void PlayerController2::fixedUpdate() { balance_to_balance(); }

// Pushes the pitch back by an amount that grows with the tilt, counted from 0 in the upper window
// and from 360 in the lower. With balance_factor 50, balancePercentFactor 2 and scale 1, a pitch
// of 20 gives a torque of 500 and a pitch of 340 gives -500. Outside both windows there is none,
// and the limits themselves are excluded.
void PlayerController2::balanceTorques(float scale) {
  const float a = pitchAngle();
  const float bf = balance_factor, bp = balancePercentFactor;
  if (balanceUpLimits.x < a && a < balanceUpLimits.y) r->addTorque(Vec3(scale * bf * a / bp, 0, 0));
  if (balanceDownLimits.x < a && a < balanceDownLimits.y)
    r->addTorque(Vec3(scale * -bf * (360.0f - a) / bp, 0, 0));
}

void PlayerController2::balance_to_balance() {
  if (!r || r->isKinematic()) return;
  // One foot on the ground is enough, but all three flags must be up; each is lowered for a reason
  // of its own, so one lock ending does not restore balance while another holds.
  if ((leftLegOnGround || rightLegOnGround) && balanceToBalance && balanceToBalance2 &&
      balanceToBalance3)
    balanceTorques(1.0f);

  if (isSpamming && Top_) {
    const float bz = Top_->transform().position().z, pz = transform().position().z;
    // Blue gets this torque only while Top_ has the greater z, red only while it has the smaller.
    // It needs no ground contact and adds to the torque above.
    if ((isBlue() && bz > pz) || (isRed() && bz < pz)) balanceTorques(spammingBalanceForce);
  }

  // A stunned body skips both limits below, so they do not cut the spin and speed the head punch
  // gave it.
  if (isStunnedKafaPunch) return;
  const Vec3 w = r->angularVelocity();
  // Beyond the limit the whole spin is replaced, with y and z set to 0; the velocity limit further
  // down changes z alone.
  if (w.x > maxAngular)
    r->setAngularVelocity(Vec3(maxAngular, 0, 0));
  else if (w.x < -maxAngular)
    r->setAngularVelocity(Vec3(-maxAngular, 0, 0));
  const Vec3 v = r->velocity();
  if (v.z > maxVelocity)
    r->setVelocity(Vec3(v.x, v.y, maxVelocity));
  else if (v.z < -maxVelocity)
    r->setVelocity(Vec3(v.x, v.y, -maxVelocity));
}

// The spot shifts towards -x and -z by the body's height: a body at (2, 1, 5) with a zero follow
// vector gives (1, 0.01, 4).
Vec3 PlayerController2::shadowSpot(Vec3 body, Vec3 follow) {
  return {body.x - body.y - follow.x, 0.01f, body.z - body.y - follow.z};
}

void PlayerController2::update() {
  if (!r) return;
  if (centerOffMassChange) r->setCenterOfMass(centerOffMass_);
  // The parts' bodies, found once (again if the parts were handed over anew).
  if (partBodiesOf_ != physicsParts_) {
    partBodiesOf_ = physicsParts_;
    partBodies_.clear();
    for (GameObject* part : physicsParts_) partBodies_.push_back(part->getComponent<Rigidbody>());
  }
  // partBodies_ has one entry for each part, null where a part has no Rigidbody, so this bound
  // holds for both lists.
  const size_t n = std::min(partsMassValue.size(), physicsParts_.size());
  if (partsMassChange2)
    for (size_t i = 0; i < n; ++i)
      if (Rigidbody* rb = partBodies_[i]) rb->setMass(massMultiplier * partsMassValue[i]);
  if (partsMassChange3)
    for (size_t i = 0; i < n; ++i)
      if (Rigidbody* rb = partBodies_[i]) rb->maxAngularVelocity = maxAng;
  r->maxAngularVelocity = maxAng;

  // Test keys of the authoring build: tip the blue striker over by hand.
  if (named() == Named::BlueStriker) {
    Input& in = engine().input();
    if (in.getKeyDown(Key::Q)) r->addTorque(Vec3(-16500.0f, 0, 0));
    if (in.getKeyDown(Key::W)) r->addTorque(Vec3(16500.0f, 0, 0));
  }

  const float a = pitchAngle();
  // Within 10 degrees of upright neither lean is set. The same pitch means opposite leans for the
  // teams: 30 sets oneYatik for blue and arkayaYatik for red.
  const bool front = a > 10.0f && a < 90.0f;
  const bool back = !front && a > 270.0f && a < 350.0f;
  if (isBlue()) {
    oneYatik = front;
    arkayaYatik = back;
  } else if (isRed()) {
    arkayaYatik = front;
    oneYatik = back;
  }

  if (shadowFollowEnabled && shadowProjector) {
    shadowProjector->transform().setPosition(
        shadowSpot(transform().position(), shadowProjectorFollowVector));
  }
}

// ---- Being kicked ---------------------------------------------------------------------------

void PlayerController2::shootSoundFuncChanger() {
  // While the flag is down, further contacts are dropped before any force is applied, so the
  // several parts hit by one kick do not each push the body.
  if (!kickSoundEnableFlag) return;
  startRoutine("shootSoundNumChanger", flagLock(kickSoundEnableFlag, 0.2));
  balanceToKickFuncChanger();
  tekmeYedi(tekmeYemeFactor, 1.0f, 1);
}

void PlayerController2::shootFriendSoundFuncChanger() {
  if (!kickFriendSoundEnableFlag) return;
  startRoutine("shootFriendSoundNumChanger", flagLock(kickFriendSoundEnableFlag, 0.2));
  tekmeYedi(tekmeYemeFactor, 1.0f, -1);
}

// percent divides, so a larger value pushes less. For a force of (0, 10, 40) and percent 2, a blue
// body gets (0, -5, -20) plus a torque with Direction 1, but only (0, 0, 20) with Direction -1. A
// body of neither team is not pushed.
void PlayerController2::tekmeYedi(Vec3 force, float percent, int Direction) {
  if (!r || !(percent != 0.0f)) return;  // a zero share would push with infinities
  const float sign = isBlue() ? -1.0f : isRed() ? 1.0f : 0.0f;
  if (sign == 0.0f) return;
  if (Direction == 1) {
    r->addForce(sign * force / percent);
    r->addTorque(Vec3(sign * tekmeTorque / percent, 0, 0));
  } else if (Direction == -1) {
    r->addForce(Vec3(0, 0, -sign * force.z / percent));
  }
}

void PlayerController2::balanceToKickFuncChanger() {
  // A second kick during the lock does not start it anew, so the time without balance is not
  // extended.
  if (balanceToBalance2) startRoutine("balanceToKickNumChanger", flagLock(balanceToBalance2, 0.5));
}

void PlayerController2::balanceFlagFuncChanger() {
  // The lean flags come from the last update, so this pause starts only from a nearly upright
  // body.
  if (balanceToBalance3 && balanceToBalance4 && !oneYatik && !arkayaYatik)
    startRoutine("balanceFlagNumChanger", flagLock(balanceToBalance3, 0.3));
}

// ---- Head stun ------------------------------------------------------------------------------

void PlayerController2::yikilFunc() {
  if (isStunnedKafaPunch) return;
  stopRoutine("yikilNumerator");
  startRoutine("yikilNumerator", yikilNumerator());
}

Routine PlayerController2::yikilNumerator() {
  if (effectController* fx = effects()) {
    fx->PlaykafaPunch();
    fx->PlaykafaPunch();
  }
  balanceToBalance = false;
  // This flag makes yikilFunc ignore further punches and lifts the limits in balance_to_balance
  // until the wait below is over.
  isStunnedKafaPunch = true;
  maxAngular = 5.0f;
  if (r) {
    const float sign = isBlue() ? -1.0f : isRed() ? 1.0f : 0.0f;
    r->addTorque(Vec3(sign * kafaHeadShotTorq, 0, 0), ForceMode::Impulse);
  }
  co_await WaitSeconds{2.0};
  // The limit goes to a fixed constant, not to the value it had before the stun.
  maxAngular = kMaxAngularAfterStun;
  balanceToBalance = true;
  isStunnedKafaPunch = false;
}

}  // namespace tv
