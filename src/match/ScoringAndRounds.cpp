// Goals and outs, the banners and slow motion of a goal, restarts, the deciding goal, the end
// panels and the advert interludes of the match controller.
#include <string>

#include "ads/AdManager_RewardedVideo.h"
#include "match/MainScript.h"
#include "match/StoredKeys.h"
#include "menu/MainMenuScript.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "powerups/powerUps_.h"
#include "presentation/GoalReplay.h"
#include "presentation/crowdControl.h"
#include "presentation/effectController.h"
#include "presentation/effectControllerBall.h"
#include "rules/MatchRules.h"

namespace tv {

namespace {
// The goal banner's sprite grows to this scale: the artwork is tall and narrow.
constexpr Vec3 kGoalSpriteScale{0.8481383f, 1.914153f, 0.7117156f};
// The end panel's title takes this long to come in, the longest of its moves; an advert after
// the match waits for it, so the result is on screen before anything covers it.
constexpr float kEndPanelInSeconds = 1.0f;
}  // namespace

// Inactive objects are searched too, because a banner's sprite may be set while its panel is still
// hidden. A missing object or component is passed over silently.
void MainScript::setSprite(std::string_view objectName, const char* spriteName) {
  if (GameObject* o = scene().findIncludingInactive(objectName))
    if (auto* s = o->getComponent<Sprite>()) s->spriteName = spriteName;
}

void MainScript::uiScaleByName(std::string_view name, Vec3 to, float duration) {
  if (GameObject* o = scene().findIncludingInactive(name))
    engine().tweens().uiScale(*o, to, duration);
}

// ---- Gates ----

Routine MainScript::goalFlagChanger() {
  canGoal = false;
  co_await WaitSeconds{goalGateSeconds(matchRulesOf(scene()))};
  canGoal = true;
}

void MainScript::goalFlagChangerTrigger() { startRoutine("goalFlagChanger", goalFlagChanger()); }

// The same lock for outs: 3.6 seconds against the 2.9 that outSequence waits.
Routine MainScript::autFlagChanger() {
  canAutTrig = false;
  co_await WaitSeconds{3.6};
  canAutTrig = true;
}

void MainScript::autFlagChangerTrigger() { startRoutine("autFlagChanger", autFlagChanger()); }

// ---- Goal sequences ----

Routine MainScript::redGoal_InFunction() { return goalSequence(true); }
Routine MainScript::blueGoal_InFunction() { return goalSequence(false); }

Routine MainScript::goalSequence(bool red) {
  Prefs& prefs = engine().prefs();
  auto* crowd = &scene().requireIncludingInactive("PluginDeposu").require<crowdControl>();
  float& crowdSpeed = red ? crowd->redCrowdSpeed : crowd->blueCrowdSpeed;
  crowdSpeed = 0.085f;  // the scoring side's stand jumps
  goalWidgetEnable = true;

  const bool replayButton = replayMode && prefs.get(keys::isMultiplayer_) == 0 &&
                            prefs.get(keys::EVERYPLAYFULLCLOSE) != 1;
  if (replayButton) {
    if (everyplayPanel) everyplayPanel->setActive(true);
    uiMoveByName("replayButton", {0, -250, 0}, 0.6f, easeCurveIn);
  }

  int& score = red ? redTeamScore : blueTeamScore;
  const bool deciding = score + 1 == goalThreshold;
  // The replay marks the goal's moment: the step the ball went in, and for a picture the deciding
  // one.
  scene().requireIncludingInactive("GoalReplay").require<GoalReplay>().goalScored(red, deciding);
  auto* ballFx = &scene().requireWithTag("effectSourceBall").require<effectControllerBall>();
  if (!endlessMode) {
    for (int i = 0; i < 5; ++i) ballFx->PlayBasket();  // five overlapping goal sounds
    if (deciding) {
      effects().PlaymacSonu();
      macBittimi = true;
    }
  } else if (!deciding) {
    for (int i = 0; i < 5; ++i) ballFx->PlayBasket();
  }

  ++score;
  prefs.set(red ? keys::redScorePref : keys::blueScorePref, score);
  for (GameObject* l : red ? redScoreStatusLabel : blueScoreStatusLabel)
    if (auto* label = l->getComponent<Label>()) label->text = std::to_string(score);

  backButtonOutFunction();
  canClickBack = false;
  const bool online = prefs.get(keys::isMultiplayer_) != 0;
  if (prefs.get(keys::isMultiplayer_) == 0) engine().clock().setTimeScale(0.75f * _timeScale);

  if (GoalPanelObj) GoalPanelObj->setActive(true);
  setSprite("goalSprite", red ? "redGoal" : "blueGoal");
  uiAlphaByName("GoalPanel", 1.0f, 0.1f);
  uiScaleByName("goalSprite", kGoalSpriteScale, 0.2f);

  co_await WaitSeconds{goalBannerSeconds(matchRulesOf(scene()))};

  uiScaleByName("goalSprite", Vec3(0.0f), 0.2f);
  uiAlphaByName("GoalPanel", 0.0f, 0.1f);
  hideLater(GoalPanelObj);

  co_await WaitSeconds{afterBannerSeconds(matchRulesOf(scene()))};

  // The replay button stays until the kick-off, then leaves to alternate sides goal after goal.
  if (replayMode && prefs.get(keys::isMultiplayer_) == 0 &&
      prefs.get(keys::EVERYPLAYFULLCLOSE) != 1) {
    if (everyplayPanel) everyplayPanel->setActive(true);
    const float x = everyPlayButtonOnRight ? 1200.0f : -1200.0f;
    everyPlayButtonOnRight = !everyPlayButtonOnRight;
    uiMoveByName("replayButton", {x, -250, 0}, red ? 0.6f : 0.85f, easeCurveOut);
  }

  backButtonInFunction();
  engine().clock().setTimeScale(_timeScale);

  if (endlessMode && score < goalThreshold) {
    if (score % 7 == 0) startRoutine("gameAndAdsinComingEndless", gameAndAdsinComingEndless());
    if (red)
      nextRoundforBlue();
    else
      nextRoundforRed();
  } else if (endlessMode) {
    startRoutine("gameAndAdsinComing", gameAndAdsinComing());
    gameEndFlag = true;
    if (red)
      redWins_InFunction();
    else
      blueWins_InFunction();
  } else if (score < goalThreshold) {
    sira_Red = !red;  // the side that conceded kicks off
    if (red)
      nextRoundforBlue();
    else
      nextRoundforRed();
  } else {
    prefs.set(keys::playedGameCount, prefs.get(keys::playedGameCount) + 1);
    logLine("match over: blue " + std::to_string(blueTeamScore) + " - red " +
            std::to_string(redTeamScore));
    startRoutine("gameAndAdsinComing", gameAndAdsinComing());
    gameEndFlag = true;
    if (!online) {
      const bool tournament = prefs.get(keys::isThisTournamentMatch) != 0;
      if (tournament) {
        // Blue is the player: a red goal means the player lost.
        if (red)
          blueWinsTournament_InFunction();
        else
          redWinsTournament_InFunction();
      } else if (red) {
        redWins_InFunction();
      } else {
        blueWins_InFunction();
      }
      u->stoppowerUpSpawn();
      if (!red && _1player && !_2players && !tournament)
        startRoutine("gainGoldAnim", gainGoldAnim(50));
    } else if (prefs.get(keys::isMultiplayer_) == 1) {
      MultiEnds_InFunction(red ? 0 : 1);
    }
  }

  goalWidgetEnable = false;
  crowdSpeed = 0.6f;
}

// ---- Out sequences ----

Routine MainScript::redAut_InFunction() { return outSequence(true); }
Routine MainScript::blueAut_InFunction() { return outSequence(false); }

// Takes 2.9 seconds in all and leaves the clock and the score alone. Pausing offline is held off
// through the back buttons, whose going out clears canClickBack, instead of through
// goalWidgetEnable.
Routine MainScript::outSequence(bool red) {
  effects().PlayhakemDudukKisa();
  backButtonOutFunction();
  if (AutPanelObj) AutPanelObj->setActive(true);
  setSprite("autSprite", red ? "redAut" : "blueAut");
  uiAlphaByName("AutPanel", 1.0f, 0.1f);
  uiScaleByName("autSprite", Vec3(1.0f), 0.2f);
  co_await WaitSeconds{1.8};
  uiScaleByName("autSprite", Vec3(0.0f), 0.2f);
  uiAlphaByName("AutPanel", 0.0f, 0.1f);
  hideLater(AutPanelObj);
  co_await WaitSeconds{1.1};
  backButtonInFunction();
  // The side whose out line the ball crossed kicks off; the score stays.
  if (red)
    nextRoundforRed();
  else
    nextRoundforBlue();
}

// ---- End panels ----

void MainScript::winsPanel(const char* title) {
  // Where a person plays one side (blue) the panel speaks to them; two players or none read the
  // side.
  const bool onePerson = _1player && !_2players && !_cpuvscpumode;
  setLabel("BlueWins", onePerson ? "YOU WIN!" : "BLUE WINS!");
  setLabel("RedWins", onePerson ? "YOU LOSE!" : "RED WINS!");
  if (endgamePanel) endgamePanel->setActive(true);
  uiAlphaByName("EndGamePanel", 1.0f, 0.7f);
  uiMoveByName(title, {0, 178, 0}, kEndPanelInSeconds, easeCurveIn);
  uiMoveByName("menuButtonEndGame", {0, -244, 0}, 0.9f, easeCurveIn);
  uiMoveByName("rematchButtonEndGame", {0, -44, 0}, 0.9f, easeCurveIn);
  uiMoveByName("fbShareButtonEndGame", {0, -144, 0}, 0.9f, easeCurveIn);
  backButtonOutFunction();
  // The players jump behind the end panel of an offline match.
  fakeBotJumperAfterSingle();
}

void MainScript::blueWins_InFunction() { winsPanel("BlueWins"); }
void MainScript::redWins_InFunction() { winsPanel("RedWins"); }

// Sends both headings out, so it need not know who won; the one that never came in is already in
// its place.
void MainScript::endPanelOut() {
  engine().clock().setTimeScale(_timeScale);
  uiAlphaByName("EndGamePanel", 0.0f, 0.3f);
  uiMoveByName("BlueWins", {0, 700, 0}, 0.4f, easeCurveOut);
  uiMoveByName("RedWins", {0, 700, 0}, 0.4f, easeCurveOut);
  uiMoveByName("menuButtonEndGame", {0, 803, 0}, 0.4f, easeCurveOut);
  uiMoveByName("rematchButtonEndGame", {0, 603, 0}, 0.4f, easeCurveOut);
  uiMoveByName("fbShareButtonEndGame", {0, 701, 0}, 0.4f, easeCurveOut);
}

void MainScript::whoWins_OutFunctionforRematch() {
  endPanelOut();
  backButtonInFunction();
}

// The end panel's way to the menu. The panel slides out first, then returnMenuinGame applies its
// own tournament check and advert rule.
void MainScript::whoWins_OutFunction() {
  endPanelOut();
  returnMenuinGame();
  backButtonInFunction();
}

// ---- Advert interludes ----

// After a decided match: once the end panel (or the cup's fixture) is wholly up.
Routine MainScript::gameAndAdsinComing() {
  co_await WaitSeconds{kEndPanelInSeconds + 0.05};
  gameObject().require<AdManager_RewardedVideo>().ShowInterstitialAd();
}

// The every-seventh-goal advert of endless mode: each interval may end with one of its own.
Routine MainScript::gameAndAdsinComingEndless() {
  co_await WaitSeconds{0.05};
  auto& ads = gameObject().require<AdManager_RewardedVideo>();
  ads.allowNextInterstitial();
  ads.ShowInterstitialAd();
}

// ---- Hand-overs ----

// The end of a tournament match: the result is stored, and the fixture, redrawn for it, offers
// the next match or the prize. Blue is the player, so the handler named for red runs on a win.
void MainScript::blueWinsTournament_InFunction() {
  // 0 stands for a loss here and in the stored match results, 1 for a win.
  lastTournamentMatchWon = 0;
  hideFixtureButtons();
  Prefs& prefs = engine().prefs();
  const bool tournament = prefs.get(keys::isThisTournamentMatch) == 1;
  const int S = prefs.get(keys::tournamentMatchStatus);
  const int F = prefs.get(keys::tournament_firstMatch_Status);
  GameObject* offer = nullptr;
  // The first match offers its consolation whatever was stored before. The second counts only when
  // the first was won, so status 2 with a first result of 1 stores the second loss. In any other
  // state nothing is stored and no button is offered.
  if (tournament && S == 1) {
    prefs.set(keys::tournament_firstMatch_Status, 0);
    logLine("ilk macdan gg");
    offer = getRewardAfterFirstLoseinTournament;
  } else if (tournament && S == 2 && F == 1) {
    prefs.set(keys::tournament_secondMatch_Status, 0);
    logLine("ikinci mac gg");
    offer = getRewardAfterSecondLoseinTournament;
  }
  showTournamentResult(offer, nullptr);
}

void MainScript::redWinsTournament_InFunction() {
  lastTournamentMatchWon = 1;
  hideFixtureButtons();
  Prefs& prefs = engine().prefs();
  const bool tournament = prefs.get(keys::isThisTournamentMatch) == 1;
  const int S = prefs.get(keys::tournamentMatchStatus);
  const int F = prefs.get(keys::tournament_firstMatch_Status);
  GameObject* offer[2] = {nullptr, nullptr};
  // Winning the first match offers two ways on, the second match or the menu. Winning the second,
  // after a first result of 1, offers the prize alone.
  if (tournament && S == 1) {
    prefs.set(keys::tournament_firstMatch_Status, 1);
    logLine("ilk mac win");
    offer[0] = startSecondMatchAfterFirstWininTournament;
    offer[1] = backMenuButtonAfterWin;
  } else if (tournament && S == 2 && F == 1) {
    prefs.set(keys::tournament_secondMatch_Status, 1);
    logLine("ikinci mac win");
    offer[0] = getRewardAfterSecondWininTournament;
  }
  showTournamentResult(offer[0], offer[1]);
}

// There is no online end screen: only the winning side is kept.

void MainScript::refreshGoldLabels() {
  // The labels are filled from the stored amount, so the gold has to be stored before this is
  // called.
  const std::string gold = std::to_string(engine().prefs().get(keys::currentGold_));
  for (GameObject* o : goldBarLabels)
    if (auto* l = o->getComponent<Label>()) l->text = gold;
}

// Pays the gold and flies three coins to the gold bar, each a little behind the last. A null coin
// is skipped and the amount is still paid.
Routine MainScript::coinBurst(GameObject* a, GameObject* b, GameObject* c, int amounth) {
  TweenEngine& tweens = engine().tweens();
  auto move = [&](GameObject* o, Vec3 to, float seconds) {
    if (o) tweens.uiPosition(*o, to, seconds);
  };
  auto scale = [&](GameObject* o, float to, float seconds) {
    if (o) tweens.uiScale(*o, Vec3(to), seconds);
  };
  constexpr Vec3 kGather{-370, -310, 0}, kBar{5, -7, 0};
  effects().bigwingold();
  Prefs& prefs = engine().prefs();
  // Stored before the first wait, so a routine cut short still pays. The labels keep the old
  // number until the end: 120 plus 50 is stored now and shown as 170 later.
  prefs.set(keys::currentGold_, prefs.get(keys::currentGold_) + amounth);
  // The coins are gathered at the start point before they grow, since the last burst left them at
  // the bar.
  for (GameObject* o : {a, b, c}) move(o, kGather, 0.05f);
  co_await WaitSeconds{0.05};
  scale(a, 1.0f, 0.1f);
  co_await WaitSeconds{0.1};
  scale(b, 1.0f, 0.1f);
  co_await WaitSeconds{0.1};
  scale(c, 1.0f, 0.1f);
  effects().bigwingold();
  move(a, kBar, 0.5f);
  co_await WaitSeconds{0.1};
  move(b, kBar, 0.5f);
  co_await WaitSeconds{0.1};
  move(c, kBar, 0.5f);
  scale(a, 0.0f, 0.65f);
  co_await WaitSeconds{0.15};
  scale(b, 0.0f, 0.65f);
  co_await WaitSeconds{0.15};
  scale(c, 0.0f, 0.65f);
  // The waits add up to 0.75 seconds. The first coin set off at 0.25 and flies for 0.5, so the
  // number changes just as it lands.
  refreshGoldLabels();
}

Routine MainScript::gainGoldAnim(int amounth) {
  // Gives the end panel, which fades in over 0.7 seconds, time to appear before the coins do.
  co_await WaitSeconds{0.65};
  co_await coinBurst(endGameWinSprite1, endGameWinSprite2, endGameWinSprite3, amounth);
}

Routine MainScript::gainGoldAnimDailyRew(int amounth) {
  co_await coinBurst(dailygoldSpriteWin, dailygoldSpriteWin2, dailygoldSpriteWin3, amounth);
  // The last coin needs 0.65 seconds to shrink after the burst returns, so it is gone before the
  // daily panel closes.
  co_await WaitSeconds{1.25};
  mainMenu().closeDailyFull();
}

Routine MainScript::gainGoldAnimAfterTournamentMatch(int amounth) {
  return coinBurst(rewAfterAfter1, rewAfterAfter2, rewAfterAfter3, amounth);
}

// A single-coin version with its own path. As in coinBurst the gold is stored first, but the
// labels change after 0.25 seconds, while the coin is still in flight.
Routine MainScript::gainGoldAnimTournament(int amounth) {
  GameObject* coin = tournamentgoldSpriteWin;
  TweenEngine& tweens = engine().tweens();
  effects().bigwingold();
  Prefs& prefs = engine().prefs();
  prefs.set(keys::currentGold_, prefs.get(keys::currentGold_) + amounth);
  if (coin) tweens.uiPosition(*coin, {-440, -310, 0}, 0.05f);
  co_await WaitSeconds{0.05};
  if (coin) tweens.uiScale(*coin, Vec3(1.0f), 0.1f);
  co_await WaitSeconds{0.1};
  if (coin) tweens.uiPosition(*coin, {5, -7, 0}, 0.5f);
  co_await WaitSeconds{0.1};
  if (coin) tweens.uiScale(*coin, Vec3(0.0f), 0.65f);
  refreshGoldLabels();
}

Routine MainScript::canClaimGoldStatusChanger() { return flagLock(canClaimGold, 3.0); }

}  // namespace tv
