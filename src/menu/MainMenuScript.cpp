/*
 * Leads from the menu's mode buttons to a running match. A one- or two-player button stores its
 * path in sira_customizePanel and opens the outfit screen; the ready button moves on to the match
 * settings, and the start button reads the path back and calls its launcher. A launcher sets the
 * match's mode flags, brings in the control layout and starts the round, after which the side
 * labels and arrows are set. Penalty mode goes straight to its layout without these screens. The
 * rest drives the coin icons, the daily reward layer and the tournament screen, whose open flag
 * helps decide whether the menu takes touches.
 */
#include "menu/MainMenuScript.h"

#include <string>

#include "ads/adsManager.h"
#include "cpu/Player_AI.h"
#include "customization/Customization.h"
#include "match/StoredKeys.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "players/PlayerButtonControls.h"
#include "presentation/FPSDisplay.h"
#include "rules/Match.h"

namespace tv {

Match& MainMenuScript::main() const { return matchOf(scene()); }

bool MainMenuScript::invoke(std::string_view op) {
  using M = MainMenuScript;
  // Operations are found by the names in this table, so a method that is to be called by name
  // through here needs an entry of its own.
  return invokeFrom<M>(*this, op,
                       {{"onePlayerStart", &M::onePlayerStart},
                        {"twoPlayerStart", &M::twoPlayerStart},
                        {"cpuvscpuPlayerStart", &M::cpuvscpuPlayerStart},
                        {"readyToGoMatchSettingsScreen", &M::readyToGoMatchSettingsScreen},
                        {"StartAfterMatchSettings", &M::StartAfterMatchSettings},
                        {"onePlayergo", &M::onePlayergo},
                        {"twoPlayersgo", &M::twoPlayersgo},
                        {"cpuvscpuPlayersgo", &M::cpuvscpuPlayersgo},
                        {"penaltyMode", &M::penaltyMode},
                        {"turnToMainMenu", &M::turnToMainMenu},
                        {"arrowActivatorStop", &M::arrowActivatorStop},
                        {"dailyAc", &M::dailyAc},
                        {"closeDailyFull", &M::closeDailyFull},
                        {"playerTournamentMode", &M::playerTournamentMode},
                        {"closeTournamentModeScreen", &M::closeTournamentModeScreen}});
}

void MainMenuScript::start() { startRoutine("goldSpriteTurner", goldSpriteTurner()); }

// ---- Small helpers ----

Customization& MainMenuScript::outfits() const {
  return main().controller().gameObject().require<Customization>();
}

void MainMenuScript::fadeMenu(float alpha) { engine().tweens().uiAlpha(gameObject(), alpha, 0.1f); }

// The match launchers end with this, and onePlayergo does so even when its checks let no match
// start.
void MainMenuScript::releaseBothSides() {
  auto& buttons =
      scene().requireIncludingInactive("ControlButtonsPanel").require<PlayerButtonControls>();
  buttons.twoplayersRed_onebuttonmodeKickRelease();
  buttons.twoplayersBlue_onebuttonmodeKickRelease();
}

// False as well when the camera or the component is missing. In onePlayergo a false result stops
// the whole launch; in the other launchers it only leaves out closing the outfit screen.
bool MainMenuScript::frameRateComponentEnabled() const {
  GameObject* cam = scene().findIncludingInactive("Main Camera");
  const auto* fps = cam ? cam->getComponent<FPSDisplay>() : nullptr;
  return fps && fps->enabled();
}

// Copies from the stored choices, not from the Customization fields, so a choice that has not been
// stored yet is not carried over.
void MainMenuScript::copyOutfitChoices() {
  Prefs& prefs = engine().prefs();
  prefs.set(keys::sira_bluepivot2, prefs.get(keys::sira_bluepivot));
  prefs.set(keys::sira_blueguard2, prefs.get(keys::sira_blueguard));
  prefs.set(keys::sira_redpivot2, prefs.get(keys::sira_redpivot));
  prefs.set(keys::sira_redguard2, prefs.get(keys::sira_redguard));
}

void MainMenuScript::showOutfitScreen(bool onePlayerPath) {
  // The outfit screen takes the menu's place; every way back to the menu fades it in again.
  fadeMenu(0.0f);
  if (blueCustPanel) {
    blueCustPanel->setActive(true);
    engine().tweens().uiAlpha(*blueCustPanel, 1.0f, 0.1f);
  }
  outfits().openCustomize();
  // The two start buttons take turns: exactly one is switched on, by the path that opened the
  // screen.
  if (_1playerStartButton) _1playerStartButton->setActive(onePlayerPath);
  if (_2playersStartButton) _2playersStartButton->setActive(!onePlayerPath);
}

// ---- Opening the outfit screen ----

void MainMenuScript::onePlayerStart() {
  main().controller().startRoutine("requestVideoAds", main().requestVideoAds());
  outfits().currentStartStatus = "1";
  // This number is all the start button has to go by later: launchStoredPath takes 0 or 1 for one
  // player and 2 or 3 for two.
  engine().prefs().set(keys::sira_customizePanel, 0);
  copyOutfitChoices();
  showOutfitScreen(true);
}

void MainMenuScript::twoPlayerStart() {
  main().controller().startRoutine("requestVideoAds", main().requestVideoAds());
  // Every slot wears its committed form again before the screen opens on them.
  Customization& c = outfits();
  Prefs& prefs = engine().prefs();
  c.sira_bluepivot = prefs.get(keys::sira_bluepivot);
  c.sira_blueguard = prefs.get(keys::sira_blueguard);
  c.sira_redpivot = prefs.get(keys::sira_redpivot);
  c.sira_redguard = prefs.get(keys::sira_redguard);
  outfits().bluepivotStart();
  outfits().blueguardStart();
  outfits().redpivotStart();
  outfits().redguardStart();
  c.currentStartStatus = "2";
  prefs.set(keys::sira_customizePanel, 2);
  copyOutfitChoices();
  showOutfitScreen(false);
}

// Borrows the two-player path, so the stored path is 2 here as well. Only _cpuvscpumode tells the
// two apart, and it has to stay set until twoPlayersgo and showSides have tested it.
void MainMenuScript::cpuvscpuPlayerStart() {
  twoPlayerStart();
  Match& m = main();
  m._2players = m._1player = m._penaltymode = false;
  m._cpuvscpumode = true;
}

void MainMenuScript::readyToGoMatchSettingsScreen() {
  if (!readyToGoButtonSpamFlag) return;
  // With isMultiplayer_ set, the press changes no screen and only starts the lock.
  if (engine().prefs().get(keys::isMultiplayer_) == 0) {
    outfits().successcloseCustomize();
    outfits().MatchSettingsPanelPanelIn();
  }
  startRoutine("readyToGoMatchSettingsScreenSpamFlagNum", flagLock(readyToGoButtonSpamFlag, 1.5));
}

void MainMenuScript::StartAfterMatchSettings() {
  // A press refused here does not start the lock, so the button answers as soon as the settings
  // are enabled and the flag is up.
  if (!startMatchButtonSpamFlag || !main().matchSettingsEnable) return;
  launchStoredPath();
  startRoutine("StartAfterMatchSettingsSpamFlagNum", flagLock(startMatchButtonSpamFlag, 1.5));
}

void MainMenuScript::launchStoredPath() {
  // The options come before the launcher because the launcher itself starts the round. A path
  // outside 0 to 3 starts no match, though the options have been taken in by then.
  main().matchSettingsInitialize();
  Prefs& prefs = engine().prefs();
  const int path = prefs.get(keys::sira_customizePanel);
  if (path == 0 || path == 1)
    onePlayergo();
  else if (path == 2 || path == 3)
    twoPlayersgo();
  if (prefs.get(keys::isMultiplayer_) == 0) showSides();
}

bool MainMenuScript::showSides() {
  auto setLabel = [&](const char* name, const std::string& text) {
    if (GameObject* o = scene().findIncludingInactive(name))
      if (auto* l = o->getComponent<Label>()) l->text = text;
  };
  const int path = engine().prefs().get(keys::sira_customizePanel);
  // Has to be tested before the path: a computer-only match is stored as path 2 and would
  // otherwise get the two-player treatment, with blank labels and arrows on both sides.
  if (main()._cpuvscpumode) {
    // Nobody plays: both sides are the computer's and no arrow points at a player.
    setLabel("playerinfo_Red", "CPU");
    setLabel("playerinfo_Blue", "CPU");
    arrowActivatorStop();
  } else if (path == 0 || path == 1) {
    setLabel("playerinfo_Red", "CPU");
    const std::string nick = engine().prefs().get(keys::myUserNickName);
    // The human player is on blue on this path; without a stored nickname the label reads YOU.
    setLabel("playerinfo_Blue", nick.empty() ? "YOU" : nick);
    arrowActivatorTrig(1);
  } else if (path == 2 || path == 3) {
    setLabel("playerinfo_Red", "");
    setLabel("playerinfo_Blue", "");
    arrowActivatorTrig(2);
  } else {
    return false;
  }
  return true;
}

// ---- Launchers ----

void MainMenuScript::onePlayergo() {
  Match& m = main();
  outfits().MatchSettingsPanelPanelOut();
  // Everything but the settings panel's exit and the final kick release depends on this test.
  if (frameRateComponentEnabled()) {
    Prefs& prefs = engine().prefs();
    auto& ads = scene().requireIncludingInactive("PluginDeposu").require<adsManager>();
    // The toggle flips the mode, so it may run only while endless mode is on; otherwise it would
    // switch it on. The settings panel is active just for the call and ends up hidden, even if it
    // was showing before.
    auto endlessOff = [&] {
      if (!m.endlessMode) return;
      if (m.settingsPanel) m.settingsPanel->setActive(true);
      m.endlessToggleFunction();
      if (m.settingsPanel) m.settingsPanel->setActive(false);
    };
    // Shared by offline and online launches, so _1player is set in an online match too. The
    // control layout is brought in before this runs.
    auto play = [&] {
      m._1player = true;
      m._2players = m._penaltymode = false;
      m.newRound();
      m.cpuMode = true;
    };
    // 0 is the offline launch and 1 the online one; with another value no match starts.
    switch (prefs.get(keys::isMultiplayer_)) {
      case 0: {
        const bool tournament = prefs.get(keys::isThisTournamentMatch) == 1;
        if (tournament) endlessOff();
        outfits().successcloseCustomize();
        ads.requestIntAd();
        fadeMenu(0.0f);
        if (m.oneButtonMode)
          m.oneplayer_onebuttonIn();
        else
          m.oneplayer_twobuttonsIn();
        play();
        const int r1 = prefs.get(keys::turnuvaReadymatch1Start);
        const int r2 = prefs.get(keys::turnuvaReadymatch2Start);
        // Exactly one ready flag must be set to choose the stage: 1 and 0 give status 1, 0 and 1
        // give status 2. When both are equal, as after clearTournamentState has zeroed them, the
        // stored status stays as it was.
        if (r1 == 1 && r2 == 0)
          prefs.set(keys::tournamentMatchStatus, 1);
        else if (r2 == 1 && r1 == 0)
          prefs.set(keys::tournamentMatchStatus, 2);
        if (prefs.get(keys::isThisTournamentMatch) != 0) {
          logLine("blueRandomCust Tournament");
          outfits().randomCustFormsTournament();
          m.showTournamentSides();
        } else {
          logLine("blueRandomCust");
          outfits().randomCustFormsNormal();
        }
        break;
      }
      case 1: {
        if (GameObject* online = scene().findIncludingInactive("Online Root"))
          online->invoke("startnetworkControl");
        endlessOff();
        const int side = prefs.get(keys::currentSide);
        // Side 1 gets the blue layout and side 0 the red one. With another value the online object
        // has been called and endless mode is off, but no round begins.
        if (side == 1 || side == 0) {
          if (side == 0) outfits().successcloseCustomize();
          ads.requestIntAd();
          fadeMenu(0.0f);
          if (side == 1) {
            if (m.oneButtonMode)
              m.multiplayer_blue_onebuttonIn();
            else
              m.multiplayer_blue_twobuttonsIn();
          } else if (m.oneButtonMode) {
            m.multiplayer_red_onebuttonIn();
          } else {
            m.multiplayer_red_twobuttonsIn();
          }
          play();
        }
        break;
      }
      default:
        break;
    }
  }
  releaseBothSides();
}

void MainMenuScript::twoPlayersgo() {
  Match& m = main();
  outfits().MatchSettingsPanelPanelOut();
  // Computer-only matches arrive here through the shared path. They must turn off before the lines
  // below, which would set _2players and bring in the two-player controls.
  if (m._cpuvscpumode) {
    cpuvscpuPlayersgo();
    return;
  }
  if (frameRateComponentEnabled()) outfits().successcloseCustomize();
  scene().requireIncludingInactive("PluginDeposu").require<adsManager>().requestIntAd();
  fadeMenu(0.0f);
  if (m.oneButtonMode)
    m.twoplayers_onebuttonIn();
  else
    m.twoplayers_twobuttonsIn();
  m._2players = true;
  m._1player = m._penaltymode = false;
  m.newRound();
  releaseBothSides();
}

void MainMenuScript::cpuvscpuPlayersgo() {
  Match& m = main();
  m.controller().startRoutine("requestVideoAds", m.requestVideoAds());
  if (frameRateComponentEnabled()) outfits().successcloseCustomize();
  scene().requireIncludingInactive("PluginDeposu").require<adsManager>().requestIntAd();
  fadeMenu(0.0f);
  m.cpuvscpuIn();
  // With both player flags down, the coin icons go on turning through this match, as
  // goldSpriteTurner pauses only for _1player and _2players.
  m._2players = m._1player = m._penaltymode = false;
  m._cpuvscpumode = m.cpuMode = true;
  m.newRound();
  // Blue is played by the second computer controller, which every kick-off restarts from now on.
  scene().requireIncludingInactive("PluginDeposu").require<Player_AI>().startBlueController();
  releaseBothSides();
}

// Only the layout and the flags change: no round is started here, and goalScript ignores the
// ball's triggers while _penaltymode is set.
void MainMenuScript::penaltyMode() {
  Match& m = main();
  fadeMenu(0.0f);
  m.penaltyMode_oneButtonIn();
  m._penaltymode = true;
  m._1player = m._2players = false;
}

void MainMenuScript::turnToMainMenu() {
  Match& m = main();
  fadeMenu(1.0f);
  // The penalty layout is the only one shown outside a match; it goes with the flag.
  if (m._penaltymode) m.penaltyMode_oneButtonOut();
  // Must follow the test above, which needs _penaltymode to know that the penalty layout is up.
  m._1player = m._2players = m._penaltymode = false;
}

// ---- Side arrows ----

void MainMenuScript::setArrows(bool red, bool blue) {
  // The order of arrowIcons matters: the first two entries belong to red and the rest to blue.
  // Empty entries are skipped.
  const std::vector<GameObject*>& a = main().arrowIcons;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i]) a[i]->setActive(i < 2 ? red : blue);
}

void MainMenuScript::arrowActivatorTrig(int team) {
  // The earlier run has to stop first, or its wait would hide the new arrows too soon. With starts
  // at 0 s and 3 s, the old run would clear them at 5.25 s instead of 8.25 s.
  stopRoutine("arrowActivator");
  setArrows(false, false);
  arrowSide = -1;
  startRoutine("arrowActivator", arrowActivator(team));
}

void MainMenuScript::arrowActivatorStop() {
  stopRoutine("arrowActivator");
  setArrows(false, false);
  arrowSide = -1;
}

Routine MainMenuScript::arrowActivator(int Whichteam) {
  if (Whichteam >= 0 && Whichteam <= 2) {
    // Team 0 gives red only, 1 blue only and 2 both. Another number shows nothing, and arrowSide
    // keeps the -1 set by arrowActivatorTrig.
    setArrows(Whichteam != 1, Whichteam != 0);
    arrowSide = Whichteam;
  }
  co_await WaitSeconds{5.25};
  setArrows(false, false);
  arrowSide = -1;
}

// The wait matches the 0.1 s fade in closeTournamentModeScreen, so the panel is not cut off
// halfway. The object may be destroyed meanwhile, hence the second check.
Routine MainMenuScript::panelDeaktif(GameObject* g) {
  co_await WaitSeconds{0.1};
  if (g && !g->destroyed()) g->setActive(false);
}

// ---- Gold ----

Routine MainMenuScript::goldSpriteTurner() {
  static constexpr const char* kFrames[] = {"gold1", "gold2", "gold3", "gold4",
                                            "gold5", "gold6", "gold7", "gold8"};
  for (;;) {
    // This wait must stay ahead of the test: the continue below passes no other one, so without it
    // the loop would never give up control during a match.
    co_await EndOfFrame{};
    const Match& m = main();
    // During a one- or two-player match the icons keep their frame, checked once a frame.
    if (m._1player || m._2players) continue;
    // One turn is eight frames of 0.1 s, about 0.8 s. The match flags are not read within a turn,
    // so one already begun runs on to gold8 after a match starts.
    for (const char* frame : kFrames) {
      for (GameObject* o : goldSpriteObj)
        if (o)
          if (auto* s = o->getComponent<Sprite>()) s->spriteName = frame;
      co_await WaitSeconds{0.1};
    }
  }
}

void MainMenuScript::dailyAc() {
  if (!Canvas) return;
  if (auto* layer = Canvas->getComponent<Panel>()) {
    engine().tweens().fade(*layer, 1.0f, 0.25f, Ease::Linear);
    layer->interactable = true;
  }
}

void MainMenuScript::closeDailyFull() {
  if (Canvas)
    if (auto* layer = Canvas->getComponent<Panel>()) {
      engine().tweens().fade(*layer, 0.0f, 0.35f, Ease::Linear);
      // Touches are refused at once, while the fade still has 0.35 s to run.
      layer->interactable = false;
    }
  // Runs even without the layer, so the match's side of the panel is closed in either case.
  main().dailyRewPanelClose();
}

// Plays the claim over 1.75 s: the layer fades out, the coin burst starts at 0.25 s, the layer
// returns from 1.5 s and closing is allowed again at the end. If the routine is stopped midway,
// dailyRewardcanClosable stays false.
Routine MainMenuScript::claimclaim(int GoldAmounth) {
  Match* m = &main();
  m->dailyRewardcanClosable = false;
  Panel* layer = Canvas ? Canvas->getComponent<Panel>() : nullptr;
  if (layer) engine().tweens().fade(*layer, 0.0f, 0.25f, Ease::Linear);
  const std::string text = "YOU GOT [FFff00]" + std::to_string(GoldAmounth) + " [-]COINS!!!";
  for (GameObject* o : {dailyrewLabelAmounthtext1, dailyrewLabelAmounthtext2})
    if (o)
      if (auto* l = o->getComponent<Label>()) l->text = text;
  co_await WaitSeconds{0.25};
  // Started on the match's controller rather than on the menu, and not awaited: the 1.25 s below
  // is a fixed time, whatever the burst takes.
  m->controller().startRoutine("gainGoldAnimDailyRew", m->gainGoldAnimDailyRew(GoldAmounth));
  co_await WaitSeconds{1.25};
  if (layer) engine().tweens().fade(*layer, 1.0f, 0.25f, Ease::Linear);
  // The panel comes back with its own line of the prize; the announcement would lie under it.
  for (GameObject* o : {dailyrewLabelAmounthtext1, dailyrewLabelAmounthtext2})
    if (o)
      if (auto* l = o->getComponent<Label>()) l->text.clear();
  co_await WaitSeconds{0.25};
  m->dailyRewardcanClosable = true;
}

void MainMenuScript::playerTournamentMode() {
  if (tournamentPanel) tournamentPanel->setActive(true);
  if (GameObject* cups = scene().findIncludingInactive("chooseTournamentPanel"))
    engine().tweens().uiAlpha(*cups, 1.0f, 0.1f);
  Match& m = main();
  // Set before menuTakesTouches, which reads it to shut the menu underneath.
  m.tournamentOpenFlag = true;
  m.setCupButtons();
  menuTakesTouches();
}

void MainMenuScript::closeTournamentModeScreen() {
  if (tournamentPanel) startRoutine("panelDeaktif", panelDeaktif(tournamentPanel));
  if (GameObject* cups = scene().findIncludingInactive("chooseTournamentPanel"))
    engine().tweens().uiAlpha(*cups, 0.0f, 0.1f);
  // The flag drops at once, while the panel itself stays active until panelDeaktif has waited. The
  // menu opens again only if no other tournament screen or dialog is up.
  main().tournamentOpenFlag = false;
  menuTakesTouches();
}

void MainMenuScript::menuTakesTouches() {
  // The menu under a tournament screen takes no touches or keys while any of them is up.
  const Match& m = main();
  // Worked out only when called, so code that changes one of these flags has to call this method
  // again for the menu to follow.
  const bool covered = m.tournamentOpenFlag || m.inSelectCountryOpenFlag || m.inFixtureOpenFlag ||
                       m.inNeedCompleteAmateur || m.inNeedCompleteSenior;
  if (auto* p = gameObject().getComponent<Panel>()) p->interactable = !covered;
}

}  // namespace tv
