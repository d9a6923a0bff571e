#pragma once
// The banner along the top of the screen that tells the player about the store of their progress.
namespace tv {

class Scene;
struct SceneData;

void buildStoreNotice(Scene& scene, const SceneData& data);

}  // namespace tv
