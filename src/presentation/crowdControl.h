#pragma once
// The two stands bobbing on "PluginDeposu"; a goal makes the scoring side's stand jump faster.
#include "platform/component.h"

namespace tv {

class GameObject;

class crowdControl : public ComponentT<crowdControl> {
 public:
  GameObject* crowd1 = nullptr;    // blue stand, back layer
  GameObject* crowd2 = nullptr;    // red stand, back layer
  GameObject* crowd1_1 = nullptr;  // blue stand, front layer
  GameObject* crowd2_1 = nullptr;  // red stand, front layer
  float blueCrowdSpeed = 0.6f;     // seconds per half cycle of the bobbing
  float redCrowdSpeed = 0.6f;

  void start() override;
  Routine startCrowds();
  Routine crowdPlaying_Blue(float time);
  Routine crowdPlaying_Red(float time);
};

}  // namespace tv
