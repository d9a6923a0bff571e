// The loading scene's component: the background load of scene 1 and its progress label.
#include "presentation/loadingScene.h"

#include <charconv>
#include <string>

#include "platform/scene.h"
#include "platform/sceneload.h"
#include "platform/ui.h"

namespace tv {

std::string progressText(float progress) {
  char buf[32];
  // to_chars writes no terminating zero, so the string is cut at r.ptr; 0.9f becomes "0.9".
  const auto r = std::to_chars(buf, buf + sizeof buf, progress);
  return std::string(buf, r.ptr);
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
    // Before the load exists the label reads "% 0".
    const float progress = async ? async->progress() : 0.0f;
    if (loadingText)
      if (auto* label = loadingText->getComponent<Label>())
        label->text = "% " + progressText(progress);
    // The label is already updated here, so "% 0.9" is the last text written before this routine
    // ends and the scene is let in.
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
