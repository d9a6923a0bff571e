// The loading scene's component: the background load of scene 1 and its progress label.
#include "presentation/loadingScene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/scene.h"
#include "platform/sceneload.h"
#include "platform/ui.h"

namespace tv {

// The load stands at 0.9 once the scene is ready, so 0.9 reads as the whole of it.
std::string progressText(float progress) {
  const float whole = std::clamp(progress / 0.9f, 0.0f, 1.0f);
  return std::to_string(static_cast<int>(std::lround(whole * 100.0f))) + "%";
}

void loadingScene::start() {
  yukleamkq();
  startRoutine("aww", aww());
}

void loadingScene::yukleamkq() { startRoutine("sahneyukle", sahneyukle()); }

void loadingScene::yuklendimiamkq() {
  // The comparison is exact, so it relies on the load holding at precisely 0.9f.
  if (async && async->progress() == 0.9f) async->allowSceneActivation = true;
}

Routine loadingScene::sahneyukle() {
  if (!loader) co_return;
  async = loader->loadSceneAsync(1);
  if (!async) co_return;
  // Keeps the loaded scene from taking over until yuklendimiamkq allows it.
  async->allowSceneActivation = false;
  asyncflag = true;
  while (!async->isDone()) co_await NextFrame{};
}

Routine loadingScene::aww() {
  for (;;) {
    co_await WaitSeconds{0.02};
    const float progress = async ? async->progress() : 0.0f;
    if (loadingText)
      if (auto* label = loadingText->getComponent<Label>())
        label->text = "LOADING " + progressText(progress);
    if (progress == 0.9f) {
      yuklendimiamkq();
      co_return;
    }
  }
}

bool loadingScene::invoke(std::string_view operation) {
  return invokeFrom<loadingScene>(
      *this, operation,
      {{"yukleamkq", &loadingScene::yukleamkq}, {"yuklendimiamkq", &loadingScene::yuklendimiamkq}});
}

}  // namespace tv
