#pragma once
// The two goal frames at the ends of the pitch: posts and a top bar each, as static colliders.
// The goal and out trigger volumes are added beside these frames with the scoring.
namespace tv {

class Scene;
class GameObject;

struct GoalFrame {
  // Goal lines along z; the blue goal at -kLineZ behind the blue keeper (z = -7.36), red at
  // +kLineZ.
  static constexpr float kLineZ = 9.0f;
  // Inner half-width of the mouth across x; the pitch is 3 either side, leaving 1 beside each post.
  static constexpr float kMouthHalfWidth = 2.0f;
  // Height under the bar: a little over 2 so a 1.38 tall body jumping in the mouth fits.
  static constexpr float kMouthHeight = 2.2f;
  // Square section of posts and bars.
  static constexpr float kBarThickness = 0.12f;
  // Depth behind the line kept free for the goal trigger volume.
  static constexpr float kDepth = 1.5f;
  // The frame is metal: a lively rebound that the ball's own bounciness is averaged with.
  static constexpr float kBounciness = 0.5f;
  static constexpr float kFriction = 0.3f;
};

// Builds "BlueGoal" and "RedGoal", each with the children "<Goal>Post_Left", "<Goal>Post_Right"
// and "<Goal>TopBar" (tagged "kaleDirekUst"). Returns the blue and the red goal in `out`.
void buildGoals(Scene& scene, GameObject* out[2] = nullptr);

}  // namespace tv
