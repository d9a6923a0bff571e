#pragma once
// The main menu on "MainMenuButtonsPanel": mode buttons, the daily reward layer, the tournament
// screen, and the side arrows of a match launch.
#include "platform/component.h"

namespace tv {

class MainScript;

class MainMenuScript : public ComponentT<MainMenuScript> {
 public:
  int arrowSide = 0;  // side the launch arrows point at; 0 when stopped

  bool invoke(std::string_view operation) override;
  void onePlayerStart();
  void twoPlayerStart();
  void closeDailyFull();
  void playerTournamentMode();
  void closeTournamentModeScreen();
  void arrowActivatorTrig(int team);
  void arrowActivatorStop();

 private:
  MainScript& main() const;
};

}  // namespace tv
