#pragma once
// Builds the objects of the loading scene, scene 0 of the build: a dark screen with the title and
// the progress label "loadingText" that the `loadingScene` component (presentation/loadingScene.h)
// writes while scene 1, the game scene, loads behind it.
namespace tv {

class Engine;
class SceneLoader;
class loadingScene;

loadingScene& buildLoadingScene(Engine& engine, SceneLoader& loader);

}  // namespace tv
