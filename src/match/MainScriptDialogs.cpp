// Dialogs of the other screens that live on the match controller: each open sets its flag,
// each close clears it. The gold dialogs fade their panels here; the tournament's dialogs are
// with the tournament (src/tournament).
#include "match/MainScript.h"

#include "customization/Customization.h"
#include "match/StoredKeys.h"
#include "menu/MainMenuScript.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "presentation/GoalReplay.h"
#include "presentation/GoalShare.h"
#include "presentation/MyReplays.h"

namespace tv {

// ---- The three gold dialogs ----

namespace {
// Out of every camera's view.
constexpr Vec3 kParked{1000.0f, 1000.0f, 1000.0f};
}  // namespace

// The flag comes in by reference, so one body serves all three dialogs. It is written before the
// null check: backKeyDispatch reads these flags to choose what to close, and they must follow the
// open or close even when the scene has no panel.
void MainScript::goldDialog(bool& flag, GameObject* panel, bool open) {
  flag = open;
  if (!panel) return;
  // The panel has to be active before its alpha climbs to 1, or the fade in would not be seen.
  if (open) panel->setActive(true);
  engine().tweens().uiAlpha(*panel, open ? 1.0f : 0.0f, 0.3f);
  // On a close the panel is handed to hideLater instead of being switched off here, which would
  // cut off the 0.3 second fade out.
  if (!open) hideLater(panel);
}

// The figures are moved, not deactivated, so undoing this takes only their positions. Every open
// that calls this needs a close that calls bringFiguresHome, or the figures stay at kParked.
void MainScript::parkFigures() {
  Customization& c = customization();
  for (GameObject* f : {c.dummybluepivot, c.dummyblueguard, c.dummyredpivot, c.dummyredguard})
    if (f) f->transform().setPosition(kParked);
  for (GameObject* f : dummiesForMPEnd)
    if (f) f->transform().setPosition(kParked);
}

// Puts back what parkFigures moved, using startDummyPositions by index: entries 0 to 3 belong to
// the four named figures, in the order of the array below, and entries from 4 on to
// dummiesForMPEnd. Reordering either side sends figures to each other's places.
void MainScript::bringFiguresHome() {
  Customization& c = customization();
  const std::vector<Vec3>& home = c.startDummyPositions;
  GameObject* figures[4] = {c.dummybluepivot, c.dummyblueguard, c.dummyredpivot, c.dummyredguard};
  // A short or empty position list is tolerated: a figure without an entry stays where it is.
  for (size_t i = 0; i < 4 && i < home.size(); ++i)
    if (figures[i]) figures[i]->transform().setPosition(home[i]);
  // With six positions and three dummies, k = 0 and 1 take home[4] and home[5]; k = 2 would need
  // home[6], so the loop ends and that dummy is not moved.
  for (size_t k = 0; k < dummiesForMPEnd.size() && 4 + k < home.size(); ++k)
    if (dummiesForMPEnd[k]) dummiesForMPEnd[k]->transform().setPosition(home[4 + k]);
}

// Unlike the other two gold dialogs, this pair leaves the figures where they stand.
void MainScript::insuffGoldOpen() { goldDialog(insufficientGoldOpenFlag, insuffPanel, true); }
void MainScript::insuffGoldClose() { goldDialog(insufficientGoldOpenFlag, insuffPanel, false); }

// The back key tests this dialog's flag before insufficientGoldOpenFlag, so with both open the
// first press closes this one and the next press the other.
void MainScript::insuffGold_formOpen() {
  goldDialog(insufficientGoldFormOpenFlag, insuffGoldinFormPanel, true);
  parkFigures();
}
void MainScript::insuffGold_formClose() {
  goldDialog(insufficientGoldFormOpenFlag, insuffGoldinFormPanel, false);
  bringFiguresHome();
}

// Its flag is tested ahead of both insufficient-gold flags, so a back press closes this panel
// first.
void MainScript::inGoldPanelOpen() {
  goldDialog(inClickGoldOpenFlag, clickGoldPanel, true);
  parkFigures();
}
void MainScript::inGoldPanelClose() {
  goldDialog(inClickGoldOpenFlag, clickGoldPanel, false);
  bringFiguresHome();
}

// ---- Match options ----

void MainScript::matchSettingsInitialize() {
  Prefs& prefs = engine().prefs();
  const int power = prefs.get(keys::powerUpStatus_);
  // The stored value is inverted: 0 turns power-ups on and 1 turns them off. Any other value keeps
  // the current setting. newRound reads powerUps to decide whether spawning starts.
  if (power == 0 || power == 1) powerUps = power == 0;
  const int weather = prefs.get(keys::weatherStatus_);
  // Guards the index into kNames. An out-of-range value leaves the weather as it was, though the
  // power-up choice above has already been applied.
  if (weather < 0 || weather > 2) return;
  static constexpr const char* kNames[3] = {"", "rain", "snow"};
  weatherStatus_ = kNames[weather];
  // Both objects are set on each call, so a change from 1 to 2 switches the rain off as well as
  // the snow on, and 0 switches both off.
  if (rainObj) rainObj->setActive(weather == 1);
  if (snowObj) snowObj->setActive(weather == 2);
}

void MainScript::dailyRewPanelOpen() {
  // Opened again within the fade of a close: the pending hide must not take it away.
  stopRoutine("dailyRewPanelDeaktif");
  // The flag alone does not give the back key this dialog: backKeyDispatch also wants
  // dailyRewardcanClosable, and otherwise goes on to the rows below.
  dailyRewardOpenFlag = true;
  for (GameObject* o : {dailyRewPanel, dailyRewPanelCanvas})
    if (o) o->setActive(true);
  if (dailyRewPanel) engine().tweens().uiAlpha(*dailyRewPanel, 1.0f, 0.3f);
  // The announcement of the last claim is gone by the next opening.
  MainMenuScript& menu = mainMenu();
  for (GameObject* o : {menu.dailyrewLabelAmounthtext1, menu.dailyrewLabelAmounthtext2})
    if (o)
      if (auto* l = o->getComponent<Label>()) l->text.clear();
  menu.dailyAc();
}

// The hide runs under the routine name that dailyRewPanelOpen stops, so the two strings must stay
// equal. The flag drops at once, without waiting for the fade.
void MainScript::dailyRewPanelClose() {
  dailyRewardOpenFlag = false;
  for (GameObject* o : {dailyRewPanel, dailyRewPanelCanvas})
    if (o) startRoutine("dailyRewPanelDeaktif", panelDeaktif(o));
  if (dailyRewPanel) engine().tweens().uiAlpha(*dailyRewPanel, 0.0f, 0.2f);
}

// While netProblemDetectFlag is set, backKeyFunction ignores the key altogether, so the press
// cannot reach a dialog or the pause underneath. Both netProblemMenuOut and the reset in newRound
// clear it.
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

// The panel is dismissed first, which also lets the back key work again by the time the match is
// left.
void MainScript::netProblemBackToMenu() {
  netProblemMenuOut();
  returnMenuinGame();  // brings the time scale back as it leaves
}

// The replay button of the goal sequence plays the goal back; the end panel's share button saves
// a picture of the deciding goal. Both live on the scene object "GoalReplay".
void MainScript::watchGoal() { scene().require("GoalReplay").require<GoalReplay>().play(); }
// The menu's replay gallery has no desktop counterpart: nothing binds it.
void MainScript::openEveryPlay() { scene().require("GoalReplay").require<MyReplays>().openList(); }
void MainScript::faceShare() { scene().require("GoalReplay").require<GoalShare>().faceShare(); }

// Runs a method by its name. The tournament and online handlers are asked first, so a name they
// accept never reaches this table; otherwise the result is that of the table lookup. The strings
// are separate from the method names, so renaming a method does not change the name callers must
// pass.
bool MainScript::invoke(std::string_view op) {
  if (invokeTournament(op) || invokeOnline(op)) return true;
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
       {"insuffGoldOpen", &MainScript::insuffGoldOpen},
       {"insuffGoldClose", &MainScript::insuffGoldClose},
       {"insuffGold_formOpen", &MainScript::insuffGold_formOpen},
       {"insuffGold_formClose", &MainScript::insuffGold_formClose},
       {"inGoldPanelOpen", &MainScript::inGoldPanelOpen},
       {"inGoldPanelClose", &MainScript::inGoldPanelClose},
       {"dailyRewPanelOpen", &MainScript::dailyRewPanelOpen},
       {"areYouSureWatchVideoOpen", &MainScript::areYouSureWatchVideoOpen},
       {"areYouSureWatchVideoClose", &MainScript::areYouSureWatchVideoClose},
       {"video_reklam_izle", &MainScript::video_reklam_izle},
       {"admVidShow", &MainScript::admVidShow},
       {"matchSettingsInitialize", &MainScript::matchSettingsInitialize},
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
