// Pause and resume, rematch, leaving for the menu, the quit countdown, the cameras and the
// five settings toggles of the match controller.
#include "ads/AdManager_RewardedVideo.h"
#include "ads/adsManager.h"
#include "ball/ballStart.h"
#include "cpu/Player_AI.h"
#include "customization/Customization.h"
#include "match/MainScript.h"
#include "match/StoredKeys.h"
#include "menu/MainMenuScript.h"
#include "online/ApiClass_.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics3d.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "players/PlayerButtonControls.h"
#include "powerups/powerUps_.h"
#include "presentation/effectController.h"

namespace tv {

namespace {
// Each button has an "in" and an "out" place that differ in y alone, so a tween between them is a
// straight slide: resume runs between 97 and 537, the menu button between -100 and 740.
constexpr Vec3 kResumeIn{0, 97, 0}, kRematchIn{0, 0, 0}, kMenuIn{0, -100, 0};
constexpr Vec3 kResumeOut{0, 537, 0}, kRematchOut{0, 638, 0}, kMenuOut{0, 740, 0};
}  // namespace

bool MainScript::showsPauseOrResume() const { return !gameEndFlag && !goalWidgetEnable; }

void MainScript::pauseToggle() {
  // Neither during a goal banner nor after the deciding goal.
  if (!showsPauseOrResume()) return;
  // stoppedFlag is set by stopFunction and cleared by contiuneFunction, so the same button
  // alternates between the two.
  if (!stoppedFlag)
    stopFunction();
  else
    contiuneFunction();
}

void MainScript::stopFunction() {
  if (ingamePanel) ingamePanel->setActive(true);
  const int online = engine().prefs().get(keys::isMultiplayer_);
  // canClickBack also guards against pausing twice: backButtonOutFunction clears it below, and it
  // stays false until the back buttons return. An online match ignores it and asks for canGoal
  // instead.
  if (online == 0 && canClickBack) {
    effects().PlayClick();
    engine().clock().setTimeScale(0.0f);
    stoppedFlag = true;
    // Game time stands still; the pause panel's UI tweens run in real time.
    uiAlphaByName("InGamePanel", 1.0f, 0.4f);
    backButtonOutFunction();
    allControlLayoutsOut();
    // A tournament match cannot be started again: its pause offers no rematch, and the menu
    // button takes the rematch's place.
    const bool rematch = engine().prefs().get(keys::isThisTournamentMatch) == 0;
    if (GameObject* b = scene().findIncludingInactive("rematchButton")) b->setActive(rematch);
    uiMoveByName("resumeButton", kResumeIn, 0.4f, easeCurveIn);
    uiMoveByName("rematchButton", kRematchIn, 0.4f, easeCurveIn);
    // Without a rematch button the menu button goes to y 0, the place left free, instead of y
    // -100.
    uiMoveByName("menuButton", rematch ? kMenuIn : kRematchIn, 0.4f, easeCurveIn);
    uiAlphaByName("playerinfo_Blue", 0.0f, 0.2f);
    uiAlphaByName("playerinfo_Red", 0.0f, 0.2f);
  } else if (online == 1 && canGoal) {
    // The online match is never paused: ask before leaving instead.
    areyousureexitButtonIn();
    effects().PlayClick();
  }
}

void MainScript::contiuneFunction() {
  hideLater(ingamePanel);
  // The match's own _timeScale is put back rather than 1, so a match running at another speed
  // resumes at that speed.
  engine().clock().setTimeScale(_timeScale);
  stoppedFlag = false;
  uiAlphaByName("InGamePanel", 0.0f, 0.3f);
  backButtonInFunction();
  uiMoveByName("resumeButton", kResumeOut, 0.4f, easeCurveOut);
  uiMoveByName("rematchButton", kRematchOut, 0.4f, easeCurveOut);
  uiMoveByName("menuButton", kMenuOut, 0.4f, easeCurveOut);
  // stopFunction faded out every layout, so the one for the running mode is chosen again here.
  // oneButtonMode is read at this moment, so its current value decides between one and two
  // buttons. With no mode flag set, no layout comes back.
  if (_1player) {
    if (oneButtonMode)
      oneplayer_onebuttonIn();
    else
      oneplayer_twobuttonsIn();
  } else if (_2players) {
    if (oneButtonMode)
      twoplayers_onebuttonIn();
    else
      twoplayers_twobuttonsIn();
  } else if (_penaltymode) {
    penaltyMode_oneButtonIn();
  } else if (_cpuvscpumode) {
    cpuvscpuIn();
  }
  uiAlphaByName("playerinfo_Blue", 1.0f, 0.2f);
  uiAlphaByName("playerinfo_Red", 1.0f, 0.2f);
}

void MainScript::rematchButtonFunction_InGame() {
  // Both kick buttons are let go first, before the tournament test can return, so a button held
  // down while the dialog opens does not stay held.
  buttons().twoplayersBlue_onebuttonmodeKickRelease();
  buttons().twoplayersRed_onebuttonmodeKickRelease();
  Prefs& prefs = engine().prefs();
  if (prefs.get(keys::isThisTournamentMatch) != 0) {
    logLine("turnuvada rematch calısmaz");
    youCantRestartOpen();
    return;
  }
  hideLater(endgamePanel);
  hideLater(ingamePanel);
  // This undoes the pause before the round starts: without it the time scale would still be 0,
  // stoppedFlag set and the controls faded out.
  contiuneFunction();
  newRound();
  // The sides read as at the launch; a computer-against-computer rematch keeps its labels.
  if (!mainMenu().showSides()) return;
  if (MainMenuButtonsPanel_) MainMenuButtonsPanel_->setActive(true);
}

void MainScript::rematchButtonFunction_EndGame() {
  buttons().twoplayersBlue_onebuttonmodeKickRelease();
  buttons().twoplayersRed_onebuttonmodeKickRelease();
  // The refusal comes before any panel is hidden, so the end-of-game panel stays up behind the
  // message.
  if (engine().prefs().get(keys::isThisTournamentMatch) != 0) {
    logLine("turnuvada rematch calısmaz");
    youCantRestartOpen();
    return;
  }
  hideLater(endgamePanel);
  scene().requireIncludingInactive("PluginDeposu").require<adsManager>().requestIntAd();
  whoWins_OutFunctionforRematch();
  // The back buttons are brought in directly: this route does not pass through contiuneFunction,
  // and a pause needs canClickBack to be true.
  backButtonInFunction();
  newRound();  // the mode flags of the finished match stay, so the same mode starts again
}

void MainScript::returnMenuinGame() {
  // The key has to be read before leaveMatchForMenu, whose reset stores 0 in it.
  if (engine().prefs().get(keys::isThisTournamentMatch) != 0) {
    logLine("turnuvada cıkılamaz");
    tournamentSureQuitOpen();  // a tournament match is left only through that dialog
    return;
  }
  if (MainMenuButtonsPanel_) MainMenuButtonsPanel_->setActive(true);
  hideLater(ingamePanel);
  // Leaving an unfinished match counts towards turnedMenuCount and shows an interstitial; a
  // finished one does neither. The test must stand before leaveMatchForMenu, because the reset
  // there clears macBittimi.
  if (!macBittimi) {
    Prefs& prefs = engine().prefs();
    prefs.set(keys::turnedMenuCount, prefs.get(keys::turnedMenuCount) + 1);
    gameObject().require<AdManager_RewardedVideo>().ShowInterstitialAd();
  }
  leaveMatchForMenu();
}

// The menu back over the pitch, the in-match panels and layouts away, the match state cleared.
void MainScript::leaveMatchForMenu() {
  uiAlphaByName("MainMenuButtonsPanel", 1.0f, 0.55f);
  returnMenu_inGameWidgetsOutFunction();
  // The order matters: fading the layouts out activates their panels, and the reset that follows
  // hides each of them again.
  allControlLayoutsOut();
  resetAllVariablesForQuit();
}

void MainScript::returnMenu_inGameWidgetsOutFunction() {
  if (ingamePanel) ingamePanel->setActive(true);
  // The pause set the time scale to 0, so a match left from the pause panel needs its speed back
  // here.
  engine().clock().setTimeScale(_timeScale);
  uiAlphaByName("InGamePanel", 0.0f, 0.35f);
  backButtonInFunction();
  uiMoveByName("resumeButton", kResumeOut, 0.4f, easeCurveOut);
  uiMoveByName("rematchButton", kRematchOut, 0.4f, easeCurveOut);
  uiMoveByName("menuButton", kMenuOut, 0.4f, easeCurveOut);
}

void MainScript::backMenuafterWinGameButtonFunc() {
  hideLater(ingamePanel);
  leaveMatchForMenu();
  // This has to follow leaveMatchForMenu, which fades the back buttons in and sets canClickBack to
  // true; called earlier, its effect would be undone.
  backButtonOutFunction();
  FixturClose();
}

// Brings every mode, panel and online flag, the stored match keys, the score and the bodies back
// to the menu's state. A new per-match flag has to be added here, or its value carries over into
// the next match.
void MainScript::resetAllVariablesForQuit() {
  if (MainMenuButtonsPanel_) MainMenuButtonsPanel_->setActive(true);
  // Back from a match or the outfit screen, both of which faded the menu out.
  uiAlphaByName("MainMenuButtonsPanel", 1.0f, 0.3f);
  if (matchHud) matchHud->setActive(false);
  for (GameObject* flag : {tournamentFlagBlue, tournamentFlagRed})
    if (flag) flag->setActive(false);
  mainMenu().arrowActivatorStop();

  _1player = _2players = _penaltymode = _cpuvscpumode = false;
  cpuMode = powerUps = gameEndFlag = macBittimi = goalWidgetEnable = quitFlag = stoppedFlag = false;
  redCostimizeEnable = blueCostimizeEnable = matchSettingsEnable = settingsOpenFlag = false;
  multiplayerOpenFlag = connectionErrorOpenFlag = joinRoomFlag = firstconnectionErrorOpenFlag =
      false;
  inMultiOppSearching = inBigLeaderBoardFlag = serverErrorOccurred = leaderBoardFullFlag = false;
  multiRematchRequestFlag = netProblemDetectFlag = false;
  // These flags are permissions, so their resting value is true, unlike the ones above.
  canGoal = canAutTrig = escCanClickable = multiRematchSpamFlag = mpRoomEnterSpamFlag =
      canClickBack = true;
  weatherStatus_.clear();
  ball().goalEnable = false;

  Prefs& prefs = engine().prefs();
  // The match kind is held in stored keys that outlive the running match. Left at 1,
  // isMultiplayer_ would keep the next local match from pausing and its one-button layout from
  // appearing.
  prefs.set(keys::isMultiplayer_, 0);
  prefs.set(keys::isThisTournamentMatch, 0);
  prefs.set(keys::turnuvaReadymatch1Start, 0);
  prefs.set(keys::turnuvaReadymatch2Start, 0);

  blueTeamScore = redTeamScore = 0;
  setScoreLabels("0", "0");
  setLabel("playerinfo_Red", "");
  setLabel("playerinfo_Blue", "");
  u->lastHit.clear();

  if (GameObject* online = scene().findIncludingInactive("Online Root")) {
    // The object is switched on even if it carries no ApiClass_; the opponents' names, ids and
    // scores are emptied only where that component is found.
    online->setActive(true);
    if (auto* api = online->getComponent<ApiClass_>()) {
      for (int i = 0; i < ApiClass_::kOpponentSlots; ++i) {
        api->opponentName[static_cast<size_t>(i)].clear();
        api->opponentId[static_cast<size_t>(i)].clear();
        api->opponentScores[static_cast<size_t>(i)].clear();
      }
    }
  }

  u->fullReset();
  u->stoppowerUpSpawn();
  for (GameObject* layout : controlButtons) hideLater(layout);
  blueAttacking = redttacking = false;
  ai().resetVariables();
  // The poses come last, after the round and computer state have been reset, so the bodies are
  // placed on top of that state.
  menuPoses();
}

void MainScript::menuPoses() {
  // The menu stands in front of the pitch: the bodies upright on their spots, the ball at rest.
  stopRoutine("topResetforBlue");
  stopRoutine("topResetforRed");
  playersReset();
  ball().stopFade();
  // Switching to kinematic and back drops the ball's speed and spin; otherwise it would keep
  // rolling from its new place.
  if (auto* rb = _Top->getComponent<Rigidbody>()) {
    rb->setKinematic(true);
    rb->setKinematic(false);
  }
  _Top->transform().setRotation(identityQuat());
  // The centre is set one collider radius up, which puts the bottom of the ball at height 0.
  _Top->transform().setPosition({kBallDropX, _Top->require<SphereCollider>().radius, 0.0f});
}

void MainScript::backButtonOutFunction() {
  // Fading alone would leave an invisible button that still takes clicks, so its collider is
  // turned off too. The list's entries are used without a null test and must be valid objects.
  for (GameObject* b : backButtons) {
    engine().tweens().uiAlpha(*b, 0.0f, 0.2f);
    if (auto* button = b->getComponent<Button>()) button->colliderEnabled = false;
  }
  canClickBack = false;
}

void MainScript::backButtonInFunction() {
  for (GameObject* b : backButtons) {
    engine().tweens().uiAlpha(*b, 1.0f, 0.2f);
    if (auto* button = b->getComponent<Button>()) button->colliderEnabled = true;
  }
  canClickBack = true;
}

void MainScript::backButtonforMatchStartPanel() {
  customization().MatchSettingsPanelPanelOut();
  const int tab = engine().prefs().get(keys::sira_customizePanel);
  // The stored path picks the screen to go back to: 0 and 1 belong to one player, 2 and 3 to two.
  // launchMatch, for example, stores 0 for a one-player match and 2 for its other local modes. Any
  // other value opens neither screen.
  if (tab == 0 || tab == 1)
    mainMenu().onePlayerStart();
  else if (tab == 2 || tab == 3)
    mainMenu().twoPlayerStart();
  matchSettingsEnable = false;
}

void MainScript::areyousureexitButtonIn() {
  if (areyousureexitPanelObj) areyousureexitPanelObj->setActive(true);
  areyousureexitPanel = true;
  uiAlphaByName("areyousureexit", 1.0f, 0.3f);
}

void MainScript::areyousureexitButtonOut() {
  closeDialog(areyousureexitPanel, areyousureexitPanelObj, "areyousureexit", 0.3f);
}

// ---- Quit countdown ----

void MainScript::menuTakesTouches(bool on) {
  // Only interactable changes, so the menu stays visible. Each false needs a later true, which
  // quitBackFunction gives when the countdown is refused.
  if (MainMenuButtonsPanel_)
    if (auto* p = MainMenuButtonsPanel_->getComponent<Panel>()) p->interactable = on;
}

void MainScript::iOS_ExitButton() {
  // The countdown's card covers the menu; nothing beneath it takes a touch or a key meanwhile.
  menuTakesTouches(false);
  if (quitPanelObj) quitPanelObj->setActive(true);
  // The routine itself writes just 2, 1 and 0, so the 3 has to be set here; otherwise a second
  // countdown would open on the last digit of the first.
  setLabel("quittimercounter", "3");
  startRoutine("quitFunction", quitFunction());
}

void MainScript::iOS_ExitButton_Yes() { engine().quit(); }

void MainScript::iOS_ExitButton_No() { quitBackFunction(); }

void MainScript::quitBackFunction() {
  // The routine is stopped first, because it ends in engine().quit() and would still close the
  // game behind the faded panel.
  stopRoutine("quitFunction");
  uiAlphaByName("quitPanel", 0.0f, 0.3f);
  hideLater(quitPanelObj);
  quitFlag = false;
  menuTakesTouches(true);
}

Routine MainScript::quitFunction() {
  uiAlphaByName("quitPanel", 1.0f, 0.3f);
  quitFlag = true;
  // The waits add up to 1.4 + 2 + 2 + 0.25 = 5.65 seconds, which is the time the player has to say
  // no.
  co_await WaitSeconds{1.4};
  setLabel("quittimercounter", "2");
  co_await WaitSeconds{2.0};
  setLabel("quittimercounter", "1");
  co_await WaitSeconds{2.0};
  setLabel("quittimercounter", "0");
  // The count ends where it says: the "0" is drawn, then the game quits.
  co_await WaitSeconds{0.25};
  engine().quit();
}

// ---- Settings ----

void MainScript::settingsMenuIn() {
  if (settingsPanel) settingsPanel->setActive(true);
  settingsOpenFlag = true;
  uiAlphaByName("SettingsPanel", 1.0f, 0.1f);
}

void MainScript::settingsMenuOut() {
  closeDialog(settingsOpenFlag, settingsPanel, "SettingsPanel", 0.1f);
}

void MainScript::musicToggleFunction() {
  Prefs& prefs = engine().prefs();
  // The key is stored inverted: 0 means the music plays and 1 means it is off. From 0 the toggle
  // stores 1, dims the sprite and disables the source.
  const bool turnOff = prefs.get(keys::musicToggleStatus) == 0;
  prefs.set(keys::musicToggleStatus, turnOff ? 1 : 0);
  tweenLook("musicToggleSprite", !turnOff);
  if (GameObject* music = scene().findIncludingInactive("musicSource"))
    if (auto* s = music->getComponent<AudioSource>()) s->setEnabled(!turnOff);
}

void MainScript::effectToggleFunction() {
  Prefs& prefs = engine().prefs();
  // Inverted like the music key, and applied to two groups of sources, the general effects and the
  // ball's.
  const bool turnOff = prefs.get(keys::effectToggleStatus) == 0;
  prefs.set(keys::effectToggleStatus, turnOff ? 1 : 0);
  tweenLook("effectsToggleSprite", !turnOff);
  setAudioSourcesEnabled("effectSource", !turnOff);
  setAudioSourcesEnabled("effectSourceBall", !turnOff);
}

void MainScript::replaysToggleFunction() {
  Prefs& prefs = engine().prefs();
  // Here 1 means on, the reverse of the two sound keys; a stored value other than 1 counts as off
  // and becomes 1.
  const bool turnOn = prefs.get(keys::replaysToggleStatus) != 1;
  prefs.set(keys::replaysToggleStatus, turnOn ? 1 : 0);
  tweenLook("replaysToggleSprite", turnOn);
  replayMode = turnOn;
}

void MainScript::twoButtonsToggleFunction() {
  // The sprite stands for two buttons per side: it looks on when the key is 0.
  Prefs& prefs = engine().prefs();
  // Traced from key 0: oneButton is true, 1 is stored, the sprite looks off and oneButtonMode
  // becomes true. From 1 all four turn round.
  const bool oneButton = prefs.get(keys::twoButtonsToggleStatus) == 0;
  prefs.set(keys::twoButtonsToggleStatus, oneButton ? 1 : 0);
  tweenLook("twoButtonsToggleSprite", !oneButton);
  oneButtonMode = oneButton;
}

void MainScript::endlessToggleFunction() {
  Prefs& prefs = engine().prefs();
  // Here 0 means off; a stored value other than 0 turns the mode off and stores 0.
  const bool turnOn = prefs.get(keys::endlessToggleStatus) == 0;
  prefs.set(keys::endlessToggleStatus, turnOn ? 1 : 0);
  tweenLook("endlessToggleSprite", turnOn);
  endlessMode = turnOn;
}

// ---- Cameras ----

void MainScript::CheckCam() {
  GameObject* cams[3] = {cam1_, cam2_, cam3_};
  const int index = engine().prefs().get(keys::currentCam_);
  // An index outside 0 to 2 returns early and leaves the active camera as it is.
  if (index < 0 || index > 2) return;
  for (int i = 0; i < 3; ++i)
    if (cams[i]) cams[i]->setActive(i == index);
  // The sound sources move to the chosen camera, so they keep the same distance from the view
  // whichever camera is on.
  if (soundSources_ && cams[index])
    soundSources_->transform().setPosition(cams[index]->transform().position());
}

void MainScript::ChangeCam() {
  GameObject* cams[3] = {cam1_, cam2_, cam3_};
  const int index = engine().prefs().get(keys::currentCam_);
  if (index < 0 || index > 2) return;
  // The cameras go round in a ring: 0, 1, 2, then (2 + 1) % 3 = 0 again.
  const int next = (index + 1) % 3;
  for (int i = 0; i < 3; ++i)
    if (cams[i]) cams[i]->setActive(i == next);
  if (soundSources_ && cams[next])
    soundSources_->transform().setPosition(cams[next]->transform().position());
  engine().prefs().set(keys::currentCam_, next);
}

}  // namespace tv
