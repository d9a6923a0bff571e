/*
 * Plays one-shot effect sounds through the audio source on its own object. Callers use the methods
 * directly or by name through invoke, and nearly all of them just pass a clip and a number of
 * copies to play. A missing clip or source means silence, not an error. Only the jump sound holds
 * state, a flag that blocks repeats for a moment.
 */
#include "presentation/effectController.h"

#include "platform/engine.h"
#include "platform/scene.h"

namespace tv {

bool effectController::invoke(std::string_view op) {
  using E = effectController;
  return invokeFrom<E>(*this, op,
                       {{"PlayClick", &E::PlayClick},
                        {"PlayJump", &E::PlayJump},
                        {"playJumpUp", &E::playJumpUp},
                        {"playJumpDown", &E::playJumpDown},
                        {"playPunch", &E::playPunch},
                        {"PlaykafaPunch", &E::PlaykafaPunch},
                        {"PlayhakemDudukKisa", &E::PlayhakemDudukKisa},
                        {"PlaymacSonu", &E::PlaymacSonu},
                        {"playPopInst", &E::playPopInst},
                        {"playPopTake", &E::playPopTake},
                        {"playMultiClick", &E::playMultiClick},
                        {"bigwingold", &E::bigwingold},
                        {"coin_spending", &E::coin_spending},
                        {"PotayaCarpma", &E::PotayaCarpma},
                        {"unlockedform", &E::unlockedform}});
}

void effectController::play(const AudioClipPtr& clip, int times) {
  if (!clip) return;
  auto* source = gameObject().getComponent<AudioSource>();
  if (!source) return;
  // The copies start together and add up, so `times` sets loudness and not a number of repeats in
  // sequence.
  for (int i = 0; i < times; ++i) source->playOneShot(clip);
}

void effectController::PlayClick() { play(Click); }

void effectController::PlayJump() {
  // A call while the flag is down is dropped, not queued.
  if (!isAvailableJump) return;
  play(Jump);
  startRoutine("fixerJump", flagLock(isAvailableJump, 0.01));
}

void effectController::playJumpUp() { play(swooshBacak1); }
void effectController::playJumpDown() { play(jumpDownSound); }

void effectController::playPunch() {
  if (punchs.empty()) return;
  // The upper bound is excluded: four clips give an index from 0 to 3. The empty list has already
  // returned, since it leaves no index to pick.
  const int pick = engine().random().rangeExclusive(0, static_cast<int>(punchs.size()));
  play(punchs[static_cast<size_t>(pick)], 3);
}

void effectController::PlaykafaPunch() { play(kafaPunch); }
void effectController::PlayhakemDudukKisa() { play(hakemDudukKisa); }
void effectController::PlaymacSonu() { play(hakemDudukMacSonu, 2); }
void effectController::playPopInst() { play(popInst, 3); }
void effectController::playPopTake() { play(popTake, 3); }
void effectController::playMultiClick() { play(multiClick, 3); }
void effectController::bigwingold() { play(bigwin); }
void effectController::coin_spending() { play(cspend, 9); }
void effectController::PotayaCarpma() { play(potayaCarpma); }
// Shares its clip with bigwingold, so replacing bigwin changes both sounds.
void effectController::unlockedform() { play(bigwin); }

}  // namespace tv
