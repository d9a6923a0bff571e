#pragma once
// The effect sound player on the object tagged "effectSource": whistles, clicks, jumps, kicks,
// punches, coins and pops, each a one-shot on this object's audio source so sounds overlap.
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/component.h"

namespace tv {

class Match;

class effectController : public ComponentT<effectController> {
 public:
  AudioClipPtr Click;
  AudioClipPtr Jump;
  AudioClipPtr potayaCarpma;
  AudioClipPtr bigwin;
  AudioClipPtr cspend;
  AudioClipPtr kafaPunch;
  AudioClipPtr hakemDudukKisa;
  AudioClipPtr hakemDudukMacSonu;
  AudioClipPtr multiClick;
  AudioClipPtr popInst;
  AudioClipPtr popTake;
  std::vector<AudioClipPtr> punchs;
  AudioClipPtr jumpDownSound;
  AudioClipPtr swooshBacak1;
  Match* m = nullptr;

  bool invoke(std::string_view operation) override;
  void PlayClick();
  void PlayJump();  // at most once per 0.01 s
  void playJumpUp();
  void playJumpDown();
  void playPunch();
  void PlaykafaPunch();
  void PlayhakemDudukKisa();
  void PlaymacSonu();
  void playPopInst();
  void playPopTake();
  void playMultiClick();
  void bigwingold();
  void coin_spending();
  void PotayaCarpma();
  void unlockedform();

  bool jumpAvailable() const { return isAvailableJump; }

 private:
  // Several copies of one clip at once play it louder.
  void play(const AudioClipPtr& clip, int times = 1);
  bool isAvailableJump = true;
};

}  // namespace tv
