#pragma once
// The game server's client on "Online Root" (the game scene is never reloaded, so it lives as long
// as the game): the request routine with its time limit, retries and hand-over to handler routines
// by name; the online start and the nickname registration; the leaderboards, profile, season and
// room counts; room entry, the opponent search and the start sequence; the result report and the
// rematch wait; and the network watch of an online match.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "online/OnlineSettings.h"
#include "platform/component.h"
#include "platform/routine.h"

namespace tv {

class Match;
class Customization;
class TextInput;

class ApiClass_ : public ComponentT<ApiClass_> {
 public:
  using json = nlohmann::json;
  static constexpr int kOpponentSlots = 50;
  static constexpr std::string_view kImportPath = "games/Trelvado/import/";
  static constexpr double kRequestLimitSeconds = 30.0;  // game time; exactly 30 s still waits
  static constexpr std::string_view kNicknamePlaceholder = "Enter a Nickname";
  static constexpr size_t kMaxNicknameLength = 16;

  // The service addresses and the hash window (OnlineSettings.h).
  OnlineSettings settings;

  // ---- Fields in declaration order ----
  int oppCount = 0;
  int selectedOpponentHomeArrayId = 0;
  // Found opponents, written by index.
  std::vector<std::string> opponentName = std::vector<std::string>(kOpponentSlots);
  std::vector<std::string> opponentId = std::vector<std::string>(kOpponentSlots);
  std::vector<std::string> opponentScores = std::vector<std::string>(kOpponentSlots);
  GameObject *okButtonRed = nullptr, *okButtonGreen = nullptr;
  GameObject *connectServerLabel = nullptr, *connecttedServerLabel = nullptr;
  GameObject* nicknameField = nullptr;  // holds the TextInput the player types into
  GameObject *validBar = nullptr, *validLabel = nullptr;
  GameObject *whichSeason = nullptr, *howManyDaysLeft = nullptr;
  GameObject *myNick = nullptr, *myWinCount = nullptr, *myLossCount = nullptr,
             *myinfoPoint = nullptr, *myinfoRanking = nullptr;
  GameObject* LPage = nullptr;
  // Rank, name, score, win and loss labels of the ten rows of the full leaderboard.
  std::vector<GameObject*> Lobjs, LNobjs, LSobjs, LWobjs, LLobjs;
  GameObject *OnlineRootPanel = nullptr, *ConnectingToserverPanel = nullptr,
             *RegisterScreenPanel = nullptr, *LoggingScreenPanel = nullptr;
  Customization* c = nullptr;
  GameObject *endDummyBlue1 = nullptr, *endDummyBlue2 = nullptr, *endDummyRed1 = nullptr,
             *endDummyRed2 = nullptr;
  GameObject *ONLINECOUNT_1 = nullptr, *ONLINECOUNT_2 = nullptr, *ONLINECOUNT_3 = nullptr;
  int ONLINECOUNT_1int = 0, ONLINECOUNT_2int = 0, ONLINECOUNT_3int = 0;
  int lastPage = 0;
  int myCurrentlyRank = 0, myCurrentlyScore = 0;
  int currentPage = 0;
  // Parts of the network-problem panel.
  GameObject* netProblemDetectedLabel = nullptr;
  GameObject* netProblemDetectedCounter = nullptr;
  GameObject* netProblemResultLabel = nullptr;
  GameObject* netProblemDetectedBackButton = nullptr;
  bool spamFlag = true, permissionFlag = true;  // gates of the register button
  bool doesRegisterRequired = false;
  std::vector<GameObject*> nick_, puan_;  // seven each: the short leaderboard
  GameObject *RematchRequestLabel = nullptr, *RematchRequestCounter = nullptr,
             *RematchResultLabel = nullptr, *RematchRequestBackButton = nullptr,
             *RematchRequestButton = nullptr;
  // The advert offer beside a declined rematch (bound to the ads manager's rematch video).
  GameObject* RematchAdOfferButton = nullptr;
  std::vector<GameObject*> dummiesForMP;  // figures of the match-search panel

  void awake() override;
  void start() override;
  void update() override;
  bool invoke(std::string_view op) override;

  // ---- Request layer ----
  // One GET with a 30 s game-time limit per attempt and up to three attempts; the parsed reply
  // goes to the handler routine named my_func. From outside: timer 0, failed false, sayac 0.
  Routine getRequest(std::string url, float timer, bool failed, std::string my_func, int sayac);
  // Starts getRequest for an endpoint with its query pairs in order; "hash" is added last.
  void send(std::string_view endpoint,
            const std::vector<std::pair<std::string, std::string>>& pairs,
            std::string_view handler);
  // The full address of an endpoint: base, path, name, then "&key=value" pairs, no "?".
  std::string requestUrl(std::string_view endpoint,
                         const std::vector<std::pair<std::string, std::string>>& pairs) const;
  static std::string ComputeHash(std::string_view s);
  // The hash of an identity string with the shared window offset.
  std::string identityHashOf(std::string_view id) const;
  // Starts the handler routine of that name with the reply; false for a name that is none.
  bool startHandler(std::string_view name, json data);
  Routine panelDeaktif(GameObject* g);

  // ---- Registration and login ----
  void startFake();
  void tryRegisterUsername();
  void connectingCancel();
  // The connecting screen is up (the back key closes it as its arrow does).
  bool connectingShown() const;
  // The last try of a request failed: the connecting screen, which waits on it, gives way to
  // the server-error panel; other requests change nothing on screen.
  void requestGaveUp(std::string_view handler);
  Routine firstRegistrationForRegister(json data);
  Routine firstRegistrationForLogin(json data);
  Routine userNickNameRegistration(json data);
  Routine connectedLabelChanger();
  Routine connectServerCheck();
  Routine loginScreenChangeDone();
  Routine connectLabelChanger();
  Routine loginScreenChange();
  Routine checkingnum();
  Routine validUserNameTest();
  Routine successRegisterEnd();
  // The text the player has typed as the nickname ("" when the field is missing).
  std::string nicknameText() const;

  // ---- Leaderboard, profile and season ----
  void updateLastInfoStatus();
  void LeaderBoardFullStart();
  void LeaderBoardFullStartNext();
  void LeaderBoardFullStartPrev();
  void getHourlyOnlineCount();
  Routine leaderBoard(json data);
  Routine leaderBoard_2(json data);
  Routine getMyInfo(json data);
  Routine getMyInfo_2(json data);
  Routine getSeasonInfo(json data);
  Routine givePenaltyForLeavers(json data);
  Routine FullleaderBoard(json data);
  Routine getHourlyOnlineCountNum_1(json data);
  Routine getHourlyOnlineCountNum_2(json data);
  Routine getHourlyOnlineCountNum_3(json data);

  // ---- Online match ----
  void mpRoom_1();
  void mpRoom_2();
  void mpRoom_3();
  Routine getOpponentUsers(json data);
  Routine multiMatchStarting();
  Routine startGameApi(json data);
  void resetAllData();
  Routine searchingPlayerText();
  Routine playerFoundText();
  Routine matchStartingText();
  // The network watch: every 0.05 s of game time while the connection holds; the first drop
  // runs the network-problem routine and the watch stays off for the rest of the match.
  void startnetworkControl();
  void stopnetworkControl();
  void netproblemDetected(float lastTimeScale, bool isMine);

  // ---- Match end and rematch ----
  void endGameFunction(bool isnormal);
  Routine endGameApi(json data);
  void MultiRematchRequestIncoming();
  Routine MultiRematchRequestIncomingNum();
  void RematchRequestCanceledButton();
  // Dresses the pitch players and the end-of-match figures for the chosen opponent.
  void dressStart();

 private:
  Routine networkControl();
  // Freezes the match behind the panel and counts down, in real time, for the connection.
  Routine netProblemDetectedNumMine(float lastTimeScale);
  Routine leaderBoardRows(json data, bool logged);
  Routine onlineCount(json data, int room);
  Routine openGameReply(json data, bool connectedSequence);
  void fillProfile(const json& data);
  void mpRoom(int room);
  // Four texts in turn, 0.65 s each, again and again until stopped by name.
  Routine labelCycle(std::vector<GameObject*> labels, std::vector<std::string> texts);
  void fillOwnSide(bool pairingReversed);
  void showOpponent(int i, bool ownList);
  void dress(GameObject* model, bool redList, int entry);
  Match& main();
  bool online();
  bool netVerified();
  void setText(GameObject* label, const std::string& text);
  void fade(std::string_view name, float alpha, float seconds);
  void fade(GameObject* o, float alpha, float seconds);
  void show(GameObject* o, bool on = true);
  void nicknameEdited(TextInput& field);
  Match* m_ = nullptr;
  bool netProblemRunning_ = false;  // from the freeze until the time scale is back
  bool placeholderShown_ = false;   // the nickname field still holds its placeholder
};

}  // namespace tv
