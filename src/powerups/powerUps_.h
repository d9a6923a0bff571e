#pragma once
// The power-up spawner and its effects, on "SoccerBall".
#include <string>
#include <vector>

#include "platform/component.h"

namespace tv {

class GameObject;

class powerUps_ : public ComponentT<powerUps_> {
 public:
  std::string lastHit;               // the side that last touched the ball; "" after a reset
  bool spawning = false;             // the spawn routine runs
  std::vector<GameObject*> spawned;  // pick-ups lying on the pitch

  bool invoke(std::string_view operation) override;
  void fullReset();  // cancel every running effect
  void stoppowerUpSpawn();
  void startpowerUpSpawn();
  void deleteCurrentPowerUps();  // remove the pick-ups lying on the pitch
};

}  // namespace tv
