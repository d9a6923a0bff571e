#pragma once
// The world cup league client: the country choice, joining and leaving the cup, the league
// table, today's fixture and the current match of the chosen country, and the score of a played
// match sent to the world cup service. Plain requests on the service's own base address: no hash
// and no time limit; a broken reply changes nothing. What the start could not fetch (the game's
// own server comes up after it) is asked for again every few seconds until the service answers,
// and the end panel of today's match says whether the service took its score.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/routine.h"

namespace tv {

class Match;
class MainMenuScript;
class HttpRequest;

class globalWorldCup : public ComponentT<globalWorldCup> {
 public:
  bool refreshClick = true;  // the refresh button may be used
  GameObject* joinToCupButton = nullptr;
  GameObject* leaveToCupButton = nullptr;
  GameObject* refreshButton = nullptr;
  GameObject* top10List = nullptr;        // label: the top ten of the league table
  GameObject* yourStatusBar = nullptr;    // label: the status line of the player's country
  GameObject* countryStatsBar = nullptr;  // declared for the scene, not used
  GameObject* worldCupMainPanel = nullptr;
  GameObject* chooseCountryPanel = nullptr;
  GameObject* yourCountryButton = nullptr;  // opens the country choice
  GameObject* currentMatchMenuWidget = nullptr;
  GameObject* currentCountryFlag = nullptr;
  GameObject* opponentCountryFlag = nullptr;
  GameObject* currentCountryName = nullptr;
  GameObject* opponentCountryName = nullptr;
  GameObject* currentMatchTimeonMenu = nullptr;
  GameObject* menuEndessToggleButton = nullptr;  // the settings' endless toggle
  GameObject* featuresWidget = nullptr;
  GameObject* fullFixtureWidget = nullptr;  // has the child labels "Table" and "Points"
  std::vector<GameObject*> countryButtons1, countryButtons2, countryButtons3, countryButtons4,
      countryButtons5, countryButtons6;
  std::vector<std::string> countries, countriesIOC;
  std::vector<std::string> scoreBoardCountryNames, scoreBoardCountryScores;
  std::vector<std::string> todayFixtureMyTeam, todayFixtureMyOpponents, todayFixtureMyMatchTimes;
  std::vector<std::string> currentMatchInfo;

  // The world cup service's base address (a setting): every path is appended to it. Empty until
  // the settings name one, and then nothing is asked (tests, the simulator).
  std::string baseUrl;

  // ---- Today's match, played on the pitch ----
  // The current-match box's play button, shown while today's match can be played.
  GameObject* playTodayMatchButton = nullptr;
  // The two countries' flags on the score bar of a world cup match: blue is the player's.
  GameObject* scoreBarFlagBlue = nullptr;
  GameObject* scoreBarFlagRed = nullptr;
  // A line on the end panel of today's match: the score was taken, or why it was not.
  GameObject* scoreNote = nullptr;
  // Seconds before the first ask again for what the start could not fetch; each next waits twice
  // as long, up to a minute.
  double retrySeconds = 3.0;
  // The current-match reply said today's match is on, and its score has not been sent since.
  bool todayMatchPlayable = false;
  // Today's match runs on the pitch; its deciding goal sends the score.
  bool worldCupMatchRunning = false;
  // The countries of the running or last world cup match: the player's and the opponent's.
  std::string matchTeam, matchOpponent;

  void start() override;
  void update() override;
  bool invoke(std::string_view operation) override;

  void openWorldCupPanel();
  void closeWorldCupPanel();
  void chooseCountryPanelOpen();
  void chooseCountryPanelClose();
  void chooseCountry(const std::string& koko);
  void joinToCup();
  void leaveToCup();
  void refreshAllLists();
  void joinLeague(const std::string& countryIOC);
  void getAllData();
  void sendScore(int cpuScore, int yourScore);
  std::string getOpponentTeam() const;
  std::string getCurrentTeam() const;
  std::string getCurrentMatchTime() const;
  // Starts today's match against the opponent country, through the menu's one-player launch.
  void playTodayMatch();

  Routine widgetSwitcher();

  // The reply handlers: each reads its whole reply first and changes nothing on a broken one.
  void countriesReply(std::string_view body);
  void leagueReply(std::string_view body);
  void sessionReply(std::string_view body);
  void fixtureReply(std::string_view body);
  void currentMatchReply(std::string_view body);
  void sendScoreReply(std::string_view body);
  void sendScoreFailed(std::string_view why);
  // A list the start asked for did not come: ask again in a while.
  void startFetchFailed(std::string_view why);

 private:
  using Handler = void (globalWorldCup::*)(std::string_view);
  Match& main() const;
  MainMenuScript& menu() const;
  static bool panelUp(const GameObject* panel);
  void backKey();
  void dim(GameObject* object);
  void light(GameObject* object);
  void fade(GameObject* object, float alpha, float seconds);
  void fadePanel(GameObject* panel, float alpha, float seconds);
  Routine putAway(GameObject* panel, double seconds);
  void endlessToggleOff();
  void endlessToggleOn();
  void showChosenCountry();
  void showTodayMatchButton();
  void showMatchSides();
  void endWorldCupMatch();
  Routine refreshLock();
  std::string teamQuery();
  void fetch(const std::string& path, Handler handler);
  // Hands a 200 reply's body to the handler; a failed transfer or another status is logged and
  // handed, as its reason, to onFailure.
  Routine awaitReply(std::shared_ptr<const HttpRequest> request, Handler handler,
                     Handler onFailure = nullptr);
  bool scoreSent_ = false;    // the running world cup match's score went out
  std::string matchKickOff_;  // the kick-off of the running or last world cup match
  std::string scoreRefusal_;  // why the last score was not taken; empty once one was
  void showScoreNote(const std::string& text, bool refused);
  Routine retryStartFetch();
  // The menu's box and the status line for a match whose score the service has taken.
  bool playedAlready(const std::string& team, const std::string& kickOff) const;
};

// On a country button of the world cup's choice: hands its object name, the country's code, to
// the choice.
class WorldCupCountryButton : public ComponentT<WorldCupCountryButton> {
 public:
  bool invoke(std::string_view operation) override;
};

}  // namespace tv
