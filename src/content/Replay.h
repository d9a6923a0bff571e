#pragma once
// The goal replay and the share picture: the "GoalReplay" object with both components, the replay
// camera, the replay's own panel over the pitch, and the share label of the end panel.
namespace tv {

class Scene;
struct SceneData;
struct GameScene;

// After the bodies, the cameras and the match panels are built.
void buildGoalReplay(Scene& scene, const SceneData& data, const GameScene& built);

}  // namespace tv
