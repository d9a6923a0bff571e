#pragma once
// The in-match controller on "MainObj": the state of the current match, the start-up of the game
// scene, the back key, kick-offs and restarts, and the dialog flags every screen sets.
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/tween.h"
#include "rules/Match.h"

namespace tv {

class GameObject;
class powerUps_;
class ballStart;
class Player_AI;
class PlayerController2;
class effectController;
class MainMenuScript;
class Customization;
class PlayerButtonControls;
class ApiClass_;
class MyReplays;
class AdManager_RewardedVideo;

class MainScript : public ComponentT<MainScript>, public Match {
 public:
  powerUps_* u = nullptr;

  // ---- Scene references ----
  GameObject* _Top = nullptr;  // NOLINT(bugprone-reserved-identifier): the ball, by its given name
  GameObject* GoalPanelObj = nullptr;
  GameObject* AutPanelObj = nullptr;
  GameObject* endgamePanel = nullptr;
  GameObject* ingamePanel = nullptr;
  GameObject* quitPanelObj = nullptr;
  GameObject* areyousureexitPanelObj = nullptr;
  GameObject* netProblemDetectedPanel = nullptr;
  GameObject* everyplayPanel = nullptr;
  GameObject* everyplayOpenButtoninSetMenu = nullptr;
  GameObject* everyplayOpenButtonMainMenu = nullptr;
  GameObject* mainExitButton = nullptr;
  GameObject* cam1_ = nullptr;
  GameObject* cam2_ = nullptr;
  GameObject* cam3_ = nullptr;
  GameObject* soundSources_ = nullptr;
  // The scores, side names and in-match buttons along the top edge: shown only while a match
  // runs, so the back and pause buttons cannot act in the menu.
  GameObject* matchHud = nullptr;
  std::vector<GameObject*> blueScoreStatusLabel;
  std::vector<GameObject*> redScoreStatusLabel;
  std::vector<GameObject*> backButtons;
  std::vector<GameObject*> controlButtons;
  // Country codes, each the name of a flag sprite; the tournament draws opponents from the
  // first 16.
  std::vector<std::string> countriesIOC;
  const AnimationCurve* easeCurveIn = nullptr;
  const AnimationCurve* easeCurveOut = nullptr;
  // Weather over the match, shown by the match options.
  GameObject* rainObj = nullptr;
  GameObject* snowObj = nullptr;
  // The three gold dialogs, and the online end-of-match figures they park out of view.
  GameObject* insuffPanel = nullptr;
  GameObject* insuffGoldinFormPanel = nullptr;
  GameObject* clickGoldPanel = nullptr;
  // The daily-reward panel (a dimmed backdrop with the announcement of a claim) and the layer of
  // the daily and timed reward panels over it.
  GameObject* dailyRewPanel = nullptr;
  GameObject* dailyRewPanelCanvas = nullptr;

  // Kick-off spots.
  static constexpr Vec3 kBluePlayer1Spot{0.0f, 0.36f, -7.36f};
  static constexpr Vec3 kBluePlayer2Spot{0.0f, 0.36f, -3.0f};
  static constexpr Vec3 kRedPlayer1Spot{0.0f, 0.36f, 7.36f};
  static constexpr Vec3 kRedPlayer2Spot{0.0f, 0.36f, 3.0f};
  static constexpr float kBallDropX = 0.23f;
  static constexpr float kBallDropY = 5.85f;

  // ---- Lifecycle ----
  void awake() override;
  void start() override;
  void update() override;
  bool invoke(std::string_view operation) override;
  Component& controller() override { return *this; }
  // Through launchMatch (match/MatchLaunch.h).
  void launch(MatchMode mode) override;

  // ---- Match start, kick-offs and restarts ----
  void newRound() override;
  void dropBallAgain(bool red) override;
  void resetAllVariablesForStart();
  void playersReset();
  Routine topResetforBlue();
  Routine topResetforRed();
  void nextRoundforBlue();
  void nextRoundforRed();
  void kickFlagFuncChanger() override;
  void kickFriendFlagFuncChanger() override;
  void escapeButtonStatusEnable();
  void escapeButtonStatusDisable();
  // The on-screen back arrow: does what the back key does, so in a match it pauses.
  void backKeyFunction();
  Routine panelDeaktif(GameObject* object);
  Routine startInit();
  // Starts panelDeaktif by name, as every caller does.
  void hideLater(GameObject* object) override;

  // ---- Pause, quit and settings ----
  void stopFunction();
  void contiuneFunction();
  void rematchButtonFunction_InGame();
  void rematchButtonFunction_EndGame();
  void returnMenuinGame();
  void leaveMatchForMenu();  // the common end of every way back to the menu
  void returnMenu_inGameWidgetsOutFunction();
  void backMenuafterWinGameButtonFunc();
  void resetAllVariablesForQuit() override;
  void backButtonOutFunction();
  void backButtonInFunction();
  void backButtonforMatchStartPanel();
  void areyousureexitButtonIn();
  void areyousureexitButtonOut();
  void iOS_ExitButton();
  void iOS_ExitButton_Yes();
  void iOS_ExitButton_No();
  void quitBackFunction();
  Routine quitFunction();
  void settingsMenuIn();
  void settingsMenuOut();
  void musicToggleFunction();
  void effectToggleFunction();
  void replaysToggleFunction();
  void twoButtonsToggleFunction();
  void endlessToggleFunction() override;
  void CheckCam();
  void ChangeCam();

  // ---- Goals, outs, rounds and the end of a match ----
  Routine redGoal_InFunction();
  Routine blueGoal_InFunction();
  Routine redAut_InFunction();
  Routine blueAut_InFunction();
  Routine goalFlagChanger();
  void goalFlagChangerTrigger();
  Routine autFlagChanger();
  void autFlagChangerTrigger();
  void blueWins_InFunction();
  void redWins_InFunction();
  void whoWins_OutFunction();
  Routine gameAndAdsinComing();
  Routine gameAndAdsinComingEndless();
  // Hand-overs to the tournament results, the online end and the reward burst.
  void blueWinsTournament_InFunction();
  void redWinsTournament_InFunction();
  void MultiEnds_InFunction(int winnerTeam);
  // ---- Gold: the coin bursts that credit the wallet, and the claim lock ----
  Routine gainGoldAnim(int amounth);
  Routine gainGoldAnimTournament(int amounth);
  Routine gainGoldAnimDailyRew(int amounth) override;
  Routine gainGoldAnimAfterTournamentMatch(int amounth);
  Routine canClaimGoldStatusChanger();
  void refreshGoldLabels() override;
  std::vector<GameObject*> goldBarLabels;
  bool canClaimGold = true;
  // Coin sprites of the bursts; they rest at scale zero between bursts.
  GameObject* endGameWinSprite1 = nullptr;
  GameObject* endGameWinSprite2 = nullptr;
  GameObject* endGameWinSprite3 = nullptr;
  GameObject* dailygoldSpriteWin = nullptr;
  GameObject* dailygoldSpriteWin2 = nullptr;
  GameObject* dailygoldSpriteWin3 = nullptr;
  GameObject* rewAfterAfter1 = nullptr;
  GameObject* rewAfterAfter2 = nullptr;
  GameObject* rewAfterAfter3 = nullptr;
  GameObject* tournamentgoldSpriteWin = nullptr;
  int lastMultiEndsWinner = -1;     // side handed to the online end; -1 before any
  int lastTournamentMatchWon = -1;  // 1 the player won the tournament match, 0 lost; -1 before any

  // ---- Control layouts: fade in and out the ten entries of controlButtons ----
  void oneplayer_onebuttonIn() override;
  void oneplayer_onebuttonOut();
  void twoplayers_onebuttonIn() override;
  void twoplayers_onebuttonOut();
  void oneplayer_twobuttonsIn() override;
  void oneplayer_twobuttonsOut();
  void twoplayers_twobuttonsIn() override;
  void twoplayers_twobuttonsOut();
  void penaltyMode_oneButtonIn() override;
  void penaltyMode_oneButtonOut() override;
  bool penaltyPress(int side, bool down) override;
  void multiplayer_red_onebuttonIn() override;
  void multiplayer_red_onebuttonOut();
  void multiplayer_red_twobuttonsIn() override;
  void multiplayer_red_twobuttonsOut();
  void multiplayer_blue_onebuttonIn() override;
  void multiplayer_blue_onebuttonOut();
  void multiplayer_blue_twobuttonsIn() override;
  void multiplayer_blue_twobuttonsOut();
  void cpuvscpuIn() override;
  void cpuvscpuOut();
  // Names of the ten layout panels, by their index in controlButtons.
  static constexpr const char* kControlLayoutNames[10] = {
      "onePlayer_oneButtonMode",        "twoPlayers_oneButtonMode",
      "onePlayer_twoButtonsMode",       "twoPlayers_TwoButtonsMode",
      "penaltyMode_oneButtonMode",      "multiplayer_RedoneButtonMode",
      "multiplayer_RedtwoButtonsMode",  "multiplayer_BlueoneButtonMode",
      "multiplayer_BluetwoButtonsMode", "cpuvscpuModeButtons"};

  // Applies the stored power-up and weather options to the next match.
  void matchSettingsInitialize() override;

  // ---- Online screens: the error panels, the multiplayer hub, rooms, search, end, rematch ----
  GameObject* ServerErrorOccurredObj = nullptr;
  GameObject* networkErrorPanelObj = nullptr;
  GameObject* firstnetworkErrorPanelObj = nullptr;
  GameObject* firstRegisterScreenPanel = nullptr;
  GameObject* MuliplayerMenuPanel = nullptr;
  GameObject* leaderBoardFullPanel = nullptr;
  GameObject* joinRoomPanelObj = nullptr;
  GameObject* startingMultiplayerMatchObj = nullptr;
  GameObject* MultiEndGamePanel = nullptr;
  GameObject* OnlinePanel = nullptr;
  GameObject* MultiRematchRequestPanel = nullptr;
  GameObject* endGameMultiWinSprite1 = nullptr;
  GameObject* endGameMultiWinSprite2 = nullptr;
  GameObject* endGameMultiWinSprite3 = nullptr;
  void serverErrorOccurredFirstIn() override;
  void connectionErrorFirstIn();
  void firstconnectionErrorFirstIn() override;
  void firstRegisterOpen() override;
  void MuliplayerMenuIn() override;
  void openRoomsButtonIn();
  void openRoomsButtonOutMulti() override;
  void findMatchRoom1();
  void openStartMatchButtonIn() override;
  void openStartMatchButtonOut() override;
  void openBigLeaderBoardButtonIn();
  void leaderBoardFullMenuIn();
  void quitInMultiplayerGame();
  Routine gainGoldAnimMultiEnds(int amounth);
  void MultiGoNextMatch();
  void MultiEnds_OutFunction();
  void RematchRequestMenuIn();
  // Demonstration jumps of the sides outside online matches.
  void fakeBotJumperAfterSingle();
  Routine fakeBotJumperAfterSingleNum();

  // ---- Dialogs that other screens open; the back key closes them ----
  void firstRegisterClose();
  void insuffGoldOpen() override;
  void insuffGold_formOpen() override;
  void inGoldPanelOpen();
  void inGoldPanelClose();
  // ---- Videos: the watch-video confirmation, the video's gold count-up ----
  void areYouSureWatchVideoOpen();
  void areYouSureWatchVideoClose();
  void video_reklam_izle();
  void admVidShow();
  // Pays a watched video: starts the count-up and closes the three gold dialogs.
  void scclaimgold() override;
  // 120 gold in ten steps of 12, the labels rising with each, over 2.1 s.
  Routine SuccessVideo_ClaimGold();
  // Loads a rewarded video before a match.
  Routine requestVideoAds() override;
  GameObject* areYouSureWatchAdsPanel = nullptr;
  void insuffGold_formClose();
  void insuffGoldClose();
  void dailyRewPanelOpen();
  void dailyRewPanelClose() override;
  void leaderBoardFullMenuOut();
  void RematchRequestMenuOut() override;
  void MuliplayerMenuOut();
  void connectionErrorFirstOut();
  void firstconnectionErrorFirstOut();
  void serverErrorOccurredFirstOut();
  void openRoomsButtonOut();
  void openBigLeaderBoardButtonOut();
  // The network-problem panel of an online match; the back key is ignored while it is open.
  void netProblemMenuIn() override;
  void netProblemMenuOut() override;
  // Its back button, shown once the connection is given up: leaves the frozen match for the menu.
  void netProblemBackToMenu();
  void whoWins_OutFunctionforRematch();
  // ---- Offline tournament: the cup screen, entry, the country pick and the fixture ----
  // The three cup buttons; "on" takes touches at alpha 1, "off" ignores them at alpha 0.3.
  GameObject* cup1 = nullptr;
  GameObject* cup2 = nullptr;
  GameObject* cup3 = nullptr;
  // In-progress badges of cup 1, 2 and 3, and the one shown while any cup is in progress.
  std::vector<GameObject*> inProgressTournament;
  GameObject* countrypickPanel = nullptr;
  GameObject* needAmateurPanel = nullptr;
  GameObject* needSeniorPanel = nullptr;
  GameObject* fixturPanel = nullptr;
  GameObject* fiksturbackButton = nullptr;
  GameObject* fiksturStartbuttonMatch1 = nullptr;
  GameObject* fiksturStartbuttonMatch2 = nullptr;
  GameObject* getRewardButton = nullptr;
  GameObject* getRewardText = nullptr;  // what the fixture's reward button pays
  GameObject* getRewardText_afterEndTournament = nullptr;
  GameObject* getRewardText_afterEndTournamentSecLoss = nullptr;
  GameObject* getRewardText_afterEndTournamentFirstLoss = nullptr;
  GameObject* champLabel = nullptr;
  GameObject* runnerupLabel = nullptr;
  GameObject* fixCupSprite = nullptr;
  // The fixture's flags: the player's country, opponent 1, then opponents 2 and 3.
  std::vector<GameObject*> cflag_rows;
  // The buttons a finished tournament match offers, and the amounts they pay.
  GameObject* backMenuButtonAfterWin = nullptr;
  GameObject* startSecondMatchAfterFirstWininTournament = nullptr;
  GameObject* getRewardAfterFirstLoseinTournament = nullptr;
  GameObject* getRewardAfterSecondWininTournament = nullptr;
  GameObject* getRewardAfterSecondLoseinTournament = nullptr;
  GameObject* afterrewCount1 = nullptr;
  GameObject* afterrewCount2 = nullptr;
  GameObject* afterrewCount3 = nullptr;
  GameObject* tournamentSurePanel = nullptr;
  GameObject* youcantrestartPanel = nullptr;
  GameObject* cupConfirmPanel = nullptr;  // asks before a cup's fee is paid
  GameObject* cupConfirmText = nullptr;
  GameObject* cupConfirmPayText = nullptr;
  // The two countries of a tournament match beside the score.
  GameObject *tournamentFlagBlue = nullptr, *tournamentFlagRed = nullptr;

  void tournamentCheck();
  // The cup buttons for the stored state; untouched while a cup of unknown number is in progress.
  void setCupButtons() override;
  void tournament_1();
  void tournament_2();
  void tournament_3();
  void chooseCountryOpen();
  void chooseCountryClose();
  // The country button passes itself: its object name is the country code.
  void pickCountry(GameObject* c_ioc);
  void amateurNeedOpen();
  void amateurNeedClose();
  void seniorNeedOpen();
  void seniorNeedClose();
  void FixturStarting();
  void FixturOpen();
  void FixturClose();
  void fixturBack();
  void fiksturbackbuttonOpen();
  void fiksturbackbuttonClose();
  void fiksturstartmatch1();
  void fiksturstartmatch2();
  Routine startNumeratorFor1();
  Routine startNumeratorFor2();
  Routine flagMove1UpLeft(GameObject* g);
  Routine flagMove1UpRight(GameObject* g);
  Routine flagMove1UpLeftWinFirst(GameObject* g);
  Routine flagMove1UpRightWinFirst(GameObject* g);
  Routine flagMoveWin1(GameObject* g);
  Routine flagMoveWin2(GameObject* g);
  Routine flagMoveWin3(GameObject* g);
  Routine flagMoveWin4(GameObject* g);

  // ---- Tournament results and prizes ----
  void startSecondMatchAfterFirstWin();
  void getRewardClaimTournament();
  void getRewardAfterFirstLose();
  void getRewardAfterSecondWin();
  void getRewardAfterSecondLose();
  Routine successendTournament();
  Routine succTourAfterLossSec();
  Routine succTourAfterWinFirst();
  void returnMenuinGameAfterTournamentEnds();
  void tournamentSureQuitOpen();
  void cupConfirmOpen(int n);
  void cupConfirmYes();
  void cupConfirmNo();
  void payCupAndPick(int n);
  void showTournamentSides() override;
  void tournamentSureQuitClose();
  void tournamentSureQuitCloseLEAVEGAME();
  void youCantRestartOpen();
  void youCantRestartClose();
  void watchGoal();
  void openEveryPlay();
  MyReplays* myReplays();
  void faceShare();

 private:
  // One press of the back key (or of the Y key) through the dispatch table.
  void backKeyDispatch(bool back, bool yKey);
  Routine kickOff(bool red);
  void nextRound(bool red);
  void endPanelOut();
  void pauseToggle();
  void allControlLayoutsOut();
  void layoutFade(int index, float alpha);
  void setScoreLabels(const std::string& blue, const std::string& red);
  void setLabel(std::string_view name, const std::string& text);
  // UI tweens of the named object; like every UI tween they run in real time.
  void uiAlphaByName(std::string_view name, float alpha, float duration);
  void uiMoveByName(std::string_view name, Vec3 to, float duration, const AnimationCurve* curve);
  void offLookAtOnce(std::string_view spriteName);
  void tweenLook(std::string_view spriteName, bool on);
  void setAudioSourcesEnabled(std::string_view tag, bool on);
  void closeDialog(bool& flag, GameObject* panel, std::string_view fadeName, float fadeSeconds);
  // The gold dialogs: open and close fade their panel; the 3D figures would draw over it.
  void goldDialog(bool& flag, GameObject* panel, bool open);
  void parkFigures();
  void bringFiguresHome();
  // One goal sequence, told for the side that scored.
  Routine goalSequence(bool redScored);
  // The three-coin burst the three-sprite members share, after its first wait.
  Routine coinBurst(GameObject* a, GameObject* b, GameObject* c, int amounth);
  // The wallets' bodies and ball back where the menu shows them.
  void menuPoses();
  void menuTakesTouches(bool on);
  Routine outSequence(bool redLine);
  void winsPanel(const char* title);
  void setSprite(std::string_view objectName, const char* spriteName);
  void uiScaleByName(std::string_view name, Vec3 to, float duration);
  bool showsPauseOrResume() const;

  // The tournament's operations that buttons are bound to.
  bool invokeTournament(std::string_view operation);
  // The online screens' operations that buttons are bound to.
  bool invokeOnline(std::string_view operation);
  void onlineDialog(bool& flag, GameObject* panel, std::string_view fadeName, bool open,
                    float seconds = 0.3f);
  // The online root's script, looked up once and kept while that object lives: read every frame.
  ApiClass_& api() const;
  mutable ApiClass_* api_ = nullptr;
  mutable std::weak_ptr<const void> apiAlive_;
  // The menu under an online screen takes no touches; back to it, it takes them again.
  void onlineScreensCoverMenu();
  bool onlineCovered_ = false;
  // Entry to cup n (1 to 3) for its fee; the cup's requirement is checked by its caller.
  void enterCup(int n);
  void setCupButton(GameObject* cup, bool on);
  // The tournament dialogs: open sets the flag, shows and fades in; close fades out and hides.
  void tournamentDialog(bool& flag, GameObject* panel, bool open);
  // The fixture's flag routines, all started under this name so a new drawing stops the last.
  void startFlag(Routine (MainScript::*move)(GameObject*), size_t entry);
  Routine flagRise(GameObject* g, float x);
  Routine flagToChampion(GameObject* g, float x);
  // Pays a reward label's amount through the burst; false (and nothing paid) under the claim
  // lock or for a label that is not an amount.
  bool claimReward(GameObject* amountLabel, bool fromFixture);
  // Clears every key of the tournament in progress; the cups' won-once keys stay.
  void clearTournamentState();
  // The after-match amounts of cup n, and the after-match buttons a result offers.
  void setAfterMatchLabels(int n);
  void hideFixtureButtons();
  // The fixture redrawn after a tournament match, with the buttons the result offers.
  void showTournamentResult(GameObject* offer, GameObject* secondOffer);
  static void showObject(GameObject* object, bool on);
  static std::string labelText(const GameObject* object);
  static void setLabelText(GameObject* object, const std::string& text);

  ballStart& ball() const;
  Player_AI& ai() const;
  effectController& effects() const;
  MainMenuScript& mainMenu() const;
  Customization& customization() const;
  PlayerButtonControls& buttons() const;
  MyReplays* myReplays_ = nullptr;  // found at the first frame that asks
};

// The match controller on "MainObj", which every game scene has; throws naming what is missing.
MainScript& mainScriptOf(const Scene& scene);

}  // namespace tv
