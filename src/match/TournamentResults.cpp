// What follows a tournament match: the fixture redrawn for the result, the next match or the
// prize, the prize paid through its coin burst, the end of the tournament; and the two refusals
// while a tournament match runs (no restart, leaving only after a confirmation).
#include <string>

#include "ads/AdManager_RewardedVideo.h"
#include "match/MainScript.h"
#include "match/StoredKeys.h"
#include "menu/MainMenuScript.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "tournament/Cups.h"

namespace tv {

void MainScript::setAfterMatchLabels(int n) {
  const cups::Cup* cup = cups::cup(n);
  if (!cup) return;
  setLabelText(afterrewCount1, cup->afterSemiFinalLost);
  setLabelText(afterrewCount2, cup->afterFinalWon);
  setLabelText(afterrewCount3, cup->afterFinalLost);
}

void MainScript::showTournamentResult(GameObject* offer, GameObject* secondOffer) {
  mainMenu().playerTournamentMode();
  const int n = engine().prefs().get(keys::whichTournament);
  if (cups::cup(n)) {
    mainMenu().closeTournamentModeScreen();
    FixturStarting();          // its opening hides every after-match button
    fiksturbackbuttonClose();  // no way back from this fixture but the buttons it offers
    setAfterMatchLabels(n);
  }
  showObject(offer, true);
  showObject(secondOffer, true);
  hideFixtureButtons();
  if (GameObject* coin = scene().findWithTag("goldSprite"))
    if (auto* s = coin->getComponent<Sprite>()) s->spriteName = "gold8";
}

// ---- Straight to the final ----

void MainScript::startSecondMatchAfterFirstWin() {
  startRoutine("succTourAfterWinFirst", succTourAfterWinFirst());
}

Routine MainScript::succTourAfterWinFirst() {
  backMenuafterWinGameButtonFunc();
  co_await WaitSeconds{0.15};
  fiksturstartmatch2();
}

// ---- Prizes ----

bool MainScript::claimReward(GameObject* amountLabel, bool fromFixture) {
  if (!canClaimGold) return false;
  const std::string text = labelText(amountLabel);
  const std::optional<int> amount = cups::prizeAmount(text);
  if (!amount) {
    // Nothing is paid and the tournament stays as it is, so a fixed label can still be claimed.
    logLine("tournament: the prize \"" + text + "\" is not an amount; nothing paid");
    return false;
  }
  startRoutine("canClaimGoldStatusChanger", canClaimGoldStatusChanger());
  canClaimGold = false;
  if (fromFixture)
    startRoutine("gainGoldAnimTournament", gainGoldAnimTournament(*amount));
  else
    startRoutine("gainGoldAnimAfterTournamentMatch", gainGoldAnimAfterTournamentMatch(*amount));
  // The burst has credited the prize; the tournament's keys go with it, so no stop before the
  // ending routine runs can leave the prize claimable a second time.
  clearTournamentState();
  return true;
}

void MainScript::getRewardClaimTournament() {
  if (!claimReward(getRewardText, true)) return;
  // Claimed over the match that ended the tournament, the claim also leaves that match.
  if (_1player)
    startRoutine("succTourAfterLossSec", succTourAfterLossSec());
  else
    startRoutine("successendTournament", successendTournament());
}

void MainScript::getRewardAfterFirstLose() {
  if (claimReward(afterrewCount1, false))
    startRoutine("succTourAfterLossSec", succTourAfterLossSec());
}

void MainScript::getRewardAfterSecondWin() {
  if (claimReward(afterrewCount2, false))
    startRoutine("succTourAfterLossSec", succTourAfterLossSec());
}

void MainScript::getRewardAfterSecondLose() {
  if (claimReward(afterrewCount3, false))
    startRoutine("succTourAfterLossSec", succTourAfterLossSec());
}

// ---- The end of a tournament ----

void MainScript::clearTournamentState() {
  Prefs& prefs = engine().prefs();
  for (IntKey k : {keys::is_in_tournament, keys::isThisTournamentMatch,
                   keys::turnuvaReadymatch1Start, keys::turnuvaReadymatch2Start,
                   keys::tournamentMatchStatus, keys::whichTournament, keys::sagAltKazanan})
    prefs.set(k, 0);
  prefs.set(keys::currentCountry, "");
  for (IntKey k : {keys::CountrySelected, keys::currentCountry_id, keys::oppCountry_id1,
                   keys::oppCountry_id2, keys::oppCountry_id3, keys::tournament_firstMatch_Status,
                   keys::tournament_secondMatch_Status})
    prefs.set(k, 0);
}

Routine MainScript::successendTournament() {
  co_await WaitSeconds{1.0};
  hideFixtureButtons();
  clearTournamentState();
  for (GameObject* marker : inProgressTournament) showObject(marker, false);
  FixturClose();
}

Routine MainScript::succTourAfterLossSec() {
  co_await WaitSeconds{1.0};
  startRoutine("successendTournament", successendTournament());
  co_await WaitSeconds{1.0};
  engine().prefs().set(keys::isThisTournamentMatch, 0);
  returnMenuinGameAfterTournamentEnds();
}

void MainScript::returnMenuinGameAfterTournamentEnds() {
  gameObject().require<AdManager_RewardedVideo>().ShowInterstitialAd();
  uiAlphaByName("MainMenuButtonsPanel", 1.0f, 0.55f);
  allControlLayoutsOut();
  resetAllVariablesForQuit();
}

// ---- Leaving a tournament match ----

void MainScript::tournamentSureQuitOpen() {
  tournamentSureQuitFlag = true;
  if (!tournamentSurePanel) return;
  tournamentSurePanel->setActive(true);
  engine().tweens().uiAlpha(*tournamentSurePanel, 1.0f, 0.3f);
}

void MainScript::tournamentSureQuitClose() {
  hideLater(tournamentSurePanel);
  tournamentSureQuitFlag = false;
  if (tournamentSurePanel) engine().tweens().uiAlpha(*tournamentSurePanel, 0.0f, 0.3f);
}

void MainScript::tournamentSureQuitCloseLEAVEGAME() {
  tournamentSureQuitClose();
  hideLater(ingamePanel);
  if (!macBittimi) {
    Prefs& prefs = engine().prefs();
    prefs.set(keys::turnedMenuCount, prefs.get(keys::turnedMenuCount) + 1);
  }
  gameObject().require<AdManager_RewardedVideo>().ShowInterstitialAd();
  const bool undecided = !macBittimi;
  // The tournament's keys stay: the match left counts as lost when the fixture is next drawn.
  leaveMatchForMenu();
  // Left before its end, the match is lost: the fixture comes up as after a lost match, with
  // what that loss pays, instead of the menu.
  if (undecided) {
    engine().prefs().set(keys::isThisTournamentMatch, 1);
    blueWinsTournament_InFunction();
  }
}

// ---- No restart ----

void MainScript::youCantRestartOpen() {
  youcantrestartFlag = true;
  if (!youcantrestartPanel) return;
  youcantrestartPanel->setActive(true);
  engine().tweens().uiAlpha(*youcantrestartPanel, 1.0f, 0.3f);
}

void MainScript::youCantRestartClose() {
  youcantrestartFlag = false;
  hideLater(youcantrestartPanel);
  if (youcantrestartPanel) engine().tweens().uiAlpha(*youcantrestartPanel, 0.0f, 0.3f);
}

}  // namespace tv
