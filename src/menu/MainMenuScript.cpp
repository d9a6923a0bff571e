#include "menu/MainMenuScript.h"

#include "match/MainScript.h"
#include "platform/scene.h"

namespace tv {

MainScript& MainMenuScript::main() const { return mainScriptOf(scene()); }

bool MainMenuScript::invoke(std::string_view op) {
  return invokeFrom<MainMenuScript>(
      *this, op,
      {{"onePlayerStart", &MainMenuScript::onePlayerStart},
       {"twoPlayerStart", &MainMenuScript::twoPlayerStart},
       {"closeDailyFull", &MainMenuScript::closeDailyFull},
       {"playerTournamentMode", &MainMenuScript::playerTournamentMode},
       {"closeTournamentModeScreen", &MainMenuScript::closeTournamentModeScreen},
       {"arrowActivatorStop", &MainMenuScript::arrowActivatorStop}});
}

void MainMenuScript::onePlayerStart() {
  // There is no outfit screen yet: only its open flag is set, which the back key clears.
  main().redCostimizeEnable = true;
}

void MainMenuScript::twoPlayerStart() { main().redCostimizeEnable = true; }

void MainMenuScript::closeDailyFull() { main().dailyRewPanelClose(); }

void MainMenuScript::playerTournamentMode() { main().tournamentOpenFlag = true; }

void MainMenuScript::closeTournamentModeScreen() { main().tournamentOpenFlag = false; }

void MainMenuScript::arrowActivatorTrig(int team) { arrowSide = team; }

void MainMenuScript::arrowActivatorStop() { arrowSide = 0; }

}  // namespace tv
