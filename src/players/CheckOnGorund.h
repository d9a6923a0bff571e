#pragma once
// The contact sensor on every part of a player body: ground contact of the feet, the landing
// sound, and kicks of an opponent's or a team-mate's swinging leg landing on this body.
#include <string>

#include "platform/component.h"

namespace tv {

class GameObject;
class Rigidbody;
class PlayerController2;
class Match;

class CheckOnGorund : public ComponentT<CheckOnGorund> {
 public:
  GameObject* thisParent = nullptr;
  Rigidbody* r = nullptr;
  PlayerController2* pc = nullptr;
  Match* m = nullptr;
  bool isThisLeg = false;
  std::string thisLegName;  // "Left" or "Right"
  bool isThisArm = false;
  std::string thisArmName;
  bool isThisSpine = false;
  bool isThisHead = false;
  GameObject* blue1 = nullptr;
  GameObject* blue2 = nullptr;
  GameObject* red1 = nullptr;
  GameObject* red2 = nullptr;

  // The hit smoke template and how long a copy of it stays.
  GameObject* hitSmokeObj = nullptr;
  double hitSmokeSeconds = 1.0;

  // The body, the controller and the match controller by the part's tag; the scene builds the
  // bodies before "MainObj", so what is missing at creation is taken before the first frame.
  void awake() override;
  void start() override;
  void onCollisionEnter(const Collision& c) override;
  void onCollisionStay(const Collision& c) override;
  void onCollisionExit(const Collision& c) override;

 private:
  void link();
  void setFoot(bool onGround);
  bool opponentKick(const GameObject& other) const;
  bool friendKick(const GameObject& other) const;
  void hitSmoke(const Collision& c);
};

}  // namespace tv
