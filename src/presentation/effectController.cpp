#include "presentation/effectController.h"

#include "platform/scene.h"

namespace tv {

bool effectController::invoke(std::string_view op) {
  return invokeFrom<effectController>(*this, op,
                                       {{"PlayhakemDudukKisa", &effectController::PlayhakemDudukKisa},
                                        {"PlayClick", &effectController::PlayClick}});
}

void effectController::play(const std::shared_ptr<const AudioClip>& clip) {
  if (!clip) return;
  if (auto* source = gameObject().getComponent<AudioSource>()) source->playOneShot(clip);
}

void effectController::PlayhakemDudukKisa() { play(hakemDudukKisa); }

void effectController::PlayClick() { play(Click); }

}  // namespace tv
