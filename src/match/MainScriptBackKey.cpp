// The back key's table: the open dialog, or else the screen under it, decides what one press
// does.
#include "customization/Customization.h"
#include "match/MainScript.h"
#include "match/StoredKeys.h"
#include "menu/MainMenuScript.h"
#include "online/ApiClass_.h"
#include "platform/engine.h"
#include "platform/prefs.h"

namespace tv {

void MainScript::backKeyFunction() {
  if (escapeButtonStatusEnabled && !netProblemDetectFlag) backKeyDispatch(true, false);
}

void MainScript::backKeyDispatch(bool back, bool yKey) {
  // The first row whose condition holds decides; the key is tested inside it only.
  if (firstRegistertoMultiplayer) {
    if (back) firstRegisterClose();
  } else if (inClickGoldOpenFlag) {
    if (back) inGoldPanelClose();
  } else if (areYouSureWatchAds) {
    if (back) areYouSureWatchVideoClose();
  } else if (insufficientGoldFormOpenFlag) {
    if (back) insuffGold_formClose();
  } else if (insufficientGoldOpenFlag) {
    if (back) insuffGoldClose();
  } else if (dailyRewardOpenFlag && dailyRewardcanClosable) {
    if (back) mainMenu().closeDailyFull();
  } else if (youcantrestartFlag) {
    if (back) youCantRestartClose();
  } else if (tournamentSureQuitFlag) {
    if (back) tournamentSureQuitClose();
  } else if (cupConfirmOpenFlag) {
    if (back) cupConfirmNo();
  } else if (inNeedCompleteAmateur && !_1player) {
    if (back) amateurNeedClose();
  } else if (inNeedCompleteSenior && !_1player) {
    if (back) seniorNeedClose();
  } else if (inFixtureOpenFlag && !_1player) {
    if (back) {
      FixturClose();
      mainMenu().playerTournamentMode();
    }
  } else if (inSelectCountryOpenFlag && !_1player) {
    if (back) chooseCountryClose();
  } else if (tournamentOpenFlag && !_1player) {
    if (back) mainMenu().closeTournamentModeScreen();
  } else if (customization().buyConfirmSlot >= 0) {
    if (back) customization().buyFormConfirmNo();
  } else if (redCostimizeEnable) {
    if (back)
      customization().closeCustomize();
    else if (yKey)
      customization().successcloseCustomize();
  } else if (matchSettingsEnable) {
    if (back) {
      customization().MatchSettingsPanelPanelOut();
      const int tab = engine().prefs().get(keys::sira_customizePanel);
      if (tab == 0 || tab == 1)
        mainMenu().onePlayerStart();
      else if (tab == 2 || tab == 3)
        mainMenu().twoPlayerStart();
    }
  } else if (settingsOpenFlag) {
    if (back) settingsMenuOut();
  } else if (leaderBoardFullFlag) {
    if (back) leaderBoardFullMenuOut();
  } else if (multiRematchRequestFlag) {
    if (back) RematchRequestMenuOut();
  } else if (multiplayerOpenFlag) {
    if (back) MuliplayerMenuOut();
  } else if (connectionErrorOpenFlag) {
    if (back) connectionErrorFirstOut();
  } else if (firstconnectionErrorOpenFlag) {
    if (back) firstconnectionErrorFirstOut();
  } else if (serverErrorOccurred) {
    if (back) serverErrorOccurredFirstOut();
  } else if (api().connectingShown()) {
    if (back) api().connectingCancel();  // as the screen's back arrow
  } else if (joinRoomFlag) {
    if (back) openRoomsButtonOut();
  } else if (areyousureexitPanel) {
    if (back) areyousureexitButtonOut();
  } else if (inBigLeaderBoardFlag) {
    if (back) openBigLeaderBoardButtonOut();
  } else if (_penaltymode && !_1player && !_2players && !_cpuvscpumode) {
    // The penalty layout is no match: back leaves it for the menu, as its back button does.
    if (back) mainMenu().turnToMainMenu();
  } else if (_1player || _2players || _cpuvscpumode) {
    // Any match mode, and the penalty layout: the key pauses and resumes.
    if (back) pauseToggle();
  } else {
    // The menu: the first press starts the quit countdown, a second one exits.
    if (back) {
      if (!quitFlag && escCanClickable) {
        iOS_ExitButton();
      } else if (quitFlag) {
        engine().quit();
      }
    }
  }
}

}  // namespace tv
