#include "match/MatchLaunch.h"

#include "cpu/Player_AI.h"
#include "match/MainScript.h"
#include "platform/scene.h"
#include "players/PlayerButtonControls.h"

namespace tv {

void launchMatch(MainScript& main, MatchMode mode) {
  Scene& scene = main.scene();
  auto* buttons = scene.findIncludingInactive("ControlButtonsPanel")->getComponent<PlayerButtonControls>();
  // Every launch lets go of both sides' buttons first.
  buttons->twoplayersBlue_onebuttonmodeKickRelease();
  buttons->twoplayersRed_onebuttonmodeKickRelease();
  main._1player = mode == MatchMode::OnePlayer;
  main._2players = mode == MatchMode::TwoPlayers;
  main._cpuvscpumode = mode == MatchMode::CpuVsCpu;
  main._penaltymode = false;
  main.cpuMode = mode != MatchMode::TwoPlayers;
  switch (mode) {
    case MatchMode::OnePlayer:
      if (main.oneButtonMode) main.oneplayer_onebuttonIn();
      else main.oneplayer_twobuttonsIn();
      break;
    case MatchMode::TwoPlayers:
      if (main.oneButtonMode) main.twoplayers_onebuttonIn();
      else main.twoplayers_twobuttonsIn();
      break;
    case MatchMode::CpuVsCpu:
      main.cpuvscpuIn();
      break;
  }
  main.newRound();
  // Computer against computer: blue is played by the second controller.
  if (mode == MatchMode::CpuVsCpu)
    scene.findIncludingInactive("PluginDeposu")->getComponent<Player_AI>()->startBlueController();
}

}  // namespace tv
