// Dialogs of the other screens that live on the match controller: each open sets its flag,
// each close clears it. Only the flags are kept here: those screens have no panels yet.
#include "match/MainScript.h"

#include "platform/scene.h"

namespace tv {

void MainScript::firstRegisterClose() {
  firstRegistertoMultiplayer = false;
  escCanClickable = true;
}
void MainScript::inGoldPanelClose() { inClickGoldOpenFlag = false; }
void MainScript::areYouSureWatchVideoClose() { areYouSureWatchAds = false; }
void MainScript::insuffGold_formClose() { insufficientGoldFormOpenFlag = false; }
void MainScript::insuffGoldClose() { insufficientGoldOpenFlag = false; }
void MainScript::dailyRewPanelClose() { dailyRewardOpenFlag = false; }
void MainScript::youCantRestartOpen() { youcantrestartFlag = true; }
void MainScript::youCantRestartClose() { youcantrestartFlag = false; }
void MainScript::tournamentSureQuitOpen() { tournamentSureQuitFlag = true; }
void MainScript::tournamentSureQuitClose() { tournamentSureQuitFlag = false; }
void MainScript::amateurNeedClose() { inNeedCompleteAmateur = false; }
void MainScript::seniorNeedClose() { inNeedCompleteSenior = false; }
void MainScript::FixturClose() { inFixtureOpenFlag = false; }
void MainScript::chooseCountryClose() { inSelectCountryOpenFlag = false; }
void MainScript::leaderBoardFullMenuOut() { leaderBoardFullFlag = false; }
void MainScript::RematchRequestMenuOut() { multiRematchRequestFlag = false; }
void MainScript::MuliplayerMenuOut() { multiplayerOpenFlag = false; }
void MainScript::connectionErrorFirstOut() { connectionErrorOpenFlag = false; }
void MainScript::firstconnectionErrorFirstOut() { firstconnectionErrorOpenFlag = false; }
void MainScript::serverErrorOccurredFirstOut() { serverErrorOccurred = false; }
void MainScript::openRoomsButtonOut() { joinRoomFlag = false; }
void MainScript::openBigLeaderBoardButtonOut() { inBigLeaderBoardFlag = false; }

void MainScript::netProblemMenuIn() {
  if (netProblemDetectedPanel) netProblemDetectedPanel->setActive(true);
  netProblemDetectFlag = true;
  uiAlphaByName("netProblemDetected", 1.0f, 0.2f);
}

void MainScript::netProblemMenuOut() {
  hideLater(netProblemDetectedPanel);
  netProblemDetectFlag = false;
  uiAlphaByName("netProblemDetected", 0.0f, 0.2f);
}

void MainScript::netProblemBackToMenu() {
  netProblemMenuOut();
  returnMenuinGame();  // brings the time scale back as it leaves
}

// There is no tournament screen, so there is nothing to check at start-up.
void MainScript::tournamentCheck() {}

// The replay and share buttons have no action of their own.
void MainScript::watchGoal() {}
void MainScript::openEveryPlay() {}
void MainScript::faceShare() {}

bool MainScript::invoke(std::string_view op) {
  return invokeFrom<MainScript>(
      *this, op,
      {{"newRound", &MainScript::newRound},
       {"stopFunction", &MainScript::stopFunction},
       {"contiuneFunction", &MainScript::contiuneFunction},
       {"rematchButtonFunction_InGame", &MainScript::rematchButtonFunction_InGame},
       {"rematchButtonFunction_EndGame", &MainScript::rematchButtonFunction_EndGame},
       {"returnMenuinGame", &MainScript::returnMenuinGame},
       {"backKeyFunction", &MainScript::backKeyFunction},
       {"netProblemBackToMenu", &MainScript::netProblemBackToMenu},
       {"backMenuafterWinGameButtonFunc", &MainScript::backMenuafterWinGameButtonFunc},
       {"backButtonforMatchStartPanel", &MainScript::backButtonforMatchStartPanel},
       {"areyousureexitButtonIn", &MainScript::areyousureexitButtonIn},
       {"areyousureexitButtonOut", &MainScript::areyousureexitButtonOut},
       {"iOS_ExitButton", &MainScript::iOS_ExitButton},
       {"iOS_ExitButton_Yes", &MainScript::iOS_ExitButton_Yes},
       {"iOS_ExitButton_No", &MainScript::iOS_ExitButton_No},
       {"quitBackFunction", &MainScript::quitBackFunction},
       {"settingsMenuIn", &MainScript::settingsMenuIn},
       {"settingsMenuOut", &MainScript::settingsMenuOut},
       {"musicToggleFunction", &MainScript::musicToggleFunction},
       {"effectToggleFunction", &MainScript::effectToggleFunction},
       {"replaysToggleFunction", &MainScript::replaysToggleFunction},
       {"twoButtonsToggleFunction", &MainScript::twoButtonsToggleFunction},
       {"endlessToggleFunction", &MainScript::endlessToggleFunction},
       {"ChangeCam", &MainScript::ChangeCam},
       {"whoWins_OutFunction", &MainScript::whoWins_OutFunction},
       {"goalFlagChangerTrigger", &MainScript::goalFlagChangerTrigger},
       {"autFlagChangerTrigger", &MainScript::autFlagChangerTrigger},
       {"watchGoal", &MainScript::watchGoal},
       {"openEveryPlay", &MainScript::openEveryPlay},
       {"faceShare", &MainScript::faceShare},
       {"escapeButtonStatusEnable", &MainScript::escapeButtonStatusEnable},
       {"escapeButtonStatusDisable", &MainScript::escapeButtonStatusDisable}});
}

}  // namespace tv
