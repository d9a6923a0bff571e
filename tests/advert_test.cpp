// Adverts through the real scene: the ads component over the recording library and over the
// local provider that draws its own advert, the video offers, the count-up of a watched video,
// and the house advert with its store link.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdManager_RewardedVideo.h"
#include "ads/morvax_ads.h"
#include "content/GameScene.h"
#include "match/MainScript.h"
#include "match/StoredKeys.h"
#include "platform/ads_local.h"
#include "platform/ads_recording.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/url_opener.h"
#include "support/MenuPlayer.h"
#include "support/TempDir.h"

namespace tv {
namespace {

using testing::MenuPlayer;

// Runs the whole game scene without a window and checks when adverts appear, what they pay and
// what state they leave behind. Each test builds a Game on its own store, launches it, drives the
// menus through MenuPlayer or direct calls, then compares the advert library's recorded calls, the
// stored gold and the scene's panels. With the recording library a video stays up until the test
// ends it through finishShow; with the local one it runs on engine time. Time moves only when the
// test runs the engine, so the waits between steps are part of what is checked.
constexpr const char* kPlacement = "Android_Rewarded";

// One launch of the game on a fresh store: the real scene headless, its adverts on the given
// library (the recording one unless another is given). By default as a build with an ad network
// has it, adverts between matches on; `shipped` keeps the shipped setting (off).
struct Game {
  // The order matters: the log is emptied so that later searches find this game's lines alone, and
  // the library is in place before the scene is built over it. No frame has run when the
  // constructor ends, so a test can still change the platform or a setting before launch().
  explicit Game(std::unique_ptr<Ads> lib = nullptr,
                std::unique_ptr<Prefs> prefs = std::make_unique<MemoryPrefs>(),
                bool shipped = false)
      : engine(std::move(prefs)) {
    Log::instance().clear();
    if (lib) engine.setAds(std::move(lib));
    built = buildGameScene(engine);
    main = &mainScriptOf(engine.scene());
    if (!shipped) ads().interstitials = true;
  }
  // A quarter of a second covers the start-up but stops short of the house advert, which is still
  // down at 0.25 s and up by 0.35 s.
  void launch() { engine.runSeconds(0.25); }

  // Casting to a reference throws std::bad_cast on another library, so a game on the local advert
  // must not call this.
  RecordingAds& rec() { return dynamic_cast<RecordingAds&>(engine.ads()); }
  AdManager_RewardedVideo& ads() { return main->gameObject().require<AdManager_RewardedVideo>(); }
  MenuPlayer player() { return MenuPlayer{engine, built, *main}; }
  GameObject& obj(std::string_view name) { return engine.scene().requireIncludingInactive(name); }
  // Reads the store, while goldLabel() reads what the player sees; the tests check both, since the
  // label climbs in steps.
  int gold() { return engine.prefs().get(keys::currentGold_); }
  std::string goldLabel() { return player().text("menuGoldBarLabel"); }
  bool shown(std::string_view name) { return player().shown(name); }
  void pressBack() {
    engine.input().tap(Key::Escape);
    engine.runFrames(1);
  }

  // The gold label's values over the next seconds, each change once.
  std::vector<std::string> labelChanges(double seconds) {
    // Seeded with the current value so the first comparison has something to compare with; that
    // seed is dropped at the end, and an unchanged label gives an empty list. Sampling is once a
    // frame at 60 frames a second, so 2.5 seconds is 150 samples, and two changes within one frame
    // would count as one.
    std::vector<std::string> seen{goldLabel()};
    for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
      engine.runFrames(1);
      if (goldLabel() != seen.back()) seen.push_back(goldLabel());
    }
    seen.erase(seen.begin());
    return seen;
  }

  // A one-player match lost to red (no win gold), up to the advert after it.
  void loseAMatch() {
    MenuPlayer p = player();
    p.playFrom("onePlayerButton");
    p.decide(false);
    untilTheAdvert();
  }
  // The advert after a match waits for the end panel to be up, a second after the result.
  void untilTheAdvert() { engine.runSeconds(0.7); }

  // Declared before the scene so that it is constructed first and destroyed last; the scene is
  // built in it.
  Engine engine;
  GameScene built;
  // Points into the scene and owns nothing; null until the constructor has built the scene.
  MainScript* main = nullptr;
};

TEST(Advert, StartUpInitialisesOnceWithThePlatformsIdentifierAndLoadsOneVideo) {
  struct Row {
    RuntimePlatform platform;
    bool supported;
    const char* gameId;  // nullptr: never initialised
  };
  for (const Row& r : {Row{RuntimePlatform::Desktop, true, "4817263"},
                       Row{RuntimePlatform::IPhone, true, "4817262"},
                       Row{RuntimePlatform::Android, false, nullptr}}) {
    auto lib = std::make_unique<RecordingAds>();
    lib->supported = r.supported;
    Game g(std::move(lib));
    // Set before launch() because the start-up picks the identifier by platform while its first
    // frames run.
    g.engine.platform = r.platform;
    g.launch();
    RecordingAds& rec = g.rec();
    if (!r.gameId) {
      EXPECT_TRUE(rec.initializations.empty());
      EXPECT_TRUE(rec.loads.empty());
      // Adverts between matches are switched on in this game, so an empty show list here comes
      // from the library being unsupported and not from the setting.
      g.ads().ShowInterstitialAd();
      EXPECT_TRUE(rec.shows.empty()) << "an unsupported library is never asked to show";
      continue;
    }
    ASSERT_EQ(rec.initializations.size(), 1u);
    EXPECT_EQ(rec.initializations[0].gameId, r.gameId);
    EXPECT_FALSE(rec.initializations[0].testMode);
    ASSERT_EQ(rec.metaData.size(), 1u);
    EXPECT_EQ(rec.metaData[0], std::make_pair(std::string("privacy.mode"), std::string("mixed")));
    EXPECT_EQ(rec.loads, std::vector<std::string>{kPlacement});
  }
}

// The Part's cases, each from the offer a player meets, ended the way the network reports it.
TEST(Advert, EachVideoPaysOrNotByHowItEnded) {
  // One way to a video and one way for it to end. The two trigger strings are the values expected
  // in the store afterwards; empty means the trigger was not set.
  struct Row {
    const char* what;
    std::function<void(Game&)> start;  // ends with the video on screen
    ShowCompletionState end;
    int paid;
    bool reloads;
    const char* dailyTrigger;
    const char* timedTrigger;
  };
  // A lost match brings no win gold that could mix with the advert's pay.
  const auto afterAMatch = [](Game& g) { g.loseAMatch(); };
  const auto daily = [](Game& g) {
    g.player().press("dailyRewardButton");
    g.player().press("dailyWatchVideoButton");
  };
  const auto timed = [](Game& g) {
    g.player().press("dailyRewardButton");
    g.player().press("timedWatchVideoButton");
  };
  const auto goldDialog = [](Game& g) {
    // Opens the dialog directly, without first having to bring about a lack of gold.
    g.main->insuffGoldOpen();
    g.engine.runSeconds(0.4);
    g.player().press("insuffPanelWatchVideoButton");
  };
  const std::vector<Row> rows = {
      {"post-match advert watched", afterAMatch, ShowCompletionState::Completed, 120, true, "", ""},
      {"post-match advert skipped", afterAMatch, ShowCompletionState::Skipped, 0, true, "", ""},
      {"post-match advert of unknown end", afterAMatch, ShowCompletionState::Unknown, 0, false, "",
       ""},
      {"daily-reward video watched", daily, ShowCompletionState::Completed, 120, true, "1", ""},
      {"daily-reward video skipped", daily, ShowCompletionState::Skipped, 0, true, "", ""},
      {"timed-reward video watched", timed, ShowCompletionState::Completed, 120, true, "", "1"},
      {"gold dialog's video watched", goldDialog, ShowCompletionState::Completed, 120, true, "",
       ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // A fresh game for each row, so no trigger, flag or load count carries over from the row
    // before.
    Game g;
    g.launch();
    r.start(g);
    ASSERT_EQ(g.rec().shows, std::vector<std::string>{kPlacement});
    // Read after the start step and before the video ends, so gold moved on the way to the offer
    // is not taken for the video's pay.
    const int before = g.gold();
    const size_t loads = g.rec().loads.size();
    ASSERT_TRUE(g.rec().finishShow(r.end));
    // The last of the ten steps lands about 2.1 seconds after the video, so 2.5 seconds sees the
    // whole count-up, and is long enough to notice a wrong payment in the rows that pay nothing.
    const std::vector<std::string> changes = g.labelChanges(2.5);
    EXPECT_EQ(g.gold(), before + r.paid);
    if (r.paid > 0) {
      // Ten steps of 12, each shown on the labels as it lands.
      std::vector<std::string> rising;
      // With 100 gold before, the labels must read 112, 124 and so on up to 220. Comparing the
      // whole list also catches a skipped step or one jump to the total.
      for (int k = 1; k <= 10; ++k) rising.push_back(std::to_string(before + 12 * k));
      EXPECT_EQ(changes, rising);
    } else {
      EXPECT_TRUE(changes.empty());
    }
    // A completed or skipped video is followed by one more load; the unknown end is the row where
    // the count stays as it was.
    EXPECT_EQ(g.rec().loads.size(), loads + (r.reloads ? 1 : 0)) << "the next video loads";
    EXPECT_EQ(g.engine.prefs().get(keys::dailyRewInPanelCloseTrigger), r.dailyTrigger);
    EXPECT_EQ(g.engine.prefs().get(keys::timedRewInPanelCloseTrigger), r.timedTrigger);
    // The two flags are checked on paid rows alone: paying must put them back to 0, whichever
    // offer the video came from.
    if (r.paid > 0) {
      EXPECT_EQ(g.engine.prefs().get(keys::isThisDailyReward2xGainer), 0);
      EXPECT_EQ(g.engine.prefs().get(keys::isThisTimedReward2xGainer), 0);
      EXPECT_FALSE(g.shown("insuffPanel")) << "a paid video closes the gold dialogs";
    }
  }
}

// The rewarded placement pays in the game scene only; what another placement reports changes
// nothing.
TEST(Advert, OnlyTheRewardedPlacementPaysAndOnlyInTheGameScene) {
  Game g;
  g.launch();
  const int before = g.gold();
  // Reported without any show, as a completed video of another placement: it must neither pay nor
  // cause a load, so the count stays at the one from the launch.
  g.rec().reportComplete("Android_Interstitial", ShowCompletionState::Completed);
  g.engine.runSeconds(2.5);
  EXPECT_EQ(g.gold(), before);
  EXPECT_EQ(g.rec().loads.size(), 1u);
  g.engine.scene().buildIndex = 0;  // as if the loading scene were the one running
  // The daily offer is used because it would leave a trigger behind as well as gold; outside the
  // game scene both must stay untouched.
  g.ads().ShowDailyReward_2xAd("");
  ASSERT_TRUE(g.rec().finishShow(ShowCompletionState::Completed));
  g.engine.runSeconds(2.5);
  EXPECT_EQ(g.gold(), before);
  EXPECT_EQ(g.engine.prefs().get(keys::dailyRewInPanelCloseTrigger), "");
  EXPECT_EQ(g.rec().loads.size(), 2u) << "the next video loads all the same";
}

TEST(Advert, TheCountUpRisesEveryFifthOfASecondForTwoSecondsAndATenth) {
  Game g;
  g.launch();
  const int before = g.gold();
  g.ads().ShowRewardedAd("");
  ASSERT_TRUE(g.rec().finishShow(ShowCompletionState::Completed));
  std::vector<double> at;  // seconds after the end of the video, one per change of the label
  std::string shown = g.goldLabel();
  // 180 frames are three seconds, well past the last step, so an eleventh step would be caught
  // too.
  for (int f = 1; f <= 180; ++f) {
    g.engine.runFrames(1);
    if (g.goldLabel() != shown) {
      shown = g.goldLabel();
      // Frame 18 gives 0.3 s, the time expected for the first step.
      at.push_back(f / 60.0);
    }
  }
  ASSERT_EQ(at.size(), 10u);
  EXPECT_EQ(shown, std::to_string(before + 120));
  // Each wait ends on the first frame past it, so a step may take a frame longer than 0.2 s.
  EXPECT_NEAR(at.front(), 0.3, 0.04);
  for (size_t k = 1; k < at.size(); ++k) EXPECT_NEAR(at[k] - at[k - 1], 0.2, 0.02) << k;
  // The ideal is 0.3 + 9 x 0.2 = 2.1 s. Ten waits that each run up to a frame over add at most
  // about 0.17 s, which the margin of 0.2 covers.
  EXPECT_NEAR(at.back(), 2.1, 0.2);
}

TEST(Advert, ADailyVideoCannotStartAgainWithinFiveSecondsOfPaying) {
  Game g;
  g.launch();
  MenuPlayer p = g.player();
  p.press("dailyRewardButton");
  p.press("dailyWatchVideoButton");
  ASSERT_TRUE(g.rec().finishShow(ShowCompletionState::Completed));
  g.engine.runSeconds(0.5);
  // Pressed half a second after the payment. The waits of 0.5, 3.8 and 0.8 seconds add up to 5.1,
  // so the next press falls just past the five seconds.
  p.press("dailyWatchVideoButton", 3.8);
  EXPECT_EQ(g.rec().shows.size(), 1u) << "within the five seconds";
  // The refused press must not leave the flag raised, since no video is running that could lower
  // it.
  EXPECT_EQ(g.engine.prefs().get(keys::isThisDailyReward2xGainer), 0);
  g.engine.runSeconds(0.8);
  p.press("dailyWatchVideoButton");
  EXPECT_EQ(g.rec().shows.size(), 2u) << "once they are over";
  // The second video has not ended yet, so its flag is still up.
  EXPECT_EQ(g.engine.prefs().get(keys::isThisDailyReward2xGainer), 1);
}

// The online end panel's rematch offer binds "ShowRewardedAdRematch" on "PluginDeposu".
TEST(Advert, TheRematchVideoIsShownOncePerLaunch) {
  Game g;
  g.launch();
  const int before = g.gold();
  GameObject& plugins = g.obj("PluginDeposu");
  ASSERT_TRUE(plugins.invoke("ShowRewardedAdRematch"));
  g.rec().finishShow(ShowCompletionState::Completed);
  g.engine.runSeconds(2.5);
  // The call still reports that the operation was found; that no video came of it shows in the
  // show count and the gold.
  ASSERT_TRUE(plugins.invoke("ShowRewardedAdRematch"));
  EXPECT_EQ(g.rec().shows.size(), 1u);
  EXPECT_EQ(g.gold(), before + 120);
  // This game has a store of its own, so it stands for a launch with nothing kept from the first
  // one.
  Game next;  // the next launch offers it again
  next.launch();
  ASSERT_TRUE(next.obj("PluginDeposu").invoke("ShowRewardedAdRematch"));
  EXPECT_EQ(next.rec().shows.size(), 1u);
}

TEST(Advert, TheConfirmationDoesNotOpenOverTheDailyPanelAndTheBackKeyClosesIt) {
  Game g;
  g.launch();
  MenuPlayer p = g.player();
  p.press("dailyRewardButton");
  // Guards the check below: without the daily panel really open, a missing confirmation would
  // prove nothing.
  ASSERT_TRUE(g.main->dailyRewardOpenFlag);
  p.press("watchVideoButton");
  EXPECT_FALSE(g.main->areYouSureWatchAds);
  EXPECT_FALSE(g.shown("areYouSureWatchAdsPanel"));
  // The same key closes whichever panel is up: first the daily panel here, later the confirmation.
  g.pressBack();
  g.engine.runSeconds(0.5);
  ASSERT_FALSE(g.main->dailyRewardOpenFlag);
  p.press("watchVideoButton");
  EXPECT_TRUE(g.main->areYouSureWatchAds);
  EXPECT_TRUE(g.shown("areYouSureWatchAdsPanel"));
  g.pressBack();
  g.engine.runSeconds(0.4);
  EXPECT_FALSE(g.main->areYouSureWatchAds);
  EXPECT_FALSE(g.shown("areYouSureWatchAdsPanel"));
  EXPECT_FALSE(g.main->quitFlag) << "the back key closed the confirmation only";
  // Its yes plays the video.
  p.press("watchVideoButton");
  p.press("areYouSureWatchAdsYes");
  EXPECT_EQ(g.rec().shows.size(), 1u);
  EXPECT_FALSE(g.main->areYouSureWatchAds);
}

// The shipped setting: a desktop build reaches no network, so no advert plays unasked.
TEST(Advert, AsShippedNoAdvertComesBetweenMatchesAndEveryFlowCompletes) {
  // Passing true leaves the setting as the scene built it, where the other games switch it on.
  Game g(nullptr, std::make_unique<MemoryPrefs>(), true);
  EXPECT_FALSE(g.ads().interstitials);
  g.launch();
  MenuPlayer p = g.player();
  p.playFrom("onePlayerButton");
  p.decide(false);
  EXPECT_TRUE(g.shown("EndGamePanel"));
  p.press("rematchButtonEndGame");
  EXPECT_TRUE(g.main->_1player);
  EXPECT_FALSE(g.main->gameEndFlag);
  p.decide(true);
  p.press("menuButtonEndGame", 1.0);
  EXPECT_TRUE(g.shown("onePlayerButton"));
  // Leaving a running match from the pause panel.
  p.playFrom("onePlayerButton");
  g.pressBack();
  g.engine.runSeconds(0.5);
  p.press("menuButton", 1.0);
  EXPECT_FALSE(g.main->_1player);
  // Endless mode's seventh goal.
  g.main->endlessMode = true;
  p.playFrom("onePlayerButton");
  // The score is put at 6 and the ball straight onto the red goal's trigger, so the next goal is
  // the seventh without playing six.
  g.main->blueTeamScore = 6;
  g.built.ball->transform().setPosition(
      g.engine.scene().requireWithTag("redGoalTrigger").transform().position());
  // The wait comes to about 5.4 seconds. The score has to reach 7 first, or the empty show list
  // would only mean that no goal fell.
  g.engine.runSeconds(3.7 / 0.75 + 0.5);
  ASSERT_EQ(g.main->blueTeamScore, 7);
  EXPECT_TRUE(g.rec().shows.empty());
  // The videos the player asks for stay.
  g.main->endlessMode = false;
  g.main->returnMenuinGame();
  g.engine.runSeconds(1.0);
  p.press("watchVideoButton");
  p.press("areYouSureWatchAdsYes");
  // The first show of this whole game, so the one counted is the video just asked for.
  EXPECT_EQ(g.rec().shows.size(), 1u);
}

TEST(Advert, AMatchStartsWhateverTheLibrarySays) {
  // Failure 0 is an unsupported library, 1 one whose loads fail and 2 one whose shows fail. In
  // each, the rematch must start as if no advert had been due, because a match waiting for a
  // report that does not come would hang.
  for (int failure = 0; failure < 3; ++failure) {
    SCOPED_TRACE(failure);
    auto lib = std::make_unique<RecordingAds>();
    lib->supported = failure != 0;
    lib->failLoads = failure == 1;
    lib->failShows = failure == 2;
    Game g(std::move(lib));
    g.launch();
    MenuPlayer p = g.player();
    p.playFrom("onePlayerButton");
    p.decide(false);
    p.press("rematchButtonEndGame");
    EXPECT_TRUE(g.main->_1player);
    EXPECT_FALSE(g.main->gameEndFlag);
  }
}

// The advert the game draws itself, as a desktop build plays it.
struct LocalGame : Game {
  // The advert lasts 15 seconds and can be skipped after 5. Unlike Game, this one launches itself,
  // so a test can ask for an advert at once.
  LocalGame() : Game(std::make_unique<LocalAds>(LocalAds::Settings{15.0, 5.0})) {
    local = dynamic_cast<LocalAds*>(&engine.ads());
    launch();
  }
  float timeScale() { return engine.clock().timeScale(); }
  // The engine owns the library; this is a typed view of it, valid as long as the game.
  LocalAds* local = nullptr;
};

TEST(AdvertLocal, ItCanBeSkippedAfterFiveSecondsForNothingAndTheNextOneLoads) {
  LocalGame g;
  const int before = g.gold();
  g.ads().ShowInterstitialAd();
  g.engine.runSeconds(0.2);
  EXPECT_TRUE(g.shown("localAdvertScreen"));
  EXPECT_EQ(g.timeScale(), 0.0f) << "the game stands still behind the advert";
  EXPECT_EQ(g.player().text("localAdvertSkipText"), "SKIP IN 5");
  // The button is on screen during the countdown but takes no press, which the false result shows.
  EXPECT_FALSE(pressButton(g.engine.scene(), "localAdvertSkip"));
  // Brings the advert to 5.2 seconds. Its countdown goes on although the game's time scale is 0,
  // so it must not depend on scaled time.
  g.engine.runSeconds(5.0);
  EXPECT_EQ(g.player().text("localAdvertSkipText"), "SKIP  >>");
  ASSERT_TRUE(pressButton(g.engine.scene(), "localAdvertSkip"));
  // Long enough for a count-up to have finished, so unchanged gold means that nothing was paid and
  // not that it is still to come.
  g.engine.runSeconds(2.5);
  EXPECT_FALSE(g.shown("localAdvertScreen"));
  EXPECT_EQ(g.gold(), before);
  EXPECT_TRUE(g.local->loaded(kPlacement));
  // The game's own speed has to come back, or the menu would stay frozen behind a closed advert.
  EXPECT_EQ(g.timeScale(), g.main->_timeScale);
}

TEST(AdvertLocal, WatchedToTheEndItPaysAndTheBackKeyAlwaysClosesIt) {
  LocalGame g;
  const int before = g.gold();
  g.ads().ShowInterstitialAd();
  // Just short of the 15 seconds: the advert is still up and nothing is paid yet.
  g.engine.runSeconds(14.8);
  EXPECT_TRUE(g.shown("localAdvertScreen"));
  EXPECT_EQ(g.gold(), before);
  // Its last card offers the advertised game; taking it opens the page and the advert plays on.
  ASSERT_TRUE(pressButton(g.engine.scene(), "localAdvertGetButton"));
  EXPECT_EQ(dynamic_cast<RecordingUrlOpener&>(g.engine.urlOpener()).opened,
            std::vector<std::string>{kStoreWebLink});
  EXPECT_TRUE(g.local->isShowing());
  // The first 0.3 s takes the advert past its end at 15 s, and the other 2.3 s lets the count-up
  // reach its last step.
  g.engine.runSeconds(0.3 + 2.3);
  EXPECT_FALSE(g.shown("localAdvertScreen"));
  EXPECT_EQ(g.gold(), before + 120);
  // The back key closes the next one (a next match's) at once, before it could be skipped, and
  // does nothing else.
  g.ads().allowNextInterstitial();
  // Allowed by hand just before, because no match was played in between and a match has one
  // advert.
  g.ads().ShowInterstitialAd();
  g.engine.runSeconds(1.0);
  ASSERT_TRUE(g.local->isShowing());
  g.pressBack();
  g.engine.runSeconds(2.5);
  EXPECT_FALSE(g.local->isShowing());
  // The key must stop at the advert; passed on to the menu it could start the quit dialog.
  EXPECT_FALSE(g.main->quitFlag);
  EXPECT_EQ(g.gold(), before + 120);
  EXPECT_TRUE(g.local->loaded(kPlacement));
}

TEST(AdvertLocal, AfterAMatchTheAdvertPlaysOverTheEndPanelAndTheRematchFollows) {
  LocalGame g;
  const int before = g.gold();
  g.loseAMatch();
  ASSERT_TRUE(g.local->isShowing());
  // Waits for the end itself, with a limit of 16 seconds, one more than the advert's length, so an
  // advert that hangs fails the test.
  ASSERT_TRUE(g.engine.runUntil([&] { return !g.local->isShowing(); }, 16.0));
  g.engine.runSeconds(2.5);
  EXPECT_EQ(g.gold(), before + 120);
  g.player().press("rematchButtonEndGame");
  EXPECT_TRUE(g.main->_1player);
  EXPECT_FALSE(g.main->gameEndFlag);
}

TEST(AdvertLocal, LeavingAPausedMatchShowsOneAndTheMenuRunsAfterIt) {
  LocalGame g;
  MenuPlayer p = g.player();
  p.playFrom("onePlayerButton");
  g.pressBack();
  g.engine.runSeconds(0.5);
  ASSERT_TRUE(g.main->stoppedFlag);
  p.press("menuButton", 0.5);
  ASSERT_TRUE(g.local->isShowing());
  g.pressBack();
  g.engine.runSeconds(0.5);
  EXPECT_FALSE(g.local->isShowing());
  EXPECT_EQ(g.timeScale(), g.main->_timeScale);
  EXPECT_FALSE(g.main->quitFlag);
  // Opening the next panel proves that the menu takes presses again, beyond the time scale having
  // been restored.
  p.press("onePlayerButton");
  EXPECT_TRUE(g.obj("blueCustPanel").activeSelf());
}

// Every road from a decided match to the menu asked for an advert of its own, so a cup's end
// played two full ones back to back: whichever road asks, a match has one.
TEST(Advert, ADecidedMatchHasOneAdvertWhicheverRoadLeadsToTheMenu) {
  {
    SCOPED_TRACE("a lost semi-final ends the cup");
    Game g;
    g.launch();
    g.engine.prefs().set(keys::currentGold_, 100);
    MenuPlayer p = g.player();
    p.enterAndPick(1, "TUR");
    p.playFrom("fiksturStartbuttonMatch1");
    p.decide(false);
    g.untilTheAdvert();
    ASSERT_EQ(g.rec().shows.size(), 1u);
    g.rec().finishShow(ShowCompletionState::Completed);
    // Claiming the cup's reward leads to the menu, a second point where an advert could be asked
    // for.
    p.press("getRewardAfterFirstLoseinTournament", 3.0);
    EXPECT_TRUE(p.shown("onePlayerButton"));
    EXPECT_EQ(g.rec().shows.size(), 1u) << "no second advert on the way to the menu";
  }
  {
    SCOPED_TRACE("a won semi-final left through the dialog");
    Game g;
    g.launch();
    g.engine.prefs().set(keys::currentGold_, 100);
    MenuPlayer p = g.player();
    p.enterAndPick(1, "TUR");
    p.playFrom("fiksturStartbuttonMatch1");
    p.decide(true);
    g.untilTheAdvert();
    ASSERT_EQ(g.rec().shows.size(), 1u);
    // Skipped this time, which shows that an advert cut short uses up the match's one as well.
    g.rec().finishShow(ShowCompletionState::Skipped);
    g.main->tournamentSureQuitCloseLEAVEGAME();
    g.engine.runSeconds(1.0);
    EXPECT_EQ(g.rec().shows.size(), 1u);
  }
  {
    SCOPED_TRACE("one player: the end panel's menu, then a match left running");
    Game g;
    g.launch();
    MenuPlayer p = g.player();
    p.playFrom("onePlayerButton");
    p.decide(false);
    g.untilTheAdvert();
    ASSERT_EQ(g.rec().shows.size(), 1u);
    g.rec().finishShow(ShowCompletionState::Completed);
    g.engine.runSeconds(2.5);
    p.press("menuButtonEndGame", 1.0);
    EXPECT_EQ(g.rec().shows.size(), 1u);
    // The next match is a match of its own: leaving it running has its advert.
    p.playFrom("onePlayerButton");
    g.pressBack();
    g.engine.runSeconds(0.5);
    p.press("menuButton", 1.0);
    // Two in all, one for each match: starting a new match makes an advert possible again.
    EXPECT_EQ(g.rec().shows.size(), 2u);
  }
}

// ---- The house advert ----

struct HouseGame : Game {
  using Game::Game;
  RecordingUrlOpener& opener() { return dynamic_cast<RecordingUrlOpener&>(engine.urlOpener()); }
  morvax_ads& house() { return obj("morvaxAds").require<morvax_ads>(); }
  bool panelUp() { return obj("AdsUnitInGamePanel").activeSelf(); }
};

TEST(HouseAdvert, ItFadesInAThirdOfASecondAfterStartUnlessTheDailyPanelIsOpen) {
  HouseGame g;
  g.engine.runSeconds(0.25);
  EXPECT_FALSE(g.panelUp());
  // Together with the check before it, this places the opening between 0.25 and 0.35 seconds after
  // the start.
  g.engine.runSeconds(0.1);
  EXPECT_TRUE(g.panelUp());
  g.engine.runSeconds(0.8);
  EXPECT_FLOAT_EQ(g.obj("AdsUnitInGamePanel").require<Widget>().alpha, 1.0f);
  EXPECT_EQ(g.engine.prefs().get(keys::adsShowd), 0);

  HouseGame daily;
  // One frame lets the start-up run, and the daily panel then opens well before the advert is due.
  daily.engine.runFrames(1);
  daily.main->dailyRewPanelOpen();
  daily.engine.runSeconds(1.5);
  EXPECT_FALSE(daily.panelUp());
}

TEST(HouseAdvert, ClosingKeepsTheCountAtZeroAndAStoredCountSkipsThatManyLaunches) {
  HouseGame g;
  g.engine.runSeconds(1.2);
  g.player().press("AdsUnitInGameCloseButton");
  EXPECT_FALSE(g.panelUp());
  EXPECT_EQ(g.engine.prefs().get(keys::adsShowd), 0);
  g.player().press("onePlayerButton");
  EXPECT_TRUE(g.obj("blueCustPanel").activeSelf()) << "the menu is there again";

  // Each launch takes one off the stored count and shows nothing: 2 becomes 1, and 1 becomes 0.
  // With 0 the advert shows, as the first game here did.
  for (int stored : {2, 1}) {
    SCOPED_TRACE(stored);
    auto prefs = std::make_unique<MemoryPrefs>();
    prefs->set(keys::adsShowd, stored);
    // The count is written before the store is handed over, so the launch finds it at start-up.
    HouseGame later(nullptr, std::move(prefs));
    later.engine.runSeconds(1.2);
    EXPECT_FALSE(later.panelUp());
    EXPECT_EQ(later.engine.prefs().get(keys::adsShowd), stored - 1);
  }
}

TEST(HouseAdvert, AMatchStartedUnderItClosesIt) {
  HouseGame g;
  g.engine.runSeconds(1.2);
  // The advert must be open at this point, or finding it closed later would say nothing.
  ASSERT_TRUE(g.house().isOpen());
  g.engine.input().tap(Key::Num1);  // the menu's key passes the advert
  g.engine.runSeconds(0.5);
  EXPECT_TRUE(g.obj("blueCustPanel").activeSelf());
  EXPECT_FALSE(g.house().isOpen());
  g.player().press("_1playerStartButton");
  g.player().press("matchSettingsStartButton");
  EXPECT_TRUE(g.main->_1player);
  EXPECT_FALSE(g.panelUp());
}

TEST(HouseAdvert, ThePictureOpensTheStorePageAndAFailureOnlyLogs) {
  struct Row {
    const char* what;
    std::vector<std::string> handled;
    bool fail;
    const char* opened;
    const char* logged;
  };
  // The market link is taken when its scheme has a handler, otherwise the web link. The last row
  // has no handler at all and still tries the web link, so that the failure is logged.
  const std::vector<Row> rows = {
      {"a store app takes market links",
       {"market", "https"},
       false,
       kStoreLink,
       "store link market://details?id=com.Quarnel.Brindor: opened"},
      {"only a browser",
       {"http", "https"},
       false,
       kStoreWebLink,
       "store link https://play.google.com/store/apps/details?id=com.Quarnel.Brindor: opened"},
      {"nothing opens links",
       {},
       true,
       kStoreWebLink,
       "store link https://play.google.com/store/apps/details?id=com.Quarnel.Brindor: not "
       "opened: no handler (test)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    HouseGame g;
    g.opener().handledSchemes = r.handled;
    g.opener().fail = r.fail;
    g.engine.runSeconds(1.2);
    g.player().press("AdsUnitInGamePicture");
    // Exactly one link may be tried; a failed one is not followed by another.
    EXPECT_EQ(g.opener().opened, std::vector<std::string>{r.opened});
    EXPECT_TRUE(Log::instance().contains(r.logged));
    // The panel closes even when the link could not be opened, so a failure cannot leave it over
    // the menu.
    EXPECT_FALSE(g.panelUp());
    EXPECT_EQ(g.engine.prefs().get(keys::adsShowd), 0);
    g.player().press("onePlayerButton");
    EXPECT_TRUE(g.obj("blueCustPanel").activeSelf()) << "the menu goes on";
  }
}

TEST(HouseAdvertStoreLink, SchemeHandlersAreReadFromTheDesktopsLists) {
  // The scheme comes back in lower case, so links and handler lists match however the link is
  // written.
  EXPECT_EQ(urlScheme("MARKET://details?id=x"), "market");
  EXPECT_EQ(urlScheme("no scheme here"), "");
  testing::TempDir dir;
  const auto file = dir.path() / "mimeapps.list";
  // Opening the stream empties the file, so each call replaces the former text, and the temporary
  // stream is closed at the end of the statement, before the list is read.
  const auto write = [&](const std::string& text) { std::ofstream(file) << text; };
  write("[Default Applications]\nx-scheme-handler/market=store.desktop;\n");
  EXPECT_TRUE(schemeHandlerListed("market", {file}));
  EXPECT_FALSE(schemeHandlerListed("steam", {file}));
  write("[Default Applications]\nx-scheme-handler/market=\n");
  EXPECT_FALSE(schemeHandlerListed("market", {file})) << "a key naming no application";
  // A list that does not exist counts as naming no handler and is not an error.
  EXPECT_FALSE(schemeHandlerListed("market", {dir.path() / "missing.list"}));
  // Only asks whether the links could be opened, so the test starts no browser.
  SdlUrlOpener sdl;
  EXPECT_TRUE(sdl.canOpen(kStoreWebLink));
  EXPECT_FALSE(sdl.canOpen("not a link"));
}

}  // namespace
}  // namespace tv
