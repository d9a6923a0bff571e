#pragma once
// The match as the rooms below it see it: its shared state, which MainScript on "MainObj" holds
// and every component reads through the scene, and the operations they call on it.
#include <string>
#include <vector>

#include "platform/routine.h"

namespace tv {

class Component;
class GameObject;
class Scene;

// How a match is started without its menu screens: the command line, the simulator, the tests
// and the world cup's own match.
// Online: the player's side ("currentSide": 0 red, 1 blue) against the computer, with the network
// watch on; the room and search screens set the stored keys before.
enum class MatchMode { OnePlayer, TwoPlayers, CpuVsCpu, Online };

struct MatchState {
  // ---- Match state, in declaration order ----
  float _timeScale = 1.0f;  // the scene sets it
  int blueTeamScore = 0;
  int redTeamScore = 0;
  int goalThreshold = 3;
  bool blueAttacking = false;
  bool redttacking = false;
  bool _1player = false;
  bool _2players = false;
  bool _penaltymode = false;
  bool _cpuvscpumode = false;
  bool replayMode = false;
  bool oneButtonMode = false;
  bool endlessMode = false;

  // Dialog flags: which dialog is open; they decide what the back key does.
  bool tournamentOpenFlag = false;
  bool youcantrestartFlag = false;
  bool tournamentSureQuitFlag = false;
  bool cupConfirmOpenFlag = false;  // the entry fee waits for the player's yes
  int cupConfirmCup = 0;            // the cup it is asked for
  bool inFixtureOpenFlag = false;
  bool inSelectCountryOpenFlag = false;
  bool inNeedCompleteAmateur = false;
  bool inNeedCompleteSenior = false;
  bool dailyRewardOpenFlag = false;
  bool dailyRewardcanClosable = true;
  bool insufficientGoldOpenFlag = false;
  bool insufficientGoldFormOpenFlag = false;
  bool inClickGoldOpenFlag = false;
  bool areYouSureWatchAds = false;
  bool firstRegistertoMultiplayer = false;
  bool redCostimizeEnable = false;
  bool blueCostimizeEnable = false;
  bool matchSettingsEnable = false;
  bool settingsOpenFlag = false;
  bool areyousureexitPanel = false;
  bool multiplayerOpenFlag = false;
  bool connectionErrorOpenFlag = false;
  bool joinRoomFlag = false;
  bool firstconnectionErrorOpenFlag = false;
  bool inMultiOppSearching = false;
  bool inBigLeaderBoardFlag = false;
  bool serverErrorOccurred = false;
  bool leaderBoardFullFlag = false;
  bool multiRematchRequestFlag = false;
  bool netProblemDetectFlag = false;
  bool multiRematchSpamFlag = true;
  bool mpRoomEnterSpamFlag = true;
  bool escapeButtonStatusEnabled = true;

  bool canGoal = true;
  bool canAutTrig = true;
  bool gameEndFlag = false;
  bool cpuMode = false;
  bool macBittimi = false;
  bool escCanClickable = true;
  bool kickFlagEnable = true;
  bool kickFriendFlagEnable = true;
  bool everyPlayButtonOnRight = true;
  bool stoppedFlag = false;
  bool quitFlag = false;
  bool goalWidgetEnable = false;
  bool powerUps = false;
  std::string weatherStatus_;
  bool canClickBack = true;
  bool sira_Red = false;

  // ---- The scene's objects the rooms below reach through the match ----
  GameObject* settingsPanel = nullptr;
  GameObject* MainMenuButtonsPanel_ = nullptr;
  GameObject* takenObj = nullptr;  // the burst a taken pick-up leaves at the ball
  // The four side arrows of a match start: 0 and 1 over the red players, 2 and 3 over blue.
  std::vector<GameObject*> arrowIcons;
  // The online end-of-match figures the gold dialogs park out of view.
  std::vector<GameObject*> dummiesForMPEnd;
};

// What the rooms below the match call on it; MainScript implements each.
class MatchOperations {
 public:
  // The component that runs the match: its routines, its object.
  virtual Component& controller() = 0;
  // Starts a match straight away in the mode (see match/MatchLaunch.h).
  virtual void launch(MatchMode mode) = 0;

  // ---- Match start, kick-offs and the control layouts ----
  virtual void newRound() = 0;
  // The ball dropped again as at a kick-off of that side, nothing else reset: a ball at rest
  // that no player can reach.
  virtual void dropBallAgain(bool red) = 0;
  virtual void kickFlagFuncChanger() = 0;
  virtual void kickFriendFlagFuncChanger() = 0;
  virtual void hideLater(GameObject* object) = 0;
  virtual void matchSettingsInitialize() = 0;
  virtual void resetAllVariablesForQuit() = 0;
  virtual void endlessToggleFunction() = 0;
  virtual void oneplayer_onebuttonIn() = 0;
  virtual void twoplayers_onebuttonIn() = 0;
  virtual void oneplayer_twobuttonsIn() = 0;
  virtual void twoplayers_twobuttonsIn() = 0;
  virtual void penaltyMode_oneButtonIn() = 0;
  virtual void penaltyMode_oneButtonOut() = 0;
  // A side's one button (0 blue, 1 red) during the penalty shoot-out; false when none is running
  // and the press is the match's.
  virtual bool penaltyPress(int side, bool down) = 0;
  virtual void multiplayer_red_onebuttonIn() = 0;
  virtual void multiplayer_red_twobuttonsIn() = 0;
  virtual void multiplayer_blue_onebuttonIn() = 0;
  virtual void multiplayer_blue_twobuttonsIn() = 0;
  virtual void cpuvscpuIn() = 0;

  // ---- Gold, videos and the dialogs other screens open ----
  virtual Routine gainGoldAnimDailyRew(int amounth) = 0;
  virtual void refreshGoldLabels() = 0;
  virtual Routine requestVideoAds() = 0;
  virtual void scclaimgold() = 0;
  virtual void insuffGoldOpen() = 0;
  virtual void insuffGold_formOpen() = 0;
  virtual void dailyRewPanelClose() = 0;
  virtual void setCupButtons() = 0;
  // The countries of a tournament match beside the score, at its launch.
  virtual void showTournamentSides() = 0;

  // ---- Online screens ----
  virtual void serverErrorOccurredFirstIn() = 0;
  virtual void firstconnectionErrorFirstIn() = 0;
  virtual void firstRegisterOpen() = 0;
  virtual void MuliplayerMenuIn() = 0;
  virtual void openRoomsButtonOutMulti() = 0;
  virtual void openStartMatchButtonIn() = 0;
  virtual void openStartMatchButtonOut() = 0;
  virtual void RematchRequestMenuOut() = 0;
  virtual void netProblemMenuIn() = 0;
  virtual void netProblemMenuOut() = 0;

 protected:
  MatchOperations() = default;
  MatchOperations(const MatchOperations&) = default;
  MatchOperations& operator=(const MatchOperations&) = default;
  ~MatchOperations() = default;
};

// The match's state and operations in one handle, as the components keep it.
class Match : public MatchState, public MatchOperations {
 protected:
  Match() = default;
  ~Match() = default;
};

// The match on "MainObj", which every game scene has; throws naming what is missing.
Match& matchOf(const Scene& scene);

}  // namespace tv
