#pragma once
// The ball's own rules on "SoccerBall": kick-off hold and blink, speed caps, boosts, head hits,
// sounds, shadow and bounciness.
#include <memory>
#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/math.h"

namespace tv {

class GameObject;
class Rigidbody;
class Match;
class MatchRules;
class Player_AI;
class PlayerController2;
class powerUps_;
class effectControllerBall;
struct Collision;
struct PhysicMaterial;

class ballStart : public ComponentT<ballStart> {
 public:
  std::string balllastHitTagName;
  bool ilkVurus = true;
  bool ilkCarpis = true;
  bool topYereCarpti = false;
  bool cezaSahasiIcinde = false;
  float maxBallYVelo = 12.5f;
  float maxBallZVelo = 12.5f;
  float minBallZVelo = 5.5f;
  float kafaPunchForce = 7.0f;
  float ballShowTorque = 400.0f;
  bool externalEffectsStriker = false;
  bool externalEffectsGK = true;
  bool goalEnable = true;
  float ballStartMass = 1.55f;
  float ballGamePlayMass = 1.25f;
  Vec3 gkCritShootVector{0.0f};
  Vec3 strikerCritShootVector{0.0f};
  GameObject* _ballShadow = nullptr;
  // Where the shadow of a ball there lies on the grass: cast along the sun, away from the camera.
  static Vec3 shadowSpot(Vec3 ball);
  GameObject* blue1 = nullptr;
  GameObject* blue2 = nullptr;
  GameObject* red1 = nullptr;
  GameObject* red2 = nullptr;
  std::shared_ptr<PhysicMaterial> pmat;
  bool ballMinZSync = true;

  // The mesh that blinks during the kick-off hold (the scene sets it).
  GameObject* ballMesh = nullptr;

  // Seconds the ball is held at a kick-off: one wait, then six half-blinks of 0.16 s.
  static constexpr double kBlinkStep = 0.16;
  // A penalty area begins this far from the centre line.
  static constexpr float kPenaltyAreaZ = 4.5f;
  // Bounciness high in the air (lively headers and crossbar hits) and near the ground.
  static constexpr float kHighBounce = 0.98f;
  static constexpr float kLowBounce = 0.86f;
  static constexpr float kHighBounceAbove = 0.52f;
  static constexpr float kMaxAngularVelocity = 25.0f;
  static constexpr float kGoalkeeperBoostReach = 5.0f;

  void start() override;
  void fixedUpdate() override;
  void update() override;
  void onCollisionEnter(const Collision& collision) override;
  void onCollisionStay(const Collision& collision) override;

  void startFade();
  void stopFade();
  void ballMinZSyncFunc();
  Routine startFading();

  // The ball is beyond neither the highest nor the lowest z of the four players.
  bool betweenThePlayers() const;

 private:
  Rigidbody& body();
  PlayerController2* controllerOf(GameObject* player) const;
  void strikerBoost(const GameObject& part, GameObject* striker, int attackSign);
  void goalkeeperBoost(const GameObject& part, GameObject* keeper, GameObject* striker,
                       int attackSign);
  void headHit(const GameObject& head);
  void tellComputerFirstTouch(std::string_view tag);
  effectControllerBall* ballSounds() const;

  // A ball no player reaches is dropped again (both rule sets): the last moment it was touched
  // by a player or moved faster than the stall speed.
  void watchForStall(const Rigidbody& rb);
  // SKILL: a keeper's touch of a ball heading for his own goal, or a striker's in his own
  // penalty area, sends it back upfield.
  void keeperClears(std::string_view tag);

  Rigidbody* rb_ = nullptr;
  Match* main_ = nullptr;
  MatchRules* rules_ = nullptr;
  bool released_ = false;      // a kick-off has released the ball and play is on
  double livelyAt_ = 0.0;      // the last player touch or movement above the stall speed
  std::string lastPlayerTag_;  // the last player to touch the ball, ground bounces between
  Player_AI* ai_ = nullptr;
  powerUps_* power_ = nullptr;
  // The ball's velocity going into the last physics step: how fast it flew into what it touched.
  Vec3 velocityIntoStep_{0.0f};
};

}  // namespace tv
