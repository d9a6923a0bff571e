#pragma once
// The main menu on "MainMenuButtonsPanel": the mode buttons and the launch of each offline mode
// through the outfit and match-settings screens, the side arrows of a match start, the spinning
// coin icons and the daily reward layer.
#include <array>

#include "platform/component.h"
#include "platform/routine.h"

namespace tv {

class Match;
class Customization;

class MainMenuScript : public ComponentT<MainMenuScript> {
 public:
  // ---- Scene references ----
  GameObject* blueCustPanel = nullptr;  // the outfit screen
  GameObject* _1playerStartButton = nullptr;
  GameObject* _2playersStartButton = nullptr;
  // The seven coin icons the spinner turns; goldSpriteObj is the first.
  std::array<GameObject*, 7> goldSpriteObj{};
  GameObject* Canvas = nullptr;  // the daily reward layer: a panel faded and made (non)interactable
  GameObject* dailyrewLabelAmounthtext1 = nullptr;
  GameObject* dailyrewLabelAmounthtext2 = nullptr;

  // Which side the arrows of the last start showed: 0 red, 1 blue, 2 both; -1 when none show.
  int arrowSide = -1;

  void start() override;
  bool invoke(std::string_view operation) override;

  // ---- Opening the outfit screen for a path ----
  void onePlayerStart();
  void twoPlayerStart();
  void cpuvscpuPlayerStart();
  // The outfit screen's ready button, and the match-settings screen's start button.
  void readyToGoMatchSettingsScreen();
  void StartAfterMatchSettings();
  // The launchers.
  void onePlayergo();
  void twoPlayersgo();
  void cpuvscpuPlayersgo();
  void penaltyMode();
  void turnToMainMenu();
  // The launch after the start button's checks: options, the stored path's launcher, the side
  // labels and arrows. The command-line shortcut comes through here too.
  void launchStoredPath();
  // The side labels and arrows of a launch or rematch, by the stored path; false when the path
  // is none of the known ones and nothing changed.
  bool showSides();

  // ---- Side arrows over the human players ----
  void arrowActivatorTrig(int team);
  void arrowActivatorStop();
  Routine arrowActivator(int Whichteam);
  Routine panelDeaktif(GameObject* g);

  // ---- Gold ----
  Routine goldSpriteTurner();
  void dailyAc();
  void closeDailyFull();
  Routine claimclaim(int GoldAmounth);

  // The tournament screen with the three cups.
  GameObject* tournamentPanel = nullptr;
  void playerTournamentMode();
  void closeTournamentModeScreen();
  // The menu takes touches and keys unless a tournament screen or dialog covers it.
  void menuTakesTouches();

  bool readyToGoButtonSpamFlag = true;
  bool startMatchButtonSpamFlag = true;

 private:
  Match& main() const;
  void showOutfitScreen(bool onePlayerPath);
  void copyOutfitChoices();
  void fadeMenu(float alpha);
  void releaseBothSides();
  bool frameRateComponentEnabled() const;
  Customization& outfits() const;
  void setArrows(bool red, bool blue);
};

}  // namespace tv
