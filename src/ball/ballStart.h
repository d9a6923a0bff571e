#pragma once
// The ball's own rules on "SoccerBall": kick-off hold and blink, speed caps, boosts, head hits,
// sounds, shadow and bounciness.
#include <memory>
#include <string>

#include "platform/component.h"
#include "platform/math.h"

namespace tv {

class GameObject;
class Rigidbody;
class MainScript;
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

  void start() override;
  void startFade();
  void stopFade();
  void ballMinZSyncFunc();
  Routine startFading();

 private:
  Rigidbody* rb_ = nullptr;
  MainScript* main_ = nullptr;
};

}  // namespace tv
