// The daily and timed reward clocks over the real scene: the day sequence across launches on a
// real store file, the claim and its single payment, the countdowns, and stored times that
// cannot be used.
#include <gtest/gtest.h>

#include <barrier>
#include <memory>
#include <string>
#include <thread>

#include "content/GameScene.h"
#include "economy/DailyRewardUI.h"
#include "economy/DailyRewards.h"
#include "economy/TimedRewards.h"
#include "economy/TimedRewardsInterface.h"
#include "match/MainScript.h"
#include "match/StoredKeys.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/wallclock.h"
#include "support/TempDir.h"
#include "support/TextBoxes.h"

using namespace tv;
using tv::testing::TempDir;

namespace {

constexpr double kDay = 24.0 * 3600.0;

DateTime at(int year, int month, int day, int hour, int minute = 0) {
  return *DateTime::fromLocal(year, month, day, hour, minute, 0, 60);
}

// The game launched on a store file, as often as a test likes, on a device clock it sets.
class DailyRewardLaunches : public ::testing::Test {
 protected:
  TempDir dir;

  ~DailyRewardLaunches() override { quit(); }

  void launchAt(DateTime now) {
    quit();
    Log::instance().clear();
    engine = std::make_unique<Engine>(SqlitePrefs::open(dir.path() / "prefs.sqlite"));
    engine->setWallClock(std::make_unique<SettableWallClock>(now, &engine->clock()));
    buildGameScene(*engine);
    engine->runSeconds(0.5);  // start-up and the stored settings
  }
  void quit() { engine.reset(); }

  GameObject& obj(std::string_view name) {
    GameObject* o = engine->scene().findIncludingInactive(name);
    if (!o) throw std::runtime_error("no scene object " + std::string(name));
    return *o;
  }
  MainScript& main() { return obj("MainObj").require<MainScript>(); }
  DailyRewards& daily() { return *DailyRewards::instance(); }
  TimedRewards& timed() { return *TimedRewards::instance(); }
  int gold() { return engine->prefs().get(keys::currentGold_); }
  std::string text(const char* name) { return obj(name).require<Label>().text; }
  bool shown(const char* name) {
    GameObject* o = engine->scene().find(name);
    const Widget* w = o ? o->getComponent<Widget>() : nullptr;
    return o && o->activeInHierarchy() && (!w || w->finalAlpha() > 0.01f);
  }
  bool press(const char* name) {
    const bool ok = pressButton(engine->scene(), name);
    engine->runFrames(1);
    return ok;
  }
  // Opens the panel from the menu's button and lets it fade in.
  void openPanel() {
    ASSERT_TRUE(press("dailyRewardButton"));
    engine->runSeconds(0.5);
    ASSERT_TRUE(main().dailyRewardOpenFlag);
  }
  void closePanel() {
    engine->input().tap(Key::Escape);
    engine->runSeconds(0.6);
  }
  // Claims the due day through the panel and lets the whole claim play out.
  void claimThroughPanel() {
    openPanel();
    ASSERT_TRUE(press("dailyClaimButton"));
    engine->runSeconds(2.6);
  }
  const DailyRewardUI& entry(int d) {
    return obj("dailyReward" + std::to_string(d)).require<DailyRewardUI>();
  }
  int dayOnOffer() {
    for (int d = 1; d <= static_cast<int>(daily().rewards.size()); ++d)
      if (entry(d).isAvailable) return d;
    return 0;
  }

  std::unique_ptr<Engine> engine;
};

class TimedRewardLaunches : public DailyRewardLaunches {};

TEST_F(DailyRewardLaunches, DailyRewardsFollowTheDaysOfTheSequenceAcrossLaunches) {
  const DateTime first = at(2026, 12, 23, 10);
  launchAt(first);
  const std::vector<int> amounts = daily().rewards;
  ASSERT_GE(amounts.size(), 3u);

  // A fresh install offers day 1; the claim pays its amount once and leaves nothing due.
  openPanel();
  EXPECT_EQ(dayOnOffer(), 1);
  EXPECT_TRUE(shown("dailyClaimButton"));
  EXPECT_FALSE(shown("dailyTimeDue"));
  const int before = gold();
  ASSERT_TRUE(press("dailyClaimButton"));
  ASSERT_FALSE(press("dailyClaimButton"));  // the button went with the claim
  daily().ClaimPrize(1);                    // and a claim by any other road pays nothing
  engine->runSeconds(2.6);
  EXPECT_EQ(gold(), before + amounts[0]);
  EXPECT_FALSE(main().dailyRewardOpenFlag);  // the claim closed the panel
  EXPECT_EQ(engine->prefs().get(keys::LastReward), 1);
  EXPECT_TRUE(Log::instance().contains("Reward [" + std::to_string(amounts[0]) + "] Claimed!"));
  openPanel();
  EXPECT_EQ(dayOnOffer(), 0);
  EXPECT_TRUE(entry(1).isClaimed);
  EXPECT_FALSE(shown("dailyClaimButton"));
  EXPECT_TRUE(shown("dailyTimeDue"));

  // A day later: day 2. Two days after that claim: a missed day, back to day 1.
  launchAt(first.plusSeconds(kDay + 60));
  openPanel();
  EXPECT_EQ(dayOnOffer(), 2);
  EXPECT_TRUE(entry(1).isClaimed);
  claimThroughPanel();
  EXPECT_EQ(engine->prefs().get(keys::LastReward), 2);
  launchAt(first.plusSeconds(3 * kDay + 120));
  openPanel();
  EXPECT_EQ(dayOnOffer(), 1);
  EXPECT_EQ(daily().lastReward, 0);
  EXPECT_FALSE(entry(1).isClaimed);
  EXPECT_TRUE(Log::instance().contains("Prize reset "));
}

// Just after a claim the panel shows the prize and the time to the next one at once, and the
// announcement of the claim is still about: no text lies over another or over a button, and
// while the claim has faded the panel's buttons out a touch anywhere reaches nothing beneath.
TEST_F(TimedRewardLaunches, AfterAClaimNoTextCoversAnotherAndNoTouchReachesTheMenuBeneath) {
  using tv::testing::apart;
  using tv::testing::textBox;
  const DateTime first = at(2026, 12, 23, 10);
  launchAt(first);
  launchAt(first.plusSeconds(4 * 3600.0));  // the bonus chest is ready and day 1 is due
  ASSERT_TRUE(timed().canClaim);
  if (shown("AdsUnitInGameCloseButton")) {
    ASSERT_TRUE(press("AdsUnitInGameCloseButton"));
  }
  engine->runSeconds(0.5);
  GameObject& layer = obj("dailyRewPanel");
  auto checkTexts = [&](const char* when) {
    const std::vector<Label*> labels = tv::testing::shownLabels(layer);
    std::vector<const Button*> buttons;
    for (const Button* b : layer.getComponentsInChildren<Button>())
      if (b->canPress() && b->gameObject().name() != "dailyRewDim") buttons.push_back(b);
    for (size_t i = 0; i < labels.size(); ++i) {
      const CanvasRect a = textBox(*labels[i]);
      EXPECT_LE(std::abs(a.center.x) + a.size.x * 0.5f, kCanvasWidth * 0.5f)
          << when << ": " << labels[i]->gameObject().name() << " runs off the canvas";
      for (size_t j = i + 1; j < labels.size(); ++j)
        EXPECT_TRUE(apart(a, textBox(*labels[j])))
            << when << ": \"" << labels[i]->plainText() << "\" lies over \""
            << labels[j]->plainText() << "\"";
      for (const Button* b : buttons) {
        if (tv::testing::isUnder(labels[i]->gameObject(), b->gameObject())) continue;
        EXPECT_TRUE(apart(a, canvasRect(*b))) << when << ": \"" << labels[i]->plainText()
                                              << "\" lies under " << b->gameObject().name();
      }
    }
  };
  auto checkTouches = [&](const char* when) {
    for (float x = -620.0f; x <= 620.0f; x += 40.0f)
      for (float y = -340.0f; y <= 340.0f; y += 40.0f) {
        const Widget* w = hitTest(engine->scene(), {x, y});
        ASSERT_TRUE(w && tv::testing::isUnder(w->gameObject(), layer))
            << when << ": a touch at " << x << ", " << y << " reaches "
            << (w ? w->gameObject().name() : std::string("nothing"));
      }
  };

  openPanel();
  ASSERT_TRUE(press("dailyClaimButton"));
  engine->runSeconds(0.4);  // the claim's announcement, the panel faded out
  checkTouches("during the daily claim");
  PointerRouter router(engine->scene());
  const Vec2 chestVideo = canvasRect(obj("timedWatchVideoButton").require<Widget>()).center;
  router.down(1, chestVideo);
  router.up(1, chestVideo);
  engine->runFrames(2);
  EXPECT_FALSE(main().tournamentOpenFlag);
  engine->runSeconds(1.5);  // the panel is back: the prize, the countdown, the chest
  ASSERT_TRUE(main().dailyRewardOpenFlag);
  checkTexts("after the daily claim");
  engine->runSeconds(2.0);
  ASSERT_FALSE(main().dailyRewardOpenFlag);  // the claim closed the panel

  openPanel();
  ASSERT_TRUE(press("timedClaimButton"));
  engine->runSeconds(0.4);
  checkTouches("during the chest's claim");
  engine->runSeconds(1.5);
  checkTexts("after the chest's claim");
}

TEST_F(DailyRewardLaunches, AfterTheLastDayTheSequenceStartsAgainAtDayOne) {
  DateTime now = at(2027, 2, 27, 9);  // the week runs over the end of February
  launchAt(now);
  const int days = static_cast<int>(daily().rewards.size());
  int paid = 0;
  const int start = gold();
  for (int d = 1; d <= days; ++d) {
    SCOPED_TRACE(d);
    openPanel();
    ASSERT_EQ(dayOnOffer(), d);
    ASSERT_TRUE(press("dailyClaimButton"));
    engine->runSeconds(2.6);
    paid += daily().rewards[static_cast<size_t>(d - 1)];
    now = now.plusSeconds(kDay + 30);
    launchAt(now);
  }
  EXPECT_EQ(gold(), start + paid);
  openPanel();
  EXPECT_EQ(dayOnOffer(), 1);
  EXPECT_EQ(daily().lastReward, 0);
}

TEST_F(DailyRewardLaunches, ClaimsOfAnotherDayAreRefusedWithTheirOwnLines) {
  launchAt(at(2026, 6, 1, 8));
  claimThroughPanel();
  launchAt(at(2026, 6, 2, 9));
  openPanel();
  ASSERT_EQ(dayOnOffer(), 2);
  int alreadyClaimed = 0;
  daily().onPrizeAlreadyClaimed = [&] { ++alreadyClaimed; };
  const int before = gold();
  daily().ClaimPrize(3);
  EXPECT_TRUE(Log::instance().contains("Cannot Claim this reward! Can only claim reward #2"));
  daily().ClaimPrize(1);
  EXPECT_TRUE(Log::instance().contains("Reward already claimed. Try again tomorrow"));
  EXPECT_EQ(alreadyClaimed, 1);
  engine->runSeconds(2.6);
  EXPECT_EQ(gold(), before);
  EXPECT_EQ(daily().availableReward, 2);
}

TEST_F(DailyRewardLaunches, TheCountdownToTheNextDayStandsStillWhileTheGameIsPaused) {
  launchAt(at(2026, 3, 10, 20));
  claimThroughPanel();
  openPanel();
  ASSERT_TRUE(shown("dailyTimeDue"));
  engine->runSeconds(1.5);
  const std::string running = text("dailyTimeDue");
  EXPECT_NE(running.find("RETURN IN <color=#ffff00>23:59:5"), std::string::npos) << running;
  EXPECT_NE(running.find("</color> TO CLAIM YOUR REWARD."), std::string::npos) << running;
  engine->clock().setTimeScale(0.0f);  // as the pause does
  engine->runSeconds(3.0);
  EXPECT_EQ(text("dailyTimeDue"), running);
  engine->clock().setTimeScale(1.0f);
  engine->runSeconds(2.0);
  EXPECT_NE(text("dailyTimeDue"), running);
}

TEST_F(TimedRewardLaunches, ACountdownResumesAfterARestartLessTheTimeAway) {
  const DateTime start = at(2026, 12, 23, 10);
  launchAt(start);
  const double length = timed().maxTime;
  engine->runSeconds(60.0);
  EXPECT_NEAR(timed().timer, length - 60.0, 1.0);
  openPanel();
  const std::string shownLeft = text("timedTimerText");
  EXPECT_EQ(shownLeft, hoursMinutesSeconds(timed().timer));
  quit();

  // An hour away: the countdown goes on from where it stood, an hour shorter.
  launchAt(start.plusSeconds(60.0 + 3600.0));
  EXPECT_NEAR(timed().timer, length - 60.0 - 3600.0, 2.0);
  EXPECT_FALSE(timed().canClaim);
  openPanel();
  const Button& claim = obj("timedClaimButton").require<Button>();
  EXPECT_FALSE(claim.canPress());
  quit();

  // Back after it ran out: ready, and the claim pays the timed prize once and starts again.
  launchAt(start.plusSeconds(length + 10.0));
  engine->runFrames(2);
  EXPECT_TRUE(timed().canClaim);
  openPanel();
  EXPECT_EQ(text("timedTimerText"), "You prize is ready to be claimed!");
  const int before = gold();
  ASSERT_TRUE(press("timedClaimButton"));
  ASSERT_FALSE(press("timedClaimButton"));
  engine->runSeconds(2.6);
  const int prize = obj("timedRewardsPanel").require<TimedRewardsInterface>().prize;
  EXPECT_EQ(gold(), before + prize);
  EXPECT_FALSE(timed().canClaim);
  EXPECT_NEAR(timed().timer, length, 3.0);
}

TEST_F(DailyRewardLaunches, AStoredTimeThatCannotBeUsedCountsAsNothingClaimedAndTheMenuStillWorks) {
  const char* const kBad[] = {
      "",                                   // present but empty
      "yesterday at noon",                  // not a date-time at all
      "2026-12-23T10:52:48.2095100",        // no offset: no moment
      "2026-02-31T10:00:00.0000000+01:00",  // 31 February
      "2026-12-23T25:00:00.0000000+01:00",  // no 25th hour
      "9999-12-31T23:59:59.9999999+01:00",  // far in the future
      "2026-12-23T10:52:48.2095100+01:00 and more",
  };
  const DateTime now = at(2026, 12, 24, 12);
  for (const char* bad : kBad) {
    SCOPED_TRACE(bad);
    {
      auto store = SqlitePrefs::open(dir.path() / "prefs.sqlite");
      store->set(keys::LastRewardTime, bad);
      store->set(keys::LastReward, 4);
      store->set(keys::TimedRewardsTime, bad);
    }
    launchAt(now);
    openPanel();
    EXPECT_EQ(dayOnOffer(), 1);
    EXPECT_EQ(daily().lastReward, 0);
    EXPECT_NEAR(timed().timer, timed().maxTime, 2.0);  // a fresh countdown, a second in
    int daily = 0, timedLines = 0;
    for (const std::string& line : Log::instance().lines()) {
      daily += line.rfind("Daily reward: the stored \"LastRewardTime\"", 0) == 0 ? 1 : 0;
      timedLines += line.rfind("Timed reward: the stored \"TimedRewardsTime\"", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(daily, 1);
    EXPECT_EQ(timedLines, 1);
    // The menu still works: the day can be claimed and the panel closes again.
    ASSERT_TRUE(press("dailyClaimButton"));
    engine->runSeconds(2.6);
    EXPECT_FALSE(main().dailyRewardOpenFlag);
    EXPECT_EQ(engine->prefs().get(keys::LastReward), 1);
    EXPECT_TRUE(press("onePlayerButton"));
    quit();
  }
}

TEST(DailyRewardClock, TheRoundTripTextReadsBackTheSameMoment) {
  struct Case {
    const char* text;
    const char* written;  // as formatted again
  };
  const Case cases[] = {
      {"2026-12-23T10:52:48.2095100+01:00", "2026-12-23T10:52:48.2095100+01:00"},
      {"2024-02-29T23:59:59.9999999-05:30", "2024-02-29T23:59:59.9999999-05:30"},
      {"2026-12-23T10:52:48Z", "2026-12-23T10:52:48.0000000+00:00"},
      {"0001-01-01T00:00:00.5+00:00", "0001-01-01T00:00:00.5000000+00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<DateTime> t = parseRoundTrip(c.text);
    ASSERT_TRUE(t);
    EXPECT_EQ(formatRoundTrip(*t), c.written);
  }
  // The same instant in two offsets is one moment.
  EXPECT_EQ(parseRoundTrip("2026-12-23T10:00:00+01:00")
                ->secondsSince(*parseRoundTrip("2026-12-23T09:00:00Z")),
            0.0);
  for (const char* bad : {"2026-02-29T00:00:00+00:00", "2026-12-23T10:00:00+1:00",
                          "2026-12-23T10:00:00.12345678+00:00", "2026-12-23 10:00:00+00:00"}) {
    std::string why;
    EXPECT_FALSE(parseRoundTrip(bad, &why)) << bad;
    EXPECT_FALSE(why.empty()) << bad;
  }
}

}  // namespace

// Simulations play matches on several threads at once, each in its own engine: each scene keeps
// its own reward clocks, never one left by another thread's scene.
TEST(RewardClocks, EachThreadsSceneKeepsItsOwnClocks) {
  struct Seen {
    bool ownDaily = false, ownTimed = false;
  };
  Seen seen[2];
  std::barrier bothBuilt(2);
  auto play = [&](Seen* s) {
    Engine engine(std::make_unique<MemoryPrefs>());
    buildGameScene(engine);
    bothBuilt.arrive_and_wait();  // both scenes stand at once
    engine.runSeconds(0.2);
    s->ownDaily = DailyRewards::instance() && &DailyRewards::instance()->engine() == &engine;
    s->ownTimed = TimedRewards::instance() && &TimedRewards::instance()->engine() == &engine;
    bothBuilt.arrive_and_wait();  // neither scene goes before both have looked
  };
  std::thread a(play, &seen[0]), b(play, &seen[1]);
  a.join();
  b.join();
  for (const Seen& s : seen) {
    EXPECT_TRUE(s.ownDaily);
    EXPECT_TRUE(s.ownTimed);
  }
}
