/*
 * Drives the game's sound components in the real scene and checks them through a recording audio
 * backend, which lists the one-shot clips asked for. Sound tests share one pattern: let earlier
 * locks open, clear the record, trigger a sound, advance the engine clock and count what was
 * played. The order matters, because sounds from start-up or from a waiting period would otherwise
 * be counted. The crowd test instead reads the movement of the stands, and the music test inspects
 * the configured clips.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/audio.h"
#include "presentation/crowdControl.h"
#include "presentation/effectController.h"
#include "presentation/effectControllerBall.h"
#include "presentation/musicPlayerController.h"
#include "support/GameFixture.h"

using namespace tv;
using tv::testing::GameFixture;

namespace {

class SoundPlayers : public GameFixture {
 protected:
  // The reference cast throws if the engine runs on another backend, so a wrong setup fails the
  // test instead of counting nothing.
  RecordingAudioBackend& audio() { return dynamic_cast<RecordingAudioBackend&>(engine.audio()); }
  effectController& fx() {
    return *engine.scene().findWithTag("effectSource")->getComponent<effectController>();
  }
  effectControllerBall& ballFx() {
    return *engine.scene().findWithTag("effectSourceBall")->getComponent<effectControllerBall>();
  }
};

TEST_F(SoundPlayers, TheKickSoundLockDependsOnWhetherAMatchIsUnderWay) {
  launch();
  struct Case {
    bool match;
    double gap;
    size_t plays;
  };
  // In a match the lock holds 0.15 s; in the menu a whole second.
  for (Case c :
       {Case{true, 0.1, 1}, Case{true, 0.2, 2}, Case{false, 0.5, 1}, Case{false, 1.1, 2}}) {
    main->blueAttacking = c.match;
    // The wait must outlast the longer menu lock of one second, since the previous case may have
    // just closed it.
    engine.runSeconds(1.2);  // any earlier lock has opened
    audio().clear();
    ballFx().BallKickSound();
    engine.runSeconds(c.gap);
    ballFx().BallKickSound();
    EXPECT_EQ(audio().countOneShots("ballShootSound"), c.plays)
        << "match " << c.match << " gap " << c.gap;
  }
}

TEST_F(SoundPlayers, FourJumpsInOneFrameMakeOneJumpSound) {
  launch();
  audio().clear();
  // No frame runs between these calls, so game time stands still and only the first gets through.
  for (int i = 0; i < 4; ++i) fx().PlayJump();
  EXPECT_EQ(audio().countOneShots("Jump"), 1u);
  engine.runSeconds(0.05);
  fx().PlayJump();
  EXPECT_EQ(audio().countOneShots("Jump"), 2u);
}

TEST_F(SoundPlayers, APunchPicksOneClipAndPlaysItThreeTimes) {
  launch();
  std::set<std::string> seen;
  // The set drops repeats, so it reaches the size of punchs only once each clip has been drawn;
  // fewer rounds would make a miss likelier.
  for (int i = 0; i < 30; ++i) {
    audio().clear();
    fx().playPunch();
    const auto shots = audio().oneShots();
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[0].clip, shots[1].clip);
    EXPECT_EQ(shots[1].clip, shots[2].clip);
    seen.insert(shots[0].clip);
  }
  EXPECT_EQ(seen.size(), fx().punchs.size());  // every clip comes up
}

TEST_F(SoundPlayers, LocksFreezeWhileThePauseStopsGameTime) {
  launch();
  main->blueAttacking = true;
  engine.runSeconds(1.2);  // the ball's own first bounce has locked the sound until now
  audio().clear();
  ballFx().PlayTopYereCarpma();
  engine.clock().setTimeScale(0.0f);
  // This run is five times the 0.2 s that opens the lock below, yet the count stays at 1 because
  // game time is stopped.
  engine.runSeconds(1.0);
  ballFx().PlayTopYereCarpma();
  EXPECT_EQ(audio().countOneShots("topYereCarma"), 1u);
  engine.clock().setTimeScale(1.0f);
  engine.runSeconds(0.2);
  ballFx().PlayTopYereCarpma();
  EXPECT_EQ(audio().countOneShots("topYereCarma"), 2u);
}

TEST_F(SoundPlayers, DisabledEffectSourcesPlayNothing) {
  launch();
  main->effectToggleFunction();  // effects off
  audio().clear();
  fx().PlayClick();
  ballFx().PlayBasket();
  EXPECT_TRUE(audio().oneShots().empty());
}

TEST_F(SoundPlayers, ANewCrowdSpeedTakesEffectFromTheNextCycle) {
  launch();
  auto& crowd = *obj("PluginDeposu").getComponent<crowdControl>();
  ASSERT_NE(crowd.crowd1, nullptr);
  // Count the blue stand's cycles over two seconds at each speed; red stays as it was.
  auto cycles = [&](GameObject* layer, double seconds) {
    int turns = 0;
    float last = layer->transform().localPosition().y;
    int dir = 0;
    const double end = engine.clock().time() + seconds;
    while (engine.clock().time() < end) {
      engine.runFrames(1);
      const float y = layer->transform().localPosition().y;
      // An unchanged height keeps the old direction, so a resting frame is no turn. Heights 0, 1,
      // 2, 1, 0, 1 give two turns.
      const int d = y > last ? 1 : y < last ? -1 : dir;
      if (dir != 0 && d != dir) ++turns;
      dir = d;
      last = y;
    }
    return turns;
  };
  const int blueBefore = cycles(crowd.crowd1, 2.4);
  const int redBefore = cycles(crowd.crowd2, 2.4);
  // A smaller value means faster movement: the turns must more than double.
  crowd.blueCrowdSpeed = 0.2f;
  engine.runSeconds(1.3);  // the running cycle ends
  EXPECT_GT(cycles(crowd.crowd1, 2.4), blueBefore * 2);
  EXPECT_NEAR(cycles(crowd.crowd2, 2.4), redBefore, 1);
}

TEST_F(SoundPlayers, TheMusicListNamesEveryClipAndHoldsTheOneThatPlays) {
  GameObject& music = *engine.scene().findIncludingInactive("musicSource");
  const auto* list = music.getComponent<musicPlayerController>();
  ASSERT_NE(list, nullptr);
  ASSERT_FALSE(list->musicList.empty());
  EXPECT_EQ(list->musicNames.size(), list->musicList.size());
  for (size_t i = 0; i < list->musicList.size(); ++i) {
    ASSERT_NE(list->musicList[i], nullptr);
    EXPECT_GT(list->musicList[i]->lengthSeconds(), 0.0f);
    // The size check above does not stop the test, so this guards the index.
    if (i < list->musicNames.size()) {
      EXPECT_FALSE(list->musicNames[i].empty());
    }
  }
  const AudioSource* source = music.getComponent<AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_NE(std::find(list->musicList.begin(), list->musicList.end(), source->clip),
            list->musicList.end());
}

}  // namespace
