#pragma once
// On "SoccerBall": the ball entering a goal or out trigger starts the goal or out sequence.
#include "platform/component.h"

namespace tv {

class MainScript;
class ballStart;

class goalScript : public ComponentT<goalScript> {
 public:
  void start() override;
  void onTriggerEnter(Collider& other) override;
  // Holds the computer player back for 1.55 s after a goal.
  Routine externalFactorChanger();

 private:
  MainScript* main_ = nullptr;
  ballStart* ball_ = nullptr;
};

}  // namespace tv
