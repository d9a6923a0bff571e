#pragma once
// The component of every pick-up: when the ball flies through its trigger it plays the pick-up
// sound, shows the "taken" burst at the ball, starts the effect of its kind for the side that
// touched the ball last, and removes the pick-up.
#include <string>

#include "platform/component.h"

namespace tv {

class Match;
class powerUps_;

class powerUps_Taken : public ComponentT<powerUps_Taken> {
 public:
  Match* m = nullptr;       // on "MainObj", taken before the first frame
  powerUps_* u = nullptr;   // on "SoccerBall", taken before the first frame
  std::string thisPowerUp;  // the colour word of the template: "yellow", "green" or "red"

  void start() override;
  void onTriggerEnter(Collider& other) override;

 private:
  void findPartners();
  // Starts the effect of this pick-up's kind; false when its colour word and name are not a
  // known pair, and then the pick-up stays.
  bool applyEffect();
};

}  // namespace tv
