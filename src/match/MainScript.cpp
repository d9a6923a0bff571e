/*
 * Brings the match controller to its starting state, applies the stored settings, and runs the
 * per-frame checks for the back key and a few menu buttons. start() clears the match and dialog
 * flags, then launches startInit(), which waits 0.1 s and turns the saved preferences into audio
 * state, mode flags and toggle sprites. From then on update() routes the back key to one receiver
 * and refreshes the goal limit from endlessMode. The helpers in between look objects up by name or
 * tag, and the panel closers share one delayed hide, panelDeaktif().
 */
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
#include "presentation/MyReplays.h"
#include "presentation/effectController.h"

namespace tv {

// ---- Finding the components this controller drives ----

MainScript& mainScriptOf(const Scene& scene) {
  // The require calls insist that the object and component exist, and throw naming what is
  // missing; the find-based helpers further down quietly do nothing instead.
  return scene.requireIncludingInactive("MainObj").require<MainScript>();
}

// _Top is dereferenced unchecked, so it must be assigned before start(), which already calls
// ball().
ballStart& MainScript::ball() const { return _Top->require<ballStart>(); }

Player_AI& MainScript::ai() const {
  return scene().requireIncludingInactive("PluginDeposu").require<Player_AI>();
}

// The same tag selects the audio sources that the effects setting switches. That setting disables
// only AudioSource components, not the objects that carry them.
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

// Jumps to the state tweenLook(name, false) reaches by animation: alpha 0 and scale 2. The scale
// is added, not set, so the sprite must be at its normal scale 1 (1 + 1 = 2); a second call would
// give 3.
void MainScript::offLookAtOnce(std::string_view spriteName) {
  GameObject* o = scene().findIncludingInactive(spriteName);
  if (!o) return;
  if (auto* w = o->getComponent<Widget>()) w->alpha = 0.0f;
  o->transform().setLocalScale(o->transform().localScale() + Vec3(1.0f));
}

// On is scale 1 with alpha 1, off is scale 2 with alpha 0, both over 0.1 s. The targets are
// absolute, so repeated calls end in the same look.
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

// The flag drops at once, while the panel stays active until panelDeaktif() hides it 0.3 s later.
// A fadeSeconds above 0.3 would therefore be cut short. An empty fadeName skips the fade and only
// hides the panel.
void MainScript::closeDialog(bool& flag, GameObject* panel, std::string_view fadeName,
                             float fadeSeconds) {
  flag = false;
  if (!fadeName.empty()) uiAlphaByName(fadeName, 0.0f, fadeSeconds);
  hideLater(panel);
}

// ---- Creation and start-up ----

void MainScript::awake() {
  engine().targetFrameRate = 60;
  // Stored here, ahead of start(), so that it is in place before startInit() calls CheckCam().
  engine().prefs().set(keys::currentCam_, 1);  // every launch begins with the second camera
}

void MainScript::start() {
  engine().screenNeverSleeps = true;

  blueTeamScore = redTeamScore = 0;
  blueAttacking = redttacking = false;
  _1player = _2players = _penaltymode = _cpuvscpumode = false;
  replayMode = oneButtonMode = endlessMode = false;
  tournamentOpenFlag = youcantrestartFlag = tournamentSureQuitFlag = inFixtureOpenFlag = false;
  cupConfirmOpenFlag = false;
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
  // escapeButtonStatusEnabled has to begin true: while it is false, update() passes no key press
  // to backKeyDispatch().
  multiRematchSpamFlag = mpRoomEnterSpamFlag = escapeButtonStatusEnabled = true;
  canGoal = canAutTrig = true;
  gameEndFlag = cpuMode = macBittimi = false;
  escCanClickable = kickFlagEnable = kickFriendFlagEnable = everyPlayButtonOnRight = true;
  stoppedFlag = quitFlag = goalWidgetEnable = powerUps = false;
  weatherStatus_.clear();
  canClickBack = true;
  sira_Red = false;

  Prefs& prefs = engine().prefs();
  // Preferences outlast a run of the game, unlike the members above, so marks left by an earlier
  // online or tournament match must be cleared explicitly.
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
  // The defaults are written before any setting is read, so a first launch takes the same branches
  // below as later ones. firstStartStatus then keeps them from overwriting the player's choices.
  if (prefs.get(keys::firstStartStatus) == 0) {
    // A fresh install plays with one button per side and replays off.
    prefs.set(keys::twoButtonsToggleStatus, 1);
    prefs.set(keys::replaysToggleStatus, 0);
    prefs.set(keys::firstStartStatus, 1);
  }

  GameObject* music = scene().findIncludingInactive("musicSource");
  // The stored values differ in sense: for music and effects nonzero means off, while for replays
  // 1 means on.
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

  // Nonzero means one button per side, despite the key's name. A fresh install stores 1, so
  // oneButtonMode becomes true and the two-button sprite gets its off look.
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

  // u stays null until this point, after the 0.1 s wait, so nothing may use it during start().
  u = &scene().require("SoccerBall").require<powerUps_>();
  goalThreshold = endlessMode ? 500 : 3;

  // Adds panelDeaktif()'s 0.3 s to the wait above, so the settings panel goes inactive about 0.4 s
  // after start().
  hideLater(settingsPanel);
}

// ---- Each frame ----

MyReplays* MainScript::myReplays() {
  // Only a successful lookup is kept; while the object or its component is missing, each call
  // searches again.
  if (!myReplays_)
    if (GameObject* o = scene().findIncludingInactive("GoalReplay"))
      myReplays_ = o->getComponent<MyReplays>();
  return myReplays_;
}

// The branches are exclusive and ordered by what lies on top: advert, then replays, then the game.
// The escape gate and the network-problem flag block only the last, so an advert or replay can
// still be closed while they hold.
void MainScript::update() {
  Ads& ads = engine().ads();
  if (ads.isShowing()) {
    // An advert over the game: the back key closes it and reaches nothing beneath.
    if (engine().input().getKeyDown(Key::Escape)) ads.close();
  } else if (MyReplays* my = myReplays(); my && my->holdsBackKey()) {
    // MY REPLAYS over the screen: the back key closes it (or skips its clip), nothing beneath.
    if (engine().input().getKeyDown(Key::Escape)) my->backKey();
  } else if (escapeButtonStatusEnabled && !netProblemDetectFlag) {
    const Input& input = engine().input();
    backKeyDispatch(input.getKeyDown(Key::Escape), input.getKeyDown(Key::Y));
  }

  // While neither side is attacking, the button is set from replayMode every frame, overriding
  // changes made elsewhere; during an attack it is left as it was.
  if (!blueAttacking && !redttacking && everyplayOpenButtonMainMenu)
    everyplayOpenButtonMainMenu->setActive(replayMode);
  onlineScreensCoverMenu();

  // A change of the endless setting takes effect on the next frame, even mid-match.
  goalThreshold = endlessMode ? 500 : 3;

  // On iPhone the exit button shows only while neither the one-player nor the two-player flag is
  // set.
  if (engine().platform == RuntimePlatform::IPhone && mainExitButton)
    mainExitButton->setActive(!_1player && !_2players);
}

// ---- Gates and small routines ----

void MainScript::escapeButtonStatusEnable() { escapeButtonStatusEnabled = true; }
void MainScript::escapeButtonStatusDisable() { escapeButtonStatusEnabled = false; }

Routine MainScript::panelDeaktif(GameObject* object) {
  // Callers fade the object out first; it is hidden once the fade has ended.
  co_await WaitSeconds{0.3};
  // The object may have been destroyed during the wait, so it is checked here and not only in
  // hideLater().
  if (object && !object->destroyed()) object->setActive(false);
}

}  // namespace tv
