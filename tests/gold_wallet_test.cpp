// The wallet as a whole: every movement of gold the game has, one after another on one balance,
// each checked as it lands, and a spender that meets too little gold refusing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "customization/Customization.h"
#include "economy/DailyRewards.h"
#include "match/MainScript.h"
#include "match/MatchLaunch.h"
#include "match/StoredKeys.h"
#include "platform/physics3d.h"
#include "platform/ui.h"
#include "platform/wallclock.h"
#include "support/GameFixture.h"
#include "support/MenuPlayer.h"
#include "tournament/Cups.h"

using namespace tv;
using tv::testing::GameFixture;

namespace {

class GoldWallet : public GameFixture {
 protected:
  GoldWallet() {
    engine.setWallClock(std::make_unique<SettableWallClock>(
        *DateTime::fromLocal(2026, 12, 23, 10, 0, 0, 60), &engine.clock()));
  }
  int gold() { return engine.prefs().get(keys::currentGold_); }
  Customization& shop() { return main->gameObject().require<Customization>(); }

  void winOnePlayerMatch() {
    launchMatch(*main, MatchMode::OnePlayer);
    engine.runSeconds(1.5);
    main->blueTeamScore = 2;
    GameObject* volume = engine.scene().findWithTag("redGoalTrigger");
    built.ball->transform().setPosition(volume->transform().position());
    built.ball->getComponent<Rigidbody>()->setVelocity(Vec3(0.0f));
    engine.runSeconds(3.7 / 0.75 + 2.5);  // the goal, the end and the burst
    main->backMenuafterWinGameButtonFunc();
    engine.runSeconds(0.5);
  }
  void claimDaily() {
    ASSERT_TRUE(pressButton(engine.scene(), "dailyRewardButton"));
    engine.runSeconds(0.5);
    ASSERT_TRUE(pressButton(engine.scene(), "dailyClaimButton"));
    engine.runSeconds(2.6);
  }
  // Buys form k for the blue goalkeeper, as the outfit screen's buy button does.
  void buyForm(int k) {
    engine.prefs().set(keys::sira_bluepivot2, k);
    shop().BuyFormbluepivot();
    engine.runFrames(1);
  }
  int price(int k) { return shop().formaFiyatListesiGoldint[static_cast<size_t>(k)]; }

  tv::testing::MenuPlayer player() { return {engine, built, *main}; }
  void enterCupOne() {
    main->insuffGold_formClose();  // the refused purchase before left its dialog open
    engine.runSeconds(0.4);
    player().enterAndPick(1, "BRA");
  }
  // Both matches won through the real goal sequences, then the fixture's prize claimed.
  void winCupOne() {
    tv::testing::MenuPlayer p = player();
    p.playFrom("fiksturStartbuttonMatch1");
    p.decide(true);
    p.playFrom("startSecondMatchAfterFirstWininTournament");
    p.decide(true);
    engine.runSeconds(7.2);  // the champion's flag climbs, then the prize shows
    p.press("getRewardButton", 2.5);
  }
};

TEST_F(GoldWallet, EveryMovementOfGoldLandsOnTheOneBalance) {
  // The online rooms and the rewarded videos have no road in the game yet; their rows join this
  // table when they do.
  struct Row {
    const char* what;
    std::function<void()> move;
    std::function<int(int)> expected;  // the balance after, from the balance before
  };
  const int dayOne = DailyRewards::instance()->rewards.at(0);
  int dearest = 1;
  for (int k = 1; k < 40; ++k)
    if (price(k) > price(dearest)) dearest = k;
  const Row rows[] = {
      {"the first launch grants 150", [] {}, [](int) { return 150; }},
      {"a one-player win pays 50 through the burst", [&] { winOnePlayerMatch(); },
       [](int before) { return before + 50; }},
      {"the daily prize of day 1", [&] { claimDaily(); },
       [&](int before) { return before + dayOne; }},
      {"a form bought", [&] { buyForm(2); }, [&](int before) { return before - price(2); }},
      {"the same form again costs nothing", [&] { buyForm(2); }, [](int before) { return before; }},
      {"a form dearer than the balance is refused", [&] { buyForm(dearest); },
       [&](int before) {
         EXPECT_GT(price(dearest), before);
         EXPECT_TRUE(main->insufficientGoldFormOpenFlag);  // the refusal said why
         return before;
       }},
      {"cup 1's fee", [&] { enterCupOne(); },
       [&](int before) { return before - cups::cup(1)->fee; }},
      {"cup 1 won: the champion's prize through its burst", [&] { winCupOne(); },
       [&](int before) { return before + std::stoi(cups::cup(1)->champion); }},
  };
  launch();
  int balance = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const int before = balance;
    row.move();
    balance = gold();
    EXPECT_EQ(balance, row.expected(before));
    EXPECT_GE(balance, 0);
    EXPECT_EQ(obj("menuGoldBarLabel").require<Label>().text, std::to_string(balance));
  }
}

TEST_F(GoldWallet, ASpenderWithTooLittleGoldRefusesAndTheBalanceNeverGoesBelowZero) {
  launch();
  for (int balance : {0, price(2) - 1}) {
    SCOPED_TRACE(balance);
    engine.prefs().set(keys::currentGold_, balance);
    buyForm(2);
    EXPECT_EQ(gold(), balance);
    EXPECT_TRUE(main->insufficientGoldFormOpenFlag);
    main->insuffGold_formClose();
  }
  engine.prefs().set(keys::currentGold_, price(2));
  buyForm(2);
  EXPECT_EQ(gold(), 0);  // exactly the price: bought, down to nothing and no further
}

}  // namespace
