#include "match/MainScript.h"

#include "ball/ballStart.h"
#include "cpu/Player_AI.h"
#include "customization/Customization.h"
#include "match/StoredKeys.h"
#include "menu/MainMenuScript.h"
#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics3d.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "players/PlayerButtonControls.h"
#include "players/PlayerController2.h"
#include "powerups/powerUps_.h"
#include "presentation/effectController.h"
#include "rules/MatchRules.h"
#include "worldcup/globalWorldCup.h"

namespace tv {

// ---- Finding the components this controller drives ----

MainScript& mainScriptOf(const Scene& scene) {
  return scene.requireIncludingInactive("MainObj").require<MainScript>();
}

ballStart& MainScript::ball() const { return _Top->require<ballStart>(); }

Player_AI& MainScript::ai() const {
  return scene().requireIncludingInactive("PluginDeposu").require<Player_AI>();
}

effectController& MainScript::effects() const {
  return scene().requireWithTag("effectSource").require<effectController>();
}

MainMenuScript& MainScript::mainMenu() const {
  return scene().requireIncludingInactive("MainMenuButtonsPanel").require<MainMenuScript>();
}

Customization& MainScript::customization() const { return gameObject().require<Customization>(); }

PlayerButtonControls& MainScript::buttons() const {
  return scene().requireIncludingInactive("ControlButtonsPanel").require<PlayerButtonControls>();
}

// ---- Small UI helpers shared by the match panels ----

void MainScript::setLabel(std::string_view name, const std::string& text) {
  if (GameObject* o = scene().findIncludingInactive(name))
    if (auto* label = o->getComponent<Label>()) label->text = text;
}

void MainScript::uiAlphaByName(std::string_view name, float alpha, float duration) {
  if (GameObject* o = scene().findIncludingInactive(name))
    engine().tweens().uiAlpha(*o, alpha, duration);
}

void MainScript::uiMoveByName(std::string_view name, Vec3 to, float duration,
                              const AnimationCurve* curve) {
  if (GameObject* o = scene().findIncludingInactive(name))
    engine().tweens().uiPosition(*o, to, duration, curve);
}

void MainScript::offLookAtOnce(std::string_view spriteName) {
  GameObject* o = scene().findIncludingInactive(spriteName);
  if (!o) return;
  if (auto* w = o->getComponent<Widget>()) w->alpha = 0.0f;
  o->transform().setLocalScale(o->transform().localScale() + Vec3(1.0f));
}

void MainScript::tweenLook(std::string_view spriteName, bool on) {
  GameObject* o = scene().findIncludingInactive(spriteName);
  if (!o) return;
  engine().tweens().uiScale(*o, on ? Vec3(1.0f) : Vec3(2.0f), 0.1f);
  engine().tweens().uiAlpha(*o, on ? 1.0f : 0.0f, 0.1f);
}

void MainScript::setAudioSourcesEnabled(std::string_view tag, bool on) {
  for (GameObject* o : scene().findGameObjectsWithTag(tag))
    for (AudioSource* s : o->getComponents<AudioSource>()) s->setEnabled(on);
}

void MainScript::setScoreLabels(const std::string& blue, const std::string& red) {
  for (GameObject* o : blueScoreStatusLabel)
    if (auto* l = o->getComponent<Label>()) l->text = blue;
  for (GameObject* o : redScoreStatusLabel)
    if (auto* l = o->getComponent<Label>()) l->text = red;
}

void MainScript::hideLater(GameObject* object) {
  if (object) startRoutine("panelDeaktif", panelDeaktif(object));
}

void MainScript::closeDialog(bool& flag, GameObject* panel, std::string_view fadeName,
                             float fadeSeconds) {
  flag = false;
  if (!fadeName.empty()) uiAlphaByName(fadeName, 0.0f, fadeSeconds);
  hideLater(panel);
}

// ---- Creation and start-up ----

void MainScript::awake() {
  engine().targetFrameRate = 60;
  engine().prefs().set(keys::currentCam_, 1);  // every launch begins with the second camera
}

void MainScript::start() {
  engine().screenNeverSleeps = true;

  blueTeamScore = redTeamScore = 0;
  blueAttacking = redttacking = false;
  _1player = _2players = _penaltymode = _cpuvscpumode = false;
  replayMode = oneButtonMode = endlessMode = false;
  tournamentOpenFlag = youcantrestartFlag = tournamentSureQuitFlag = inFixtureOpenFlag = false;
  inSelectCountryOpenFlag = inNeedCompleteAmateur = inNeedCompleteSenior = false;
  dailyRewardOpenFlag = false;
  dailyRewardcanClosable = true;
  insufficientGoldOpenFlag = insufficientGoldFormOpenFlag = inClickGoldOpenFlag = false;
  areYouSureWatchAds = firstRegistertoMultiplayer = false;
  redCostimizeEnable = blueCostimizeEnable = matchSettingsEnable = false;
  settingsOpenFlag = areyousureexitPanel = false;
  multiplayerOpenFlag = connectionErrorOpenFlag = joinRoomFlag = firstconnectionErrorOpenFlag =
      false;
  inMultiOppSearching = inBigLeaderBoardFlag = serverErrorOccurred = leaderBoardFullFlag = false;
  multiRematchRequestFlag = netProblemDetectFlag = false;
  multiRematchSpamFlag = mpRoomEnterSpamFlag = escapeButtonStatusEnabled = true;
  canGoal = canAutTrig = true;
  gameEndFlag = cpuMode = macBittimi = false;
  escCanClickable = kickFlagEnable = kickFriendFlagEnable = everyPlayButtonOnRight = true;
  stoppedFlag = quitFlag = goalWidgetEnable = powerUps = false;
  weatherStatus_.clear();
  canClickBack = true;
  sira_Red = false;

  Prefs& prefs = engine().prefs();
  prefs.set(keys::isMultiplayer_, 0);
  prefs.set(keys::isThisTournamentMatch, 0);
  prefs.set(keys::turnuvaReadymatch1Start, 0);
  prefs.set(keys::turnuvaReadymatch2Start, 0);

  ball().goalEnable = false;  // outside a match no goal counts

  startRoutine("startInit", startInit());
  engine().clock().setTimeScale(_timeScale);
}

Routine MainScript::startInit() {
  CheckCam();
  co_await WaitSeconds{0.1};
  tournamentCheck();

  Prefs& prefs = engine().prefs();
  if (prefs.get(keys::firstStartStatus) == 0) {
    // A fresh install plays with one button per side and replays off.
    prefs.set(keys::twoButtonsToggleStatus, 1);
    prefs.set(keys::replaysToggleStatus, 0);
    prefs.set(keys::firstStartStatus, 1);
  }

  GameObject* music = scene().findIncludingInactive("musicSource");
  if (prefs.get(keys::musicToggleStatus) != 0) {
    if (music)
      if (auto* s = music->getComponent<AudioSource>()) s->setEnabled(false);
    offLookAtOnce("musicToggleSprite");
  } else if (music) {
    if (auto* s = music->getComponent<AudioSource>()) s->setEnabled(true);
  }

  if (prefs.get(keys::effectToggleStatus) != 0) {
    setAudioSourcesEnabled("effectSource", false);
    setAudioSourcesEnabled("effectSourceBall", false);
    offLookAtOnce("effectsToggleSprite");
  } else {
    setAudioSourcesEnabled("effectSource", true);
    setAudioSourcesEnabled("effectSourceBall", true);
  }

  if (prefs.get(keys::replaysToggleStatus) == 1) {
    replayMode = true;
  } else {
    replayMode = false;
    offLookAtOnce("replaysToggleSprite");
  }

  if (prefs.get(keys::twoButtonsToggleStatus) != 0) {
    oneButtonMode = true;
    offLookAtOnce("twoButtonsToggleSprite");
  } else {
    oneButtonMode = false;
  }

  endlessMode = prefs.get(keys::endlessToggleStatus) != 0;
  tweenLook("endlessToggleSprite", endlessMode);

  if (prefs.get(keys::EVERYPLAYFULLCLOSE) == 1 && everyplayOpenButtoninSetMenu)
    everyplayOpenButtoninSetMenu->setActive(false);

  u = &scene().require("SoccerBall").require<powerUps_>();
  goalThreshold = endlessMode ? 500 : 3;

  hideLater(settingsPanel);
}

// ---- Each frame ----

void MainScript::update() {
  Ads& ads = engine().ads();
  if (ads.isShowing()) {
    // An advert over the game: the back key closes it and reaches nothing beneath.
    if (engine().input().getKeyDown(Key::Escape)) ads.close();
  } else if (escapeButtonStatusEnabled && !netProblemDetectFlag) {
    const Input& input = engine().input();
    backKeyDispatch(input.getKeyDown(Key::Escape), input.getKeyDown(Key::Y));
  }

  if (!blueAttacking && !redttacking && everyplayOpenButtonMainMenu)
    everyplayOpenButtonMainMenu->setActive(replayMode);
  onlineScreensCoverMenu();

  // A change of the endless setting takes effect on the next frame, even mid-match.
  goalThreshold = endlessMode ? 500 : 3;

  if (engine().platform == RuntimePlatform::IPhone && mainExitButton)
    mainExitButton->setActive(!_1player && !_2players);
}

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

// ---- Starting a match ----

void MainScript::newRound() {
  if (MatchRules* rules = matchRulesOf(scene())) {
    Prefs& prefs = engine().prefs();
    const bool online = prefs.get(keys::isMultiplayer_) != 0;
    auto* cup = scene().find("WorldCup");
    const bool worldCup = cup && cup->getComponent<globalWorldCup>() &&
                          cup->getComponent<globalWorldCup>()->worldCupMatchRunning;
    const bool tournament = prefs.get(keys::isThisTournamentMatch) == 1;
    rules->chooseForMatch(prefs, online || worldCup,
                          (_1player && !_2players && !_cpuvscpumode) || tournament);
  }
  u->fullReset();
  u->stoppowerUpSpawn();
  if (powerUps) u->startpowerUpSpawn();
  resetAllVariablesForStart();
  playersReset();
  startRoutine("topResetforBlue", topResetforBlue());  // a fresh match always begins with blue
  ai().resetVariables();
  ai().startRoutine("startDelay", ai().startDelay());
  ai().startRoutine("startDelay_", ai().startDelay_());
}

void MainScript::resetAllVariablesForStart() {
  canGoal = canAutTrig = true;
  ball().goalEnable = true;
  gameEndFlag = macBittimi = stoppedFlag = quitFlag = goalWidgetEnable = false;
  redCostimizeEnable = blueCostimizeEnable = matchSettingsEnable = false;
  multiplayerOpenFlag = connectionErrorOpenFlag = joinRoomFlag = firstconnectionErrorOpenFlag =
      false;
  inMultiOppSearching = inBigLeaderBoardFlag = serverErrorOccurred = leaderBoardFullFlag = false;
  multiRematchRequestFlag = netProblemDetectFlag = false;
  escCanClickable = multiRematchSpamFlag = mpRoomEnterSpamFlag = canClickBack = true;
  if (matchHud) matchHud->setActive(true);
  u->lastHit.clear();
  blueTeamScore = redTeamScore = 0;
  setScoreLabels("0", "0");
  uiAlphaByName("playerinfo_Blue", 1.0f, 0.05f);
  uiAlphaByName("playerinfo_Red", 1.0f, 0.05f);
  blueAttacking = true;
  redttacking = false;
}

void MainScript::playersReset() {
  u->lastHit.clear();
  static constexpr std::pair<const char*, Vec3> kSpots[] = {{"RedPlayer2", kRedPlayer2Spot},
                                                            {"RedPlayer1", kRedPlayer1Spot},
                                                            {"BluePlayer2", kBluePlayer2Spot},
                                                            {"BluePlayer1", kBluePlayer1Spot}};
  for (const auto& [name, spot] : kSpots) {
    GameObject& body = scene().require(name);
    body.require<PlayerController2>().resetPlayerPhysicsValues();
    body.transform().setPosition(spot);
  }
}

Routine MainScript::topResetforBlue() { return kickOff(false); }
Routine MainScript::topResetforRed() { return kickOff(true); }

Routine MainScript::kickOff(bool red) {
  blueAttacking = !red;
  redttacking = red;
  sira_Red = red;
  effects().PlayhakemDudukKisa();
  co_await WaitSeconds{0.1};
  auto* rb = &_Top->require<Rigidbody>();
  rb->setKinematic(true);  // kinematic and back at once discards the ball's motion
  rb->setKinematic(false);
  _Top->transform().setRotation(identityQuat());
  ball().stopFade();
  ball().startFade();
  ball().balllastHitTagName.clear();
  const MatchRules* rules = matchRulesOf(scene());
  if (rules && rules->skill()) {
    // Between the strikers: the side kicking off gets no head start on the drop.
    _Top->transform().setPosition({kBallDropX, rules->data.skill.dropY, rules->data.skill.dropZ});
    co_return;
  }
  // One unit in front of the kicking-off striker, wherever the reset left it.
  const float z = red ? scene().require("RedPlayer2").transform().position().z - 1.0f
                      : scene().require("BluePlayer2").transform().position().z + 1.0f;
  _Top->transform().setPosition({kBallDropX, kBallDropY, z});
}

void MainScript::nextRoundforBlue() { nextRound(false); }
void MainScript::nextRoundforRed() { nextRound(true); }

void MainScript::nextRound(bool red) {
  u->fullReset();
  u->deleteCurrentPowerUps();  // spawning goes on across rounds
  if (cpuMode) {
    ai().resetVariables();
    ai().startRoutine("startDelay", ai().startDelay());
    ai().startRoutine("startDelay_", ai().startDelay_());
  }
  playersReset();
  if (red)
    startRoutine("topResetforRed", topResetforRed());
  else
    startRoutine("topResetforBlue", topResetforBlue());
}

// ---- Gates and small routines ----

void MainScript::kickFlagFuncChanger() {
  if (!kickFlagEnable) return;
  startRoutine("kickFlagNumChanger", flagLock(kickFlagEnable, 0.75));
}

void MainScript::kickFriendFlagFuncChanger() {
  if (!kickFriendFlagEnable) return;
  startRoutine("kickFriendFlagNumChanger", flagLock(kickFriendFlagEnable, 0.75));
}

void MainScript::escapeButtonStatusEnable() { escapeButtonStatusEnabled = true; }
void MainScript::escapeButtonStatusDisable() { escapeButtonStatusEnabled = false; }

Routine MainScript::panelDeaktif(GameObject* object) {
  // Callers fade the object out first; it is hidden once the fade has ended.
  co_await WaitSeconds{0.3};
  if (object && !object->destroyed()) object->setActive(false);
}

// ---- Control layouts ----

void MainScript::layoutFade(int index, float alpha) {
  if (index < 0 || index >= static_cast<int>(controlButtons.size())) return;
  controlButtons[static_cast<size_t>(index)]->setActive(
      true);  // fading out only makes it transparent
  uiAlphaByName(kControlLayoutNames[index], alpha, 0.1f);
}

void MainScript::oneplayer_onebuttonIn() {
  if (engine().prefs().get(keys::isMultiplayer_) != 0) return;
  layoutFade(0, 1.0f);
}
void MainScript::oneplayer_onebuttonOut() { layoutFade(0, 0.0f); }
void MainScript::twoplayers_onebuttonIn() { layoutFade(1, 1.0f); }
void MainScript::twoplayers_onebuttonOut() { layoutFade(1, 0.0f); }
void MainScript::oneplayer_twobuttonsIn() { layoutFade(2, 1.0f); }
void MainScript::oneplayer_twobuttonsOut() { layoutFade(2, 0.0f); }
void MainScript::twoplayers_twobuttonsIn() { layoutFade(3, 1.0f); }
void MainScript::twoplayers_twobuttonsOut() { layoutFade(3, 0.0f); }
void MainScript::penaltyMode_oneButtonIn() { layoutFade(4, 1.0f); }
void MainScript::penaltyMode_oneButtonOut() { layoutFade(4, 0.0f); }
void MainScript::multiplayer_red_onebuttonIn() { layoutFade(5, 1.0f); }
void MainScript::multiplayer_red_onebuttonOut() { layoutFade(5, 0.0f); }
void MainScript::multiplayer_red_twobuttonsIn() { layoutFade(6, 1.0f); }
void MainScript::multiplayer_red_twobuttonsOut() { layoutFade(6, 0.0f); }
void MainScript::multiplayer_blue_onebuttonIn() { layoutFade(7, 1.0f); }
void MainScript::multiplayer_blue_onebuttonOut() { layoutFade(7, 0.0f); }
void MainScript::multiplayer_blue_twobuttonsIn() { layoutFade(8, 1.0f); }
void MainScript::multiplayer_blue_twobuttonsOut() { layoutFade(8, 0.0f); }
void MainScript::cpuvscpuIn() { layoutFade(9, 1.0f); }
void MainScript::cpuvscpuOut() { layoutFade(9, 0.0f); }

void MainScript::allControlLayoutsOut() {
  oneplayer_onebuttonOut();
  oneplayer_twobuttonsOut();
  twoplayers_onebuttonOut();
  twoplayers_twobuttonsOut();
  penaltyMode_oneButtonOut();
  multiplayer_red_onebuttonOut();
  multiplayer_red_twobuttonsOut();
  multiplayer_blue_onebuttonOut();
  multiplayer_blue_twobuttonsOut();
  cpuvscpuOut();
}

}  // namespace tv
