#pragma once
// The one component of the loading scene: loads scene 1 in the background, shows the progress
// as a share of the whole ("LOADING 45%"), and lets the loaded scene in once the load waits at 0.9.
// The scene's objects are built by content/LoadingSceneBuild.h.
#include <memory>

#include "platform/component.h"

namespace tv {

class GameObject;
class AsyncOperation;
class SceneLoader;

class loadingScene : public ComponentT<loadingScene> {
 public:
  GameObject* loadingText = nullptr;
  std::shared_ptr<AsyncOperation> async;
  bool asyncflag = false;
  SceneLoader* loader = nullptr;  // the build's scenes; the scene sets it

  void start() override;
  bool invoke(std::string_view operation) override;
  void yukleamkq();
  void yuklendimiamkq();
  Routine sahneyukle();
  Routine aww();
};

// The progress as the label shows it: the shortest decimal that reads back as the same float.
std::string progressText(float progress);

}  // namespace tv
