/*
 * Runs the player's side of the world cup: asks the service for its lists and the current match,
 * shows them, starts today's match and sends its score. A request goes through awaitReply, which
 * hands a good body to a reply handler; the handler fills the fields and labels the other methods
 * read. Membership, country and session id live in the prefs, and update follows a running match
 * through worldCupMatchRunning and scoreSent_. The country must be stored before getAllData, which
 * builds its queries from it. A score's outcome, taken or not, leads back to getAllData for a new
 * session and match state.
 */
#include "worldcup/globalWorldCup.h"

#include <algorithm>
#include <array>
#include <string>

#include "match/StoredKeys.h"
#include "menu/MainMenuScript.h"
#include "platform/engine.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "rules/Match.h"
#include "worldcup/WorldCupReplies.h"

namespace tv {

namespace {

// Looks at direct children only and returns the first of that name. A null parent gives nullptr,
// which the setters below accept, so a lookup can be passed straight to them.
GameObject* child(GameObject* parent, std::string_view name) {
  if (!parent) return nullptr;
  for (Transform* c : parent->transform().children())
    if (c->gameObject().name() == name) return &c->gameObject();
  return nullptr;
}

void setText(GameObject* object, const std::string& text) {
  if (Label* l = object ? object->getComponent<Label>() : nullptr) l->text = text;
}

void setSpriteName(GameObject* object, const std::string& name) {
  if (Sprite* s = object ? object->getComponent<Sprite>() : nullptr) s->spriteName = name;
}

// Switches the button's collider and leaves its looks alone; dim and light pair it with a fade.
void setPressable(GameObject* object, bool on) {
  if (Button* b = object ? object->getComponent<Button>() : nullptr) b->colliderEnabled = on;
}

}  // namespace

bool globalWorldCup::invoke(std::string_view op) {
  using G = globalWorldCup;
  // Operations arrive as text, so a method is reachable through invoke only under the string
  // listed here. Renaming the method must leave that string as it is.
  return invokeFrom<G>(*this, op,
                       {{"openWorldCupPanel", &G::openWorldCupPanel},
                        {"closeWorldCupPanel", &G::closeWorldCupPanel},
                        {"chooseCountryPanelOpen", &G::chooseCountryPanelOpen},
                        {"chooseCountryPanelClose", &G::chooseCountryPanelClose},
                        {"joinToCup", &G::joinToCup},
                        {"leaveToCup", &G::leaveToCup},
                        {"refreshAllLists", &G::refreshAllLists},
                        {"getAllData", &G::getAllData},
                        {"playTodayMatch", &G::playTodayMatch}});
}

Match& globalWorldCup::main() const { return matchOf(scene()); }

MainMenuScript& globalWorldCup::menu() const {
  return scene().requireIncludingInactive("MainMenuButtonsPanel").require<MainMenuScript>();
}

// ---- Looks ----

void globalWorldCup::fade(GameObject* object, float alpha, float seconds) {
  if (!object) return;
  // An inactive object is switched on before the tween so that the fade can be seen. Fading to 0
  // leaves the object active; for panels, putAway switches it off afterwards.
  if (alpha > 0.0f) object->setActive(true);
  engine().tweens().uiAlpha(*object, alpha, seconds);
}

void globalWorldCup::dim(GameObject* object) {
  fade(object, 0.2f, 0.25f);
  setPressable(object, false);
}

void globalWorldCup::light(GameObject* object) {
  fade(object, 1.0f, 0.25f);
  setPressable(object, true);
}

// The endless toggle of the settings: off and untouchable while the player is in the cup, since
// a league match is played to three goals.
void globalWorldCup::endlessToggleOff() {
  setPressable(menuEndessToggleButton, false);
  if (Widget* w = menuEndessToggleButton ? menuEndessToggleButton->getComponent<Widget>() : nullptr)
    w->color.a = 0.45f;
  // endlessToggleFunction is called only while the stored status is non-zero, so an endless mode
  // that is already off is not toggled.
  if (engine().prefs().get(keys::endlessToggleStatus) != 0) main().endlessToggleFunction();
}

// Gives the button back but does not restore the endless setting: a player who had it on before
// joining has to switch it on again.
void globalWorldCup::endlessToggleOn() {
  setPressable(menuEndessToggleButton, true);
  if (Widget* w = menuEndessToggleButton ? menuEndessToggleButton->getComponent<Widget>() : nullptr)
    w->color.a = 1.0f;
}

// ---- Before the first frame ----

void globalWorldCup::start() {
  if (!baseUrl.empty()) {
    startRoutine("worldCupReply",
                 awaitReply(engine().http().get(baseUrl + "export.php?countries"),
                            &globalWorldCup::countriesReply, &globalWorldCup::startFetchFailed));
    startRoutine("worldCupReply",
                 awaitReply(engine().http().get(baseUrl + "export.php?league"),
                            &globalWorldCup::leagueReply, &globalWorldCup::startFetchFailed));
  }
  // Runs for as long as this object's routines do, independent of any reply: the fixture widget
  // takes turns with the features widget even while its table is still empty.
  startRoutine("widgetSwitcher", widgetSwitcher());
  Prefs& prefs = engine().prefs();
  // Join takes 0 and the start takes 1: any other stored value would leave neither open.
  if (const int stored = prefs.get(keys::isInTheCup); stored != 0 && stored != 1) {
    logLine("world cup: stored isInTheCup " + std::to_string(stored) +
            " is neither 0 nor 1, counted as not in the cup");
    prefs.set(keys::isInTheCup, 0);
  }
  // The stored membership decides which of the two button sets is open, so the repair above has to
  // come first. A returning member gets the same looks as after joinToCup.
  if (prefs.get(keys::isInTheCup) == 1) {
    dim(joinToCupButton);
    fade(currentMatchMenuWidget, 1.0f, 0.5f);
    getAllData();
    logLine("welcome again bro");
    endlessToggleOff();
    dim(yourCountryButton);
  } else {
    dim(leaveToCupButton);
    dim(refreshButton);
    fade(currentMatchMenuWidget, 0.0f, 0.25f);
    endlessToggleOn();
  }
  showChosenCountry();
  showTodayMatchButton();
}

// The game's own server is started beside the game and answers only a moment after the start;
// the menu's table and today's match should not wait for the player to open the world cup.
void globalWorldCup::startFetchFailed(std::string_view) {
  // The countries and the league request can both fail at the start. The name check lets one retry
  // loop serve both instead of starting two.
  if (!isRoutineRunning("worldCupRetry")) startRoutine("worldCupRetry", retryStartFetch());
}

Routine globalWorldCup::retryStartFetch() {
  // Soon for a server starting beside the game, then less often for one that stays away.
  for (double wait = retrySeconds;; wait = std::min(wait * 2.0, 60.0)) {
    co_await WaitRealSeconds{wait};
    if (baseUrl.empty()) co_return;
    const bool inCup = engine().prefs().get(keys::isInTheCup) == 1;
    // An empty list means that no good reply has come yet, because the handlers fill these fields
    // only after a body was read. The loop therefore judges the previous round by its results and
    // needs no failure handler on its own requests.
    const bool wantCountries = countriesIOC.empty();
    const bool wantLeague = scoreBoardCountryNames.empty();
    const bool wantMatch = inCup && currentMatchInfo.empty();
    if (!wantCountries && !wantLeague && !wantMatch) co_return;
    if (wantCountries) fetch("export.php?countries", &globalWorldCup::countriesReply);
    // getAllData asks for the league as well, so the separate league request is needed only when
    // the match is not missing.
    if (wantMatch)
      getAllData();
    else if (wantLeague)
      fetch("export.php?league", &globalWorldCup::leagueReply);
  }
}

Routine globalWorldCup::widgetSwitcher() {
  for (;;) {
    co_await WaitSeconds{5};
    fade(featuresWidget, 0.0f, 0.3f);
    fade(fullFixtureWidget, 1.0f, 0.3f);
    co_await WaitSeconds{5};
    fade(featuresWidget, 1.0f, 0.3f);
    fade(fullFixtureWidget, 0.0f, 0.3f);
  }
}

// ---- Panels ----

bool globalWorldCup::panelUp(const GameObject* panel) {
  // Both tests are needed: a panel can be active yet fully transparent until putAway runs. One
  // that is still fading out counts as up until its alpha reaches about zero.
  const Widget* w = panel ? panel->getComponent<Widget>() : nullptr;
  return panel && panel->activeInHierarchy() && w && w->alpha > 0.001f;
}

// A panel faded out is put away once its fade is over, unless it was opened again meanwhile.
Routine globalWorldCup::putAway(GameObject* panel, double seconds) {
  co_await WaitSeconds{seconds};
  const Widget* w = panel->getComponent<Widget>();
  // The alpha is read after the wait, not before it: a panel reopened meanwhile has a visible
  // alpha again and stays active.
  if (w && w->alpha <= 0.001f) panel->setActive(false);
  // The back key may start the quit countdown again once the world cup is off the screen.
  if (panel == worldCupMainPanel && !panel->activeSelf()) main().escCanClickable = true;
}

void globalWorldCup::fadePanel(GameObject* panel, float alpha, float seconds) {
  if (!panel) return;
  fade(panel, alpha, seconds);
  // The extra 0.05 seconds lets the tween finish before the alpha is tested. Closing the world cup
  // takes 0.15 seconds, so the test comes at 0.2.
  if (alpha <= 0.0f) startRoutine(putAway(panel, seconds + 0.05));
  // The menu under the world cup takes no keys; its back key closes the world cup instead.
  const bool up = alpha > 0.0f || (panel != worldCupMainPanel && panelUp(worldCupMainPanel));
  // Closing the country choice over an open world cup has alpha 0, but the main panel is still up,
  // so the menu stays locked. Closing the main panel itself unlocks the menu at once, while
  // escCanClickable waits for putAway.
  if (auto* p = menu().gameObject().getComponent<Panel>()) p->interactable = !up;
  if (up) main().escCanClickable = false;
}

void globalWorldCup::backKey() {
  // The country choice lies over the main panel, so it is tested first, and one press closes one
  // panel.
  if (!engine().input().getKeyDown(Key::Escape)) return;
  if (panelUp(chooseCountryPanel))
    chooseCountryPanelClose();
  else if (panelUp(worldCupMainPanel))
    closeWorldCupPanel();
}

void globalWorldCup::openWorldCupPanel() {
  fadePanel(worldCupMainPanel, 1.0f, 0.15f);
  Prefs& prefs = engine().prefs();
  // What the start could not fetch (the game's own server may come up only after it) is asked
  // for again when the player looks.
  if (countriesIOC.empty()) fetch("export.php?countries", &globalWorldCup::countriesReply);
  // For a member without match data, getAllData covers the league too. In the other cases the
  // league is asked for alone, and only if it has not come.
  if (prefs.get(keys::isInTheCup) == 1 && currentMatchInfo.empty())
    getAllData();
  else if (scoreBoardCountryNames.empty())
    fetch("export.php?league", &globalWorldCup::leagueReply);
  if (prefs.get(keys::firstTimeChoose) == 0) {
    fadePanel(chooseCountryPanel, 1.0f, 0.2f);
    // Marked as soon as the choice is offered, not when a country is picked. A player who closes
    // it unanswered is asked again by joinToCup, which needs a country.
    prefs.set(keys::firstTimeChoose, 1);
  }
}

void globalWorldCup::closeWorldCupPanel() { fadePanel(worldCupMainPanel, 0.0f, 0.15f); }

void globalWorldCup::chooseCountryPanelOpen() { fadePanel(chooseCountryPanel, 1.0f, 0.2f); }

void globalWorldCup::chooseCountryPanelClose() { fadePanel(chooseCountryPanel, 0.0f, 0.2f); }

// Stores the code and updates the looks without asking the service for anything. The code then
// serves as the team in requests, as the flag's sprite name and as the label's text.
void globalWorldCup::chooseCountry(const std::string& koko) {
  engine().prefs().set(keys::currentCountryIOC, koko);
  logLine(koko);
  fadePanel(chooseCountryPanel, 0.0f, 0.2f);
  showChosenCountry();
}

// The country button of the panel wears the chosen country's flag and code.
void globalWorldCup::showChosenCountry() {
  const std::string code = engine().prefs().get(keys::currentCountryIOC);
  setSpriteName(child(yourCountryButton, "Sprite"), code);
  // An empty code means that no country has been chosen yet, and the button then invites the
  // player to choose one.
  setText(child(yourCountryButton, "CountryName"), code.empty() ? "CHOOSE" : code);
}

// ---- Joining and leaving ----

void globalWorldCup::joinToCup() {
  Prefs& prefs = engine().prefs();
  // Stops a second join from sending the requests again. It relies on start having turned stray
  // stored values into 0.
  if (prefs.get(keys::isInTheCup) != 0) return;
  // Without a country there is nobody to join as: the choice comes first.
  if (prefs.get(keys::currentCountryIOC).empty()) {
    chooseCountryPanelOpen();
    return;
  }
  logLine("u r in bro");
  getAllData();
  prefs.set(keys::isInTheCup, 1);
  dim(joinToCupButton);
  light(leaveToCupButton);
  light(refreshButton);
  dim(yourCountryButton);
  fade(currentMatchMenuWidget, 1.0f, 0.5f);
  endlessToggleOff();
}

void globalWorldCup::leaveToCup() {
  engine().prefs().set(keys::isInTheCup, 0);
  setText(yourStatusBar, "Choose Your Team !");
  dim(leaveToCupButton);
  light(joinToCupButton);
  light(yourCountryButton);
  fade(currentMatchMenuWidget, 0.0f, 0.25f);
  endlessToggleOn();
}

void globalWorldCup::refreshAllLists() {
  if (!refreshClick) return;
  dim(refreshButton);
  // refreshClick is the lock: while it is false further calls return at the top, until refreshLock
  // sets it again ten seconds later.
  refreshClick = false;
  startRoutine("refreshLock", refreshLock());
}

Routine globalWorldCup::refreshLock() {
  co_await WaitSeconds{10};
  light(refreshButton);
  refreshClick = true;
}

void globalWorldCup::joinLeague(const std::string& countryIOC) {
  // The country is stored first because teamQuery reads it from the prefs while getAllData builds
  // its paths. This does not change whether the player is in the cup.
  engine().prefs().set(keys::currentCountryIOC, countryIOC);
  getAllData();
}

// ---- Requests ----

std::string globalWorldCup::teamQuery() {
  // Percent-encoding keeps a stored value with characters such as & or a space from breaking the
  // query. With no country chosen the parameter is sent empty.
  return "&team=" + HttpClient::percentEncode(engine().prefs().get(keys::currentCountryIOC));
}

// Starts four independent requests whose replies may come in any order, so no handler may count on
// another having run. Failures here are only logged. The session id stored by sessionReply is the
// one the next sendScore puts in its form.
void globalWorldCup::getAllData() {
  fetch("export.php?start_match", &globalWorldCup::sessionReply);
  fetch("export.php?now_playing" + teamQuery(), &globalWorldCup::currentMatchReply);
  fetch("export.php?my_matches" + teamQuery(), &globalWorldCup::fixtureReply);
  fetch("export.php?league", &globalWorldCup::leagueReply);
}

void globalWorldCup::sendScore(int cpuScore, int yourScore) {
  if (baseUrl.empty()) {
    logLine("world cup: no service address, the score is not sent");
    // An empty reason reads as "could not be reached" in sendScoreFailed. The getAllData called
    // there does nothing without an address, so this cannot go round in circles.
    sendScoreFailed("");
    return;
  }
  Prefs& prefs = engine().prefs();
  const std::vector<std::pair<std::string, std::string>> form = {
      {"team", prefs.get(keys::currentCountryIOC)},
      {"score", std::to_string(cpuScore) + "-" + std::to_string(yourScore)},
      {"sess_id", prefs.get(keys::sessionID)}};
  startRoutine("worldCupReply",
               awaitReply(engine().http().postForm(baseUrl + "import.php?send_score", form),
                          &globalWorldCup::sendScoreReply, &globalWorldCup::sendScoreFailed));
}

void globalWorldCup::fetch(const std::string& path, Handler handler) {
  if (baseUrl.empty()) return;
  // The path is appended as it is, so baseUrl has to end with its own slash.
  startRoutine("worldCupReply", awaitReply(engine().http().get(baseUrl + path), handler));
}

// Waits frame by frame without blocking the game, then calls at most one of the two handlers. A
// status of 200 goes to handler even if the body turns out unreadable; onFailure is for transport
// errors and other statuses, and may be null.
Routine globalWorldCup::awaitReply(HttpHandle request, Handler handler, Handler onFailure) {
  while (!request->finished()) co_await NextFrame{};
  engine().http().release(request);
  std::string failure;
  if (!request->error().empty()) {
    failure = request->error();
  } else if (request->status() != 200) {
    // The service says why in entry 0 of its refusal.
    std::string why;
    const auto said = worldcup::readScoreReply(request->body(), &why);
    // sendScoreFailed takes this text apart, so the "status " prefix and the ": " must stay in
    // step with it. A 429 whose entry 0 is "too many" gives "status 429: too many".
    failure = "status " + std::to_string(request->status()) + (said ? ": " + *said : "");
  } else {
    (this->*handler)(request->body());
    co_return;
  }
  logLine("world cup: " + request->url() + ": " + failure);
  if (onFailure) (this->*onFailure)(failure);
}

// Entry 0 is the bare opponent only while today's match is open. For a played match or one
// tomorrow it is a whole sentence, so code that needs the country uses matchOpponent. Before the
// first reply the result is empty.
std::string globalWorldCup::getOpponentTeam() const {
  return currentMatchInfo.size() > 0 ? currentMatchInfo[0] : std::string();
}
std::string globalWorldCup::getCurrentTeam() const {
  return currentMatchInfo.size() > 1 ? currentMatchInfo[1] : std::string();
}
std::string globalWorldCup::getCurrentMatchTime() const {
  return currentMatchInfo.size() > 2 ? currentMatchInfo[2] : std::string();
}

// ---- Replies ----

namespace {

void refused(const char* reply, const std::string& why) {
  logLine(std::string("world cup: ") + reply + " reply refused: " + why);
}

}  // namespace

void globalWorldCup::countriesReply(std::string_view body) {
  std::string why;
  const auto read = worldcup::readCountries(body, &why);
  // Returning before the clears keeps the last good lists when a reply is refused.
  if (!read) return refused("countries", why);
  countries.clear();
  countriesIOC.clear();
  for (std::size_t i = 0; i < worldcup::kCountries; ++i) {
    countries.push_back((*read)[i].name);
    countriesIOC.push_back((*read)[i].code);
  }
  const std::array<std::vector<GameObject*>*, 6> groups = {&countryButtons1, &countryButtons2,
                                                           &countryButtons3, &countryButtons4,
                                                           &countryButtons5, &countryButtons6};
  for (std::size_t g = 0; g < groups.size(); ++g) {
    // Six groups of eight buttons cover the 48 countries, and the bound of 8 keeps the index
    // inside the list. The fifth button of the third group has g 2 and b 4, so it gets country 20.
    for (std::size_t b = 0; b < groups[g]->size() && b < 8; ++b) {
      GameObject* button = (*groups[g])[b];
      if (!button) continue;
      const std::string& code = countriesIOC[8 * g + b];
      setText(child(button, "CountryName"), code);
      setSpriteName(child(button, "Sprite"), code);
      // The object's name carries the choice: WorldCupCountryButton passes it to chooseCountry as
      // the country code. The button's target is set to the same code to match the new name.
      button->setName(code);
      if (Button* b = button->getComponent<Button>()) b->targetObject = code;
    }
  }
}

void globalWorldCup::leagueReply(std::string_view body) {
  std::string why;
  const auto read = worldcup::readLeague(body, &why);
  if (!read) return refused("league", why);
  scoreBoardCountryNames.clear();
  scoreBoardCountryScores.clear();
  GameObject* table = child(fullFixtureWidget, "Table");
  GameObject* points = child(fullFixtureWidget, "Points");
  for (std::size_t i = 0; i < worldcup::kCountries; ++i) {
    scoreBoardCountryNames.push_back((*read)[i].name);
    scoreBoardCountryScores.push_back((*read)[i].points);
  }
  std::string top, tableText, pointsText;
  for (std::size_t i = 0; i < 10; ++i)
    top += std::to_string(i + 1) + ". " + scoreBoardCountryNames[i] + "\n";
  for (std::size_t i = 0; i <= 10; ++i) {
    // Names and points are two separate labels standing side by side, so both get their line
    // breaks at the same rows. Changing one without the other would shift the points against the
    // countries.
    if (i > 0) {
      tableText += "\n";
      pointsText += "\n";
    }
    tableText += std::to_string(i + 1) + ". " + scoreBoardCountryNames[i];
    pointsText += scoreBoardCountryScores[i];
  }
  setText(top10List, top);
  setText(table, tableText);
  setText(points, pointsText);
}

void globalWorldCup::sessionReply(std::string_view body) {
  std::string why;
  const auto read = worldcup::readSessionId(body, &why);
  if (!read) return refused("session", why);
  engine().prefs().set(keys::sessionID, *read);
  logLine(*read);
}

void globalWorldCup::fixtureReply(std::string_view body) {
  std::string why;
  const auto read = worldcup::readFixture(body, &why);
  if (!read) return refused("fixture", why);
  // The three lists are parallel: one index stands for the same match in all of them, so they are
  // cleared and filled together.
  todayFixtureMyOpponents.clear();
  todayFixtureMyTeam.clear();
  todayFixtureMyMatchTimes.clear();
  for (const worldcup::Fixture& f : *read) {
    todayFixtureMyOpponents.push_back(f.opponent);
    todayFixtureMyTeam.push_back(f.team);
    todayFixtureMyMatchTimes.push_back(f.time);
  }
}

void globalWorldCup::currentMatchReply(std::string_view body) {
  std::string why;
  const auto read = worldcup::readCurrentMatch(body, &why);
  if (!read) return refused("current match", why);
  Prefs& prefs = engine().prefs();
  const std::string mine = prefs.get(keys::currentCountryIOC);
  // The service may still name today's match after its score was taken. The mark left by
  // sendScoreReply tells that case from a match still to be played.
  const bool played = read->today && playedAlready(mine, read->time);
  if (played) {
    // Its score is in: the next match is tomorrow's.
    currentMatchInfo = {mine + " Vs. " + read->opponent + ": played", read->team,
                        "Today's match is played. Your next match is tomorrow."};
    setText(yourStatusBar, currentMatchInfo[0] + "\n" + currentMatchInfo[2]);
    prefs.set(keys::isTodayMatchAvailable, 0);
  } else if (read->today) {
    currentMatchInfo = {read->opponent, read->team, read->time};
    prefs.set(keys::isTodayMatchAvailable, 1);
    setText(yourStatusBar,
            mine + " Vs. " + read->opponent + "\n" + read->time +
                (scoreRefusal_.empty() ? "" : "\nYour score was not taken: " + scoreRefusal_));
  } else {
    currentMatchInfo = {"You're next match is tomorrow Vs. " + read->opponent, read->team,
                        "You have not more match today. Your next match is : " + read->time};
    setText(yourStatusBar, currentMatchInfo[0]);
    prefs.set(keys::isTodayMatchAvailable, 0);
  }
  setText(currentCountryName, mine);
  setText(opponentCountryName, read->opponent);
  setText(currentMatchTimeonMenu, currentMatchInfo[2]);
  setSpriteName(currentCountryFlag, mine);
  setSpriteName(opponentCountryFlag, read->opponent);
  // Kept raw for playTodayMatch and the score: the flag opens the button, the opponent goes on the
  // score bar, and the kick-off text becomes part of the mark for a taken score.
  todayMatchPlayable = read->today && !played;
  matchOpponent = read->opponent;
  matchKickOff_ = read->time;
  showTodayMatchButton();
}

bool globalWorldCup::playedAlready(const std::string& team, const std::string& kickOff) const {
  // Compared as plain text: team "BRA" with the kick-off text "18:00" must equal a stored "BRA
  // 18:00". The format has to match what sendScoreReply writes. Without a team the answer is
  // false.
  return !team.empty() && engine().prefs().get(keys::worldCupScoreTakenFor) == team + " " + kickOff;
}

void globalWorldCup::showScoreNote(const std::string& text, bool refused) {
  if (!scoreNote) return;
  if (Label* l = scoreNote->getComponent<Label>()) {
    l->text = text;
    l->color = refused ? Color(1.0f, 0.55f, 0.45f, 1.0f) : Color(0.6f, 1.0f, 0.6f, 1.0f);
  }
  scoreNote->setActive(true);
}

void globalWorldCup::sendScoreReply(std::string_view body) {
  std::string why;
  const auto read = worldcup::readScoreReply(body, &why);
  if (!read) {
    refused("send score", why);
    // A reply with status 200 that cannot be read does not reach onFailure, so the failure path is
    // called by hand.
    return sendScoreFailed("the world cup's reply could not be read");
  }
  logLine(*read);
  // Must be stored before getAllData: currentMatchReply checks this mark and would otherwise offer
  // the same match again.
  engine().prefs().set(keys::worldCupScoreTakenFor, matchTeam + " " + matchKickOff_);
  scoreRefusal_.clear();
  showScoreNote("THE WORLD CUP TOOK YOUR SCORE", false);
  // The league and the current match change with a sent score.
  getAllData();
}

// A score that did not arrive counts for nothing: the player is told why, and today's match can
// be played again, unless the service, asked again, says otherwise.
void globalWorldCup::sendScoreFailed(std::string_view why) {
  std::string reason(why);
  // The prefix is tested because a transport error may contain ": " too. "status 429: too many"
  // becomes "too many", a bare "status 500" becomes "the world cup refused it", and an empty text
  // counts as not reached.
  if (const auto colon = reason.find(": "); reason.rfind("status ", 0) == 0 && colon != reason.npos)
    reason = reason.substr(colon + 2);  // the service's own words
  else if (reason.rfind("status ", 0) == 0)
    reason = "the world cup refused it";
  else
    reason = "the world cup could not be reached";
  showScoreNote("SCORE NOT TAKEN: " + reason + ". Play today's match again from the menu.", true);
  scoreRefusal_ = reason;
  setText(yourStatusBar, "Your score was not taken: " + reason);
  todayMatchPlayable = true;
  showTodayMatchButton();
  getAllData();
}

// ---- Today's match on the pitch ----

void globalWorldCup::showTodayMatchButton() {
  if (playTodayMatchButton) playTodayMatchButton->setActive(todayMatchPlayable);
}

void globalWorldCup::playTodayMatch() {
  Match& m = main();
  // Membership is checked here as well because leaveToCup does not clear todayMatchPlayable. The
  // later checks refuse to start over a match that is already on; nothing is launched until all
  // have passed.
  if (!todayMatchPlayable || worldCupMatchRunning || engine().prefs().get(keys::isInTheCup) != 1)
    return;
  if (m._1player || m._2players || m._penaltymode || m._cpuvscpumode) return;
  matchTeam = engine().prefs().get(keys::currentCountryIOC);
  if (matchTeam.empty() || matchOpponent.empty()) return;
  closeWorldCupPanel();
  worldCupMatchRunning = true;
  scoreSent_ = false;
  if (scoreNote) scoreNote->setActive(false);
  logLine("world cup match: " + matchTeam + " - " + matchOpponent);
  // update takes _1player as the sign that the match is still on, so launch has to have set it by
  // the next update, or the world cup match ends at once.
  m.launch(MatchMode::OnePlayer);
  showMatchSides();
}

// Called on each update until the match ends, so labels are written and flags activated only where
// they differ. The codes double as sprite names for the flags.
void globalWorldCup::showMatchSides() {
  GameObject* blue = scene().findIncludingInactive("playerinfo_Blue");
  GameObject* red = scene().findIncludingInactive("playerinfo_Red");
  Label* bl = blue ? blue->getComponent<Label>() : nullptr;
  Label* rl = red ? red->getComponent<Label>() : nullptr;
  if (bl && bl->text != matchTeam) bl->text = matchTeam;
  if (rl && rl->text != matchOpponent) rl->text = matchOpponent;
  for (auto [flag, code] :
       {std::pair{scoreBarFlagBlue, &matchTeam}, {scoreBarFlagRed, &matchOpponent}}) {
    if (!flag) continue;
    setSpriteName(flag, *code);
    if (!flag->activeSelf()) flag->setActive(true);
  }
}

// Leaves todayMatchPlayable alone: an abandoned match stays open, and a finished one keeps what
// its score's outcome decided. A request already under way is not stopped.
void globalWorldCup::endWorldCupMatch() {
  worldCupMatchRunning = false;
  if (scoreNote) scoreNote->setActive(false);
  if (scoreBarFlagBlue) scoreBarFlagBlue->setActive(false);
  if (scoreBarFlagRed) scoreBarFlagRed->setActive(false);
}

void globalWorldCup::update() {
  backKey();
  if (!worldCupMatchRunning) return;
  Match& m = main();
  // Tested before the end flag, so leaving for the menu also closes a match whose score has been
  // sent.
  if (!m._1player) {
    // Left for the menu before the end: nothing is sent and today's match can be played again.
    endWorldCupMatch();
    return;
  }
  if (!scoreSent_) {
    if (m.gameEndFlag) {
      // gameEndFlag stays up over many frames; scoreSent_ makes the first of them the only one
      // that sends.
      scoreSent_ = true;
      // Cleared before sendScore, because without a service address sendScore fails at once and
      // sets it back to true. In the other order the match would be lost to the player.
      todayMatchPlayable = false;
      showTodayMatchButton();
      sendScore(m.redTeamScore, m.blueTeamScore);  // blue is the player's side
    } else {
      showMatchSides();  // a restart keeps the countries on the score bar
    }
  } else if (!m.gameEndFlag) {
    // A rematch after the league match is a friendly of the ordinary kind.
    endWorldCupMatch();
    menu().showSides();
  }
}

// ---- Country buttons ----

bool WorldCupCountryButton::invoke(std::string_view operation) {
  // Any other operation is reported as not handled. The lookup includes inactive objects, so it
  // does not depend on the world cup object being active.
  if (operation != "chooseCountry") return false;
  scene()
      .requireIncludingInactive("WorldCup")
      .require<globalWorldCup>()
      .chooseCountry(gameObject().name());
  return true;
}

}  // namespace tv
