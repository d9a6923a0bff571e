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
  bool spawning = false;             // spawning is switched on; no pick-up is made yet
  std::vector<GameObject*> spawned;  // pick-ups lying on the pitch

  bool invoke(std::string_view operation) override;
  void fullReset();  // there are no effects yet, so there is nothing to cancel
  void stoppowerUpSpawn();
  void startpowerUpSpawn();
  void deleteCurrentPowerUps();  // remove the pick-ups lying on the pitch
};

}  // namespace tv
