#pragma once
// The ball sound player on the object tagged "effectSourceBall": kicks, bounces, the crossbar
// and goals, with locks against machine-gun repetition.
#include "platform/audio.h"
#include "platform/component.h"

namespace tv {

class Match;

class effectControllerBall : public ComponentT<effectControllerBall> {
 public:
  AudioClipPtr ballSek1;
  AudioClipPtr ballSek2;
  AudioClipPtr ballSek3;
  AudioClipPtr ballShootSound;
  AudioClipPtr macBitti;
  AudioClipPtr potayaCarpma;
  AudioClipPtr basket_;
  AudioClipPtr topDirek1;
  AudioClipPtr topYereCarma;
  Match* m = nullptr;

  bool invoke(std::string_view operation) override;
  void BallKickSound();
  void PlayTopYereCarpma();
  void PlayTopDirek();
  void PlayBasket();
  void PlayBallHit();
  void MacBitti();
  void PotayaCarpma();

 private:
  void play(const AudioClipPtr& clip);
  // A lock stays shut 0.15 s while a match is under way, 1 s in the menu.
  double lockSeconds() const;
  Routine fixerBallHit2();
  Routine fixerBallHit3();
  bool isAvailableBall = true;
  bool isAvailableBall2 = true;
  bool isAvailableBall3 = true;
};

}  // namespace tv
