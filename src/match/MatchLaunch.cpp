#include "match/MatchLaunch.h"

#include "cpu/Player_AI.h"
#include "customization/Customization.h"
#include "match/MainScript.h"
#include "match/StoredKeys.h"
#include "online/ApiClass_.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "players/PlayerButtonControls.h"

namespace tv {

namespace {

// An online match never runs endless: the toggle flips the stored setting and the flag together.
void endlessOff(MainScript& main) {
  if (!main.endlessMode) return;
  if (main.settingsPanel) main.settingsPanel->setActive(true);
  main.endlessToggleFunction();
  if (main.settingsPanel) main.settingsPanel->setActive(false);
}

// The player's side's layout; false when "currentSide" names neither side.
bool onlineLayoutIn(MainScript& main) {
  switch (main.engine().prefs().get(keys::currentSide)) {
    case 1:
      if (main.oneButtonMode)
        main.multiplayer_blue_onebuttonIn();
      else
        main.multiplayer_blue_twobuttonsIn();
      return true;
    case 0:
      if (auto* c = main.gameObject().getComponent<Customization>()) c->successcloseCustomize();
      if (main.oneButtonMode)
        main.multiplayer_red_onebuttonIn();
      else
        main.multiplayer_red_twobuttonsIn();
      return true;
    default:
      return false;
  }
}

}  // namespace

void launchMatch(MainScript& main, MatchMode mode) {
  Scene& scene = main.scene();
  auto* buttons =
      &scene.requireIncludingInactive("ControlButtonsPanel").require<PlayerButtonControls>();
  // Every launch lets go of both sides' buttons first.
  buttons->twoplayersBlue_onebuttonmodeKickRelease();
  buttons->twoplayersRed_onebuttonmodeKickRelease();
  if (mode == MatchMode::Online) {
    if (GameObject* online = scene.findIncludingInactive("Online Root"))
      online->require<ApiClass_>().startnetworkControl();
    endlessOff(main);
    if (!onlineLayoutIn(main)) return;
  }
  // The road the launch stands for, as the menu's one- and two-player starts store it: a rematch
  // and the back key read it to label the sides and walk back to the right outfit screen.
  if (mode == MatchMode::OnePlayer)
    main.engine().prefs().set(keys::sira_customizePanel, 0);
  else if (mode == MatchMode::TwoPlayers || mode == MatchMode::CpuVsCpu)
    main.engine().prefs().set(keys::sira_customizePanel, 2);
  main._1player = mode == MatchMode::OnePlayer || mode == MatchMode::Online;
  main._2players = mode == MatchMode::TwoPlayers;
  main._cpuvscpumode = mode == MatchMode::CpuVsCpu;
  main._penaltymode = false;
  main.cpuMode = mode != MatchMode::TwoPlayers;
  switch (mode) {
    case MatchMode::OnePlayer:
      if (main.oneButtonMode)
        main.oneplayer_onebuttonIn();
      else
        main.oneplayer_twobuttonsIn();
      break;
    case MatchMode::TwoPlayers:
      if (main.oneButtonMode)
        main.twoplayers_onebuttonIn();
      else
        main.twoplayers_twobuttonsIn();
      break;
    case MatchMode::CpuVsCpu:
      main.cpuvscpuIn();
      break;
    case MatchMode::Online:
      break;  // its layout is in already
  }
  main.newRound();
  // Computer against computer: blue is played by the second controller.
  if (mode == MatchMode::CpuVsCpu)
    scene.requireIncludingInactive("PluginDeposu").require<Player_AI>().startBlueController();
}

}  // namespace tv
