/*
 * Plays the ball's sounds as one-shots on this object's audio source, called directly or by name
 * through `invoke`. Kicks, ground bounces and ball hits each have their own flag: while it is shut
 * the call is dropped, otherwise the sound plays and a routine shuts the flag for a while. The
 * other sounds play on every call.
 */
#include "presentation/effectControllerBall.h"

#include "platform/engine.h"
#include "platform/scene.h"
#include "rules/Match.h"

namespace tv {

bool effectControllerBall::invoke(std::string_view op) {
  using E = effectControllerBall;
  return invokeFrom<E>(*this, op,
                       {{"BallKickSound", &E::BallKickSound},
                        {"PlayTopYereCarpma", &E::PlayTopYereCarpma},
                        {"PlayTopDirek", &E::PlayTopDirek},
                        {"PlayBasket", &E::PlayBasket},
                        {"PlayBallHit", &E::PlayBallHit},
                        {"MacBitti", &E::MacBitti},
                        {"PotayaCarpma", &E::PotayaCarpma}});
}

void effectControllerBall::play(const AudioClipPtr& clip) {
  if (!clip) return;
  if (auto* source = gameObject().getComponent<AudioSource>()) source->playOneShot(clip);
}

double effectControllerBall::lockSeconds() const {
  // Without a match the long lock applies.
  return (m && (m->blueAttacking || m->redttacking)) ? 0.15 : 1.0;
}

Routine effectControllerBall::fixerBallHit2() {
  isAvailableBall2 = false;
  // The length is worked out once, as the lock shuts; an attack starting during a 1 s wait does
  // not shorten it.
  co_await WaitSeconds{lockSeconds()};
  isAvailableBall2 = true;
}

Routine effectControllerBall::fixerBallHit3() {
  isAvailableBall3 = false;
  co_await WaitSeconds{lockSeconds()};
  isAvailableBall3 = true;
}

void effectControllerBall::BallKickSound() {
  if (!isAvailableBall2) return;
  play(ballShootSound);
  startRoutine("fixerBallHit2", fixerBallHit2());
}

void effectControllerBall::PlayTopYereCarpma() {
  if (!isAvailableBall3) return;
  play(topYereCarma);
  startRoutine("fixerBallHit3", fixerBallHit3());
}

void effectControllerBall::PlayTopDirek() { play(topDirek1); }
void effectControllerBall::PlayBasket() { play(basket_); }

void effectControllerBall::PlayBallHit() {
  if (!isAvailableBall) return;
  const AudioClipPtr clips[3] = {ballSek1, ballSek2, ballSek3};
  // The upper bound is excluded, so the index is 0, 1 or 2.
  play(clips[engine().random().rangeExclusive(0, 3)]);
  // This lock is a fixed 0.025 s, whatever the match is doing.
  startRoutine("fixerBallHit", flagLock(isAvailableBall, 0.025));
}

void effectControllerBall::MacBitti() { play(macBitti); }
void effectControllerBall::PotayaCarpma() { play(potayaCarpma); }

}  // namespace tv
