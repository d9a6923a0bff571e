#pragma once
// The effect sound player on the object tagged "effectSource": whistles, clicks, kicks, jumps.
#include <memory>

#include "platform/audio.h"
#include "platform/component.h"

namespace tv {

class effectController : public ComponentT<effectController> {
 public:
  std::shared_ptr<const AudioClip> hakemDudukKisa;  // short referee whistle
  std::shared_ptr<const AudioClip> Click;

  bool invoke(std::string_view operation) override;
  void PlayhakemDudukKisa();
  void PlayClick();

 private:
  void play(const std::shared_ptr<const AudioClip>& clip);
};

}  // namespace tv
