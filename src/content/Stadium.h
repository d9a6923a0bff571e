#pragma once
// The stadium around the play: striped grass with its lines, the ground beyond it, advertising
// boards, the stands with their crowd layers `crowd1`, `crowd1_1`, `crowd2`, `crowd2_1`, the goal
// nets, and the looks of the goal frames' posts and bars.
#include "platform/math.h"

namespace tv {

class Scene;
class RenderSettings;

struct StadiumLayout {
  // The crowd layers' local rest positions: the stands' bobbing moves them about these.
  static constexpr Vec3 kCrowd1Rest{-7.6f, -12.22f, 14.9f};
  static constexpr Vec3 kCrowd1_1Rest{-8.490974f, -9.81f, 13.16f};
  static constexpr Vec3 kCrowd2Rest{-30.83f, -12.22f, 14.9f};
  static constexpr Vec3 kCrowd2_1Rest{-8.39214f, -9.8f, 13.14205f};
  // The stands run along the far touchline, blue at negative z, red at positive z.
  static constexpr float kStandFrontX = -4.2f;
  static constexpr float kStepDepth = 0.9f;
  static constexpr float kStepRise = 0.45f;
  static constexpr int kSteps = 6;
};

// Adds the stadium's objects and looks; every texture it makes is listed in the settings.
void buildStadium(Scene& scene, RenderSettings& settings);

}  // namespace tv
