#include "ball/ballStart.h"

#include <algorithm>
#include <cmath>

#include "cpu/Player_AI.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics3d.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "players/PlayerController2.h"
#include "powerups/powerUps_.h"
#include "presentation/effectControllerBall.h"
#include "rules/Match.h"
#include "rules/MatchRules.h"

namespace tv {

namespace {

constexpr std::string_view kBlueKeeper = "player1_1";
constexpr std::string_view kBlueStriker = "player1_2";
constexpr std::string_view kRedKeeper = "player2_1";
constexpr std::string_view kRedStriker = "player2_2";

bool isBlueTag(std::string_view t) { return t == kBlueKeeper || t == kBlueStriker; }
bool isRedTag(std::string_view t) { return t == kRedKeeper || t == kRedStriker; }
bool isPlayerTag(std::string_view t) { return isBlueTag(t) || isRedTag(t); }

// The parts of the leg each side kicks with: blue bodies swing the right leg, red the left (red's
// bodies are built with the left as the kicking leg, so the minimum-speed pause follows it).
bool isKickingLegPart(std::string_view name, bool blue) {
  static constexpr std::string_view kBlue[] = {
      "BluePlayer1UpperLeg_Right_jnt", "BluePlayer1LowerLeg_Right_jnt",
      "BluePlayer2UpperLeg_Right_jnt", "BluePlayer2LowerLeg_Right_jnt"};
  static constexpr std::string_view kRed[] = {
      "RedPlayer1UpperLeg_Left_jnt", "RedPlayer1LowerLeg_Left_jnt", "RedPlayer2UpperLeg_Left_jnt",
      "RedPlayer2LowerLeg_Left_jnt"};
  const auto& names = blue ? kBlue : kRed;
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// A boost keeps the ball rising: a falling ball is turned upwards by the same factor.
float boostedRise(float vy, float k) { return vy > 0.0f ? vy * k : -(vy * k); }

}  // namespace

void ballStart::start() {
  rb_ = gameObject().getComponent<Rigidbody>();
  main_ = &matchOf(scene());
  ai_ = &scene().require("PluginDeposu").require<Player_AI>();
  power_ = gameObject().getComponent<powerUps_>();
  rules_ = matchRulesOf(scene());
  if (rb_) rb_->maxAngularVelocity = kMaxAngularVelocity;
}

Rigidbody& ballStart::body() {
  if (!rb_) rb_ = gameObject().getComponent<Rigidbody>();
  return *rb_;
}

bool ballStart::betweenThePlayers() const {
  const float z = transform().position().z;
  bool beyondAll = true, shortOfAll = true;
  for (GameObject* p : {blue1, blue2, red1, red2}) {
    if (!p) continue;
    const float pz = p->transform().position().z;
    beyondAll = beyondAll && z > pz;
    shortOfAll = shortOfAll && z < pz;
  }
  return !beyondAll && !shortOfAll;
}

void ballStart::fixedUpdate() {
  Rigidbody& rb = body();
  if (rb.isKinematic()) return;
  Vec3 v = rb.velocity();
  // Only a rising ball is capped; a falling one keeps what gravity gave it.
  if (v.y >= maxBallYVelo) v.y = maxBallYVelo;
  if (v.z >= maxBallZVelo)
    v.z = maxBallZVelo;
  else if (v.z <= -maxBallZVelo)
    v.z = -maxBallZVelo;

  if (topYereCarpti && !ilkVurus && betweenThePlayers()) {
    const float z = transform().position().z;
    cezaSahasiIcinde = z <= -kPenaltyAreaZ || z >= kPenaltyAreaZ;
    // Keeps a slow ball rolling between the players; a ball at rest goes towards the red goal.
    const float least =
        rules_ && rules_->skill() ? rules_->data.skill.midfieldLeastSpeed : minBallZVelo;
    if (std::fabs(v.z) <= least && !cezaSahasiIcinde && ballMinZSync)
      v.z = v.z < 0.0f ? -least : least;
  }
  if (v != rb.velocity()) rb.setVelocity(v);
  velocityIntoStep_ = v;
  watchForStall(rb);
}

void ballStart::watchForStall(const Rigidbody& rb) {
  const double now = engine().clock().time();
  const bool open = released_ && main_ && main_->canGoal && main_->canAutTrig &&
                    !main_->gameEndFlag && goalEnable;
  if (!open || !rules_ || glm::length(rb.velocity()) > rules_->data.stall.speed) {
    livelyAt_ = now;
    return;
  }
  if (now - livelyAt_ < rules_->data.stall.seconds) return;
  // No goal and nothing else reset: the ball is dropped again as at a kick-off, in front of the
  // striker of the side whose half it stood in, as after an out over that side's line.
  livelyAt_ = now;
  released_ = false;
  logLine("ball at rest out of every player's reach: dropped again");
  main_->dropBallAgain(transform().position().z > 0.0f);
}

Vec3 ballStart::shadowSpot(Vec3 ball) {
  return {ball.x - 0.65f * ball.y, 0.02f, ball.z - 0.65f * ball.y};
}

void ballStart::update() {
  const Vec3 p = transform().position();
  if (_ballShadow) _ballShadow->transform().setPosition(shadowSpot(p));
  if (pmat) {
    const float vy = body().velocity().y;
    pmat->bounciness = (p.y > kHighBounceAbove && vy < 1.0f) ? kHighBounce : kLowBounce;
  }
}

void ballStart::startFade() {
  body().setKinematic(true);
  startRoutine("startFading", startFading());
}

void ballStart::stopFade() {
  stopRoutine("startFading");
  released_ = false;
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
  body().setMass(ballStartMass);
  // Each step waits for its own mark from the start, so frame rounding never adds up.
  const double from = engine().clock().time();
  auto untilStep = [&](int k) {
    return WaitSeconds{from + k * kBlinkStep - engine().clock().time()};
  };
  co_await untilStep(1);
  // Three blinks: hide and show, each half lasting one step (SKILL may hold it for fewer).
  const int halves = kickOffBlinkSteps(rules_);
  for (int i = 0; i < halves; ++i) {
    if (ballMesh) ballMesh->setActive(i % 2 == 1);
    co_await untilStep(i + 2);
  }
  if (ballMesh) ballMesh->setActive(true);
  body().setKinematic(false);
  released_ = true;
  livelyAt_ = engine().clock().time();
  lastPlayerTag_.clear();
}

PlayerController2* ballStart::controllerOf(GameObject* player) const {
  return player ? player->getComponent<PlayerController2>() : nullptr;
}

effectControllerBall* ballStart::ballSounds() const {
  GameObject* o = scene().findWithTag("effectSourceBall");
  return o ? o->getComponent<effectControllerBall>() : nullptr;
}

void ballStart::strikerBoost(const GameObject& part, GameObject* striker, int attackSign) {
  PlayerController2* p = controllerOf(striker);
  if (!p || part.name() == "Head_jnt") return;
  const float ballZ = transform().position().z;
  const bool inFront = attackSign * (ballZ - striker->transform().position().z) > 0.0f;
  if (!(p->shootForceEnableFlag && p->isShootingNow && inFront && !p->isStunnedKafaPunch)) return;
  Rigidbody& rb = body();
  Vec3 v = rb.velocity();
  if (attackSign * v.z > 0.0f) {
    v.y = boostedRise(v.y, strikerCritShootVector.y);
    const bool skill = rules_ && rules_->skill();
    if (skill) v.y = std::max(v.y, rules_->data.skill.boostLeastRise);
    v.z *= skill ? rules_->data.skill.strikerBoostZ : strikerCritShootVector.z;
    rb.setVelocity(v);
    p->shootForceFuncChanger();
  }
  Random& r = engine().random();
  rb.addTorque({r.range(-ballShowTorque, ballShowTorque), r.range(-ballShowTorque, ballShowTorque),
                r.range(-ballShowTorque, ballShowTorque)});
}

void ballStart::goalkeeperBoost(const GameObject& part, GameObject* keeper, GameObject* striker,
                                int attackSign) {
  PlayerController2* k = controllerOf(keeper);
  if (!k || !striker) return;
  const Vec3 kp = keeper->transform().position();
  const Vec3 sp = striker->transform().position();
  const float ballZ = transform().position().z;
  Rigidbody& rb = body();
  Vec3 v = rb.velocity();
  // The keeper clears upfield from behind his striker. Ungated, unlike the striker's boost: the
  // ball's speed caps bound a clearance that touches twice.
  if (attackSign * (ballZ - part.transform().position().z) > 0.0f &&
      attackSign * (sp.z - kp.z) > 0.0f && glm::length(sp - kp) <= kGoalkeeperBoostReach &&
      attackSign * v.z > 0.0f) {
    v.y = boostedRise(v.y, gkCritShootVector.y);
    if (rules_ && rules_->skill()) v.y = std::max(v.y, rules_->data.skill.boostLeastRise);
    v.z *= gkCritShootVector.z;
    rb.setVelocity(v);
    k->shootForceFuncChanger();
  }
}

void ballStart::headHit(const GameObject& head) {
  const std::string& tag = head.tag();
  // Only straight after another player's touch, not after the ground or a team-less bounce;
  // SKILL counts from the last player touch, bounces between or not.
  const std::string& from = rules_ && rules_->skill() && rules_->data.skill.stunFromLastPlayerTouch
                                ? lastPlayerTag_
                                : balllastHitTagName;
  if (!isPlayerTag(from) || from == tag) return;
  if (std::fabs(velocityIntoStep_.z) <= kafaPunchForce) return;
  GameObject* owner = tag == kBlueKeeper    ? blue1
                      : tag == kBlueStriker ? blue2
                      : tag == kRedKeeper   ? red1
                      : tag == kRedStriker  ? red2
                                            : nullptr;
  if (PlayerController2* p = controllerOf(owner)) p->yikilFunc();
}

void ballStart::tellComputerFirstTouch(std::string_view tag) {
  if (!ai_ || !main_) return;
  if (isRedTag(tag) && main_->sira_Red) {
    ai_->stopRoutine("startDelay");
    ai_->defence_FirstRedAttack();
  } else if (isBlueTag(tag) && !main_->sira_Red) {
    ai_->stopRoutine("startDelay_");
    ai_->defence_FirstRedAttack_();
  }
}

void ballStart::onCollisionEnter(const Collision& collision) {
  if (!collision.gameObject) return;
  const GameObject& other = *collision.gameObject;
  const std::string tag = other.tag();  // a copy: a callee may retag or rename objects
  const std::string name = other.name();
  effectControllerBall* sounds = ballSounds();

  // 1. Which side touched it last, and a kicking leg's touch pauses the midfield minimum.
  if (isBlueTag(tag) || isRedTag(tag)) {
    const bool blue = isBlueTag(tag);
    if (power_) power_->lastHit = blue ? "blue" : "red";
    if (isKickingLegPart(name, blue)) ballMinZSyncFunc();
  }
  // 2. Ground.
  if (tag == "Ground") {
    if (sounds) sounds->PlayTopYereCarpma();
    if (!topYereCarpti) {
      body().setMass(ballGamePlayMass);
      topYereCarpti = true;
    }
  }
  // 3. Striker boost.
  if (externalEffectsStriker) {
    if (tag == kBlueStriker)
      strikerBoost(other, blue2, +1);
    else if (tag == kRedStriker)
      strikerBoost(other, red2, -1);
  }
  // 4. Goalkeeper boost.
  if (externalEffectsGK) {
    if (tag == kBlueKeeper)
      goalkeeperBoost(other, blue1, blue2, +1);
    else if (tag == kRedKeeper)
      goalkeeperBoost(other, red1, red2, -1);
  }
  // 5. Any player.
  if (isPlayerTag(tag)) {
    livelyAt_ = engine().clock().time();
    GameObject* owner = tag == kBlueKeeper    ? blue1
                        : tag == kBlueStriker ? blue2
                        : tag == kRedKeeper   ? red1
                                              : red2;
    if (PlayerController2* p = controllerOf(owner)) p->lastBallTouch = livelyAt_;
    keeperClears(tag);
    ilkVurus = false;
    if (sounds) sounds->BallKickSound();
  }
  // 6. Crossbar: the clang twice over for a louder hit, and the camera shakes.
  if (tag == "kaleDirekUst") {
    if (sounds) {
      sounds->PlayTopDirek();
      sounds->PlayTopDirek();
    }
    if (GameObject* cam = scene().find("Main Camera")) cam->invoke("ShakeCamDirek");
  }
  // 7. Head hit.
  if (name == "Head_jnt" && !ilkCarpis) headHit(other);
  // 8. First touch after a kick-off.
  if (ilkCarpis) tellComputerFirstTouch(tag);
  // 9, 10.
  if (name != "awwwwwww") ilkCarpis = false;
  balllastHitTagName = tag;
  if (isPlayerTag(tag)) lastPlayerTag_ = tag;
}

void ballStart::onCollisionStay(const Collision& collision) {
  // A ball leaning on a body is within that player's reach: no stall. SKILL clears it for as
  // long as it leans on a defender, so a ball pressed against a keeper on the ground is not
  // squeezed over his line.
  if (collision.gameObject && isPlayerTag(collision.gameObject->tag())) {
    livelyAt_ = engine().clock().time();
    keeperClears(collision.gameObject->tag());
  }
}

void ballStart::keeperClears(std::string_view tag) {
  if (!rules_ || !rules_->skill() || rules_->data.skill.keeperClearSpeed <= 0.0f) return;
  const float away = isBlueTag(tag) ? 1.0f : -1.0f;  // upfield from his own goal
  const bool keeper = tag == kBlueKeeper || tag == kRedKeeper;
  const bool inOwnArea = away * transform().position().z <= -kPenaltyAreaZ;
  if (!keeper && !(rules_->data.skill.strikerClearsInOwnArea && inOwnArea)) return;
  Rigidbody& rb = body();
  Vec3 v = rb.velocity();
  if (away * v.z >= rules_->data.skill.keeperClearSpeed) return;
  v.z = away * std::max(rules_->data.skill.keeperClearSpeed, std::fabs(v.z));
  rb.setVelocity(v);
}

}  // namespace tv
