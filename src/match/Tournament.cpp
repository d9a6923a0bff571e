// The offline tournament on the match controller: the cup buttons and their entry fees, the
// country pick and the draw of the three opponents, the fixture panel with its flag animations
// and prize labels, and the launch of the semi-final and the final as one-player matches.
#include <string>

#include "match/MainScript.h"
#include "match/StoredKeys.h"
#include "menu/MainMenuScript.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "presentation/effectController.h"
#include "tournament/Cups.h"

namespace tv {

bool MainScript::invokeTournament(std::string_view op) {
  using M = MainScript;
  return invokeFrom<M>(*this, op,
                       {{"tournament_1", &M::tournament_1},
                        {"tournament_2", &M::tournament_2},
                        {"tournament_3", &M::tournament_3},
                        {"chooseCountryClose", &M::chooseCountryClose},
                        {"amateurNeedClose", &M::amateurNeedClose},
                        {"seniorNeedClose", &M::seniorNeedClose},
                        {"fixturBack", &M::fixturBack},
                        {"fiksturstartmatch1", &M::fiksturstartmatch1},
                        {"fiksturstartmatch2", &M::fiksturstartmatch2},
                        {"startSecondMatchAfterFirstWin", &M::startSecondMatchAfterFirstWin},
                        {"getRewardClaimTournament", &M::getRewardClaimTournament},
                        {"getRewardAfterFirstLose", &M::getRewardAfterFirstLose},
                        {"getRewardAfterSecondWin", &M::getRewardAfterSecondWin},
                        {"getRewardAfterSecondLose", &M::getRewardAfterSecondLose},
                        {"tournamentSureQuitClose", &M::tournamentSureQuitClose},
                        {"cupConfirmYes", &M::cupConfirmYes},
                        {"cupConfirmNo", &M::cupConfirmNo},
                        {"tournamentSureQuitCloseLEAVEGAME", &M::tournamentSureQuitCloseLEAVEGAME},
                        {"youCantRestartClose", &M::youCantRestartClose}});
}

// ---- Small helpers ----

void MainScript::showObject(GameObject* object, bool on) {
  if (object) object->setActive(on);
}

std::string MainScript::labelText(const GameObject* object) {
  const Label* l = object ? object->getComponent<Label>() : nullptr;
  return l ? l->text : std::string();
}

void MainScript::setLabelText(GameObject* object, const std::string& text) {
  if (Label* l = object ? object->getComponent<Label>() : nullptr) l->text = text;
}

void MainScript::tournamentDialog(bool& flag, GameObject* panel, bool open) {
  if (!panel) {
    flag = open;
    return;
  }
  if (open) {
    flag = true;
    panel->setActive(true);
    engine().tweens().uiAlpha(*panel, 1.0f, 0.3f);
  } else {
    hideLater(panel);
    flag = false;
    engine().tweens().uiAlpha(*panel, 0.0f, 0.3f);
  }
  mainMenu().menuTakesTouches();
}

// ---- The tournament screen and its cup buttons ----

void MainScript::setCupButton(GameObject* cup, bool on) {
  if (!cup) return;
  auto* b = cup->getComponent<Button>();
  if (!b) return;
  b->colliderEnabled = on;
  b->color.a = on ? 1.0f : 0.3f;
  // The cup's picture and texts fade with it.
  for (Transform* child : cup->transform().children())
    if (auto* w = child->gameObject().getComponent<Widget>()) w->color.a = b->color.a;
}

void MainScript::setCupButtons() {
  Prefs& prefs = engine().prefs();
  // The locks say what a cup still needs; the cup answers a touch with its dialog meanwhile.
  showObject(scene().findIncludingInactive("cup2Lock"),
             prefs.get(keys::tournament_1completed_1time) != 1);
  showObject(scene().findIncludingInactive("cup3Lock"),
             prefs.get(keys::tournament_2completed_1time) != 1);
  GameObject* buttons[3] = {cup1, cup2, cup3};
  if (prefs.get(keys::is_in_tournament) == 0) {
    for (GameObject* b : buttons) setCupButton(b, true);
    return;
  }
  const int n = prefs.get(keys::whichTournament);
  if (!cups::cup(n)) return;  // a cup of unknown number: the buttons stay as they are
  for (int i = 0; i < 3; ++i) setCupButton(buttons[i], i + 1 == n);
}

void MainScript::tournamentCheck() {
  Prefs& prefs = engine().prefs();
  const int n = prefs.get(keys::is_in_tournament) != 0 ? prefs.get(keys::whichTournament) : 0;
  const bool known = cups::cup(n) != nullptr;
  if (prefs.get(keys::is_in_tournament) != 0 && !known)
    logLine("tournament: the cup in progress has no number 1-3 (" + std::to_string(n) + ")");
  for (size_t i = 0; i < inProgressTournament.size() && i < 4; ++i) {
    const bool on = known && (i == 3 || static_cast<int>(i) + 1 == n);
    showObject(inProgressTournament[i], on);
  }
  setCupButtons();
}

// ---- Entry ----

void MainScript::tournament_1() { enterCup(1); }

void MainScript::tournament_2() {
  if (engine().prefs().get(keys::tournament_1completed_1time) != 1) {
    logLine("amateur tamamla");
    amateurNeedOpen();
    return;
  }
  enterCup(2);
}

void MainScript::tournament_3() {
  if (engine().prefs().get(keys::tournament_2completed_1time) != 1) {
    logLine("senior tamamla");
    seniorNeedOpen();
    return;
  }
  enterCup(3);
}

void MainScript::enterCup(int n) {
  Prefs& prefs = engine().prefs();
  const cups::Cup& cup = *cups::cup(n);
  if (prefs.get(keys::is_in_tournament) == 0) {
    if (prefs.get(keys::currentGold_) < cup.fee) {
      insuffGoldOpen();
      return;
    }
    // The fee is paid only once the player says yes, as a gold dialog asks.
    cupConfirmOpen(n);
    return;
  }
  // Re-entry of the cup in progress: its fee was paid.
  if (prefs.get(keys::CountrySelected) == 1) {
    logLine("sonradan girdin fikstur acildi");
    mainMenu().closeTournamentModeScreen();
    FixturStarting();
  } else {
    mainMenu().closeTournamentModeScreen();
    chooseCountryOpen();
  }
}

namespace {
const char* const kCupNames[cups::kCupCount] = {"AMATEUR CUP", "SENIOR CUP", "MASTER CUP"};
}  // namespace

void MainScript::cupConfirmOpen(int n) {
  const cups::Cup* cup = cups::cup(n);
  if (!cup) return;
  cupConfirmCup = n;
  cupConfirmOpenFlag = true;
  const std::string fee = std::to_string(cup->fee);
  setLabelText(cupConfirmText, std::string("The ") + kCupNames[n - 1] + " costs " + fee +
                                   " gold to enter. You pick your country next.");
  setLabelText(cupConfirmPayText, "PAY " + fee);
  if (!cupConfirmPanel) return;
  stopRoutine("cupConfirmDeaktif");
  cupConfirmPanel->setActive(true);
  engine().tweens().uiAlpha(*cupConfirmPanel, 1.0f, 0.2f);
}

void MainScript::cupConfirmNo() {
  cupConfirmOpenFlag = false;
  if (!cupConfirmPanel) return;
  engine().tweens().uiAlpha(*cupConfirmPanel, 0.0f, 0.2f);
  startRoutine("cupConfirmDeaktif", panelDeaktif(cupConfirmPanel));
}

void MainScript::cupConfirmYes() {
  const int n = cupConfirmCup;
  cupConfirmNo();
  Prefs& prefs = engine().prefs();
  const cups::Cup* cup = cups::cup(n);
  // Asked again meanwhile (another launch paid it, or the gold went): the cup's own checks hold.
  if (!cup || prefs.get(keys::is_in_tournament) != 0) return;
  if (prefs.get(keys::currentGold_) < cup->fee) {
    insuffGoldOpen();
    return;
  }
  payCupAndPick(n);
}

void MainScript::payCupAndPick(int n) {
  Prefs& prefs = engine().prefs();
  const cups::Cup& cup = *cups::cup(n);
  {
    const int gold = prefs.get(keys::currentGold_);
    effects().coin_spending();
    chooseCountryOpen();
    mainMenu().closeTournamentModeScreen();
    // The cup is marked paid before the gold goes, so no stop in between can take the fee for
    // nothing; a paid cup stays in progress, and is never charged again, until its prize.
    prefs.set(keys::whichTournament, n);
    prefs.set(keys::is_in_tournament, 1);
    prefs.set(keys::currentGold_, gold - cup.fee);
    refreshGoldLabels();
    tournamentCheck();
  }
}

// The player's country and the opponent of this match beside the score bar.
void MainScript::showTournamentSides() {
  Prefs& prefs = engine().prefs();
  const int S = prefs.get(keys::tournamentMatchStatus);
  // The final is against the winner of the other semi-final: opponent 3 when w is 1, else 2.
  const IntKey opponent =
      S == 2 ? (prefs.get(keys::sagAltKazanan) == 1 ? keys::oppCountry_id3 : keys::oppCountry_id2)
             : keys::oppCountry_id1;
  const int id = prefs.get(opponent);
  const std::string theirs = id >= 0 && id < static_cast<int>(countriesIOC.size())
                                 ? countriesIOC[static_cast<size_t>(id)]
                                 : std::string();
  const std::string ours = prefs.get(keys::currentCountry);
  for (auto [flag, code] : {std::pair{tournamentFlagBlue, &ours}, {tournamentFlagRed, &theirs}}) {
    if (!flag) continue;
    if (auto* s = flag->getComponent<Sprite>()) s->spriteName = *code;
    flag->setActive(!code->empty());
  }
}

// ---- Dialogs ----

void MainScript::chooseCountryOpen() {
  tournamentDialog(inSelectCountryOpenFlag, countrypickPanel, true);
}
void MainScript::chooseCountryClose() {
  tournamentDialog(inSelectCountryOpenFlag, countrypickPanel, false);
}
void MainScript::amateurNeedOpen() {
  tournamentDialog(inNeedCompleteAmateur, needAmateurPanel, true);
}
void MainScript::amateurNeedClose() {
  tournamentDialog(inNeedCompleteAmateur, needAmateurPanel, false);
}
void MainScript::seniorNeedOpen() { tournamentDialog(inNeedCompleteSenior, needSeniorPanel, true); }
void MainScript::seniorNeedClose() {
  tournamentDialog(inNeedCompleteSenior, needSeniorPanel, false);
}

// ---- The country pick and the draw ----

void MainScript::pickCountry(GameObject* c_ioc) {
  if (!c_ioc) return;
  Prefs& prefs = engine().prefs();
  prefs.set(keys::currentCountry, c_ioc->name());
  prefs.set(keys::CountrySelected, 1);
  chooseCountryClose();
  logLine("ilk girdin fikstur acildi");

  const std::string picked = prefs.get(keys::currentCountry);
  for (size_t i = 0; i < countriesIOC.size(); ++i)
    if (countriesIOC[i] == picked) prefs.set(keys::currentCountry_id, static_cast<int>(i));
  const int a = prefs.get(keys::currentCountry_id);

  // Opponents come from the first 16 countries, each different from the others and the player.
  Random& random = engine().random();
  int b = 0, c = 0, d = 0;
  do b = random.rangeInclusive(0, 15);
  while (b == a);
  prefs.set(keys::oppCountry_id1, b);
  do c = random.rangeInclusive(0, 15);
  while (c == a || c == b);
  prefs.set(keys::oppCountry_id2, c);
  do d = random.rangeInclusive(0, 15);
  while (d == c || d == a || d == b);
  prefs.set(keys::oppCountry_id3, d);
  FixturStarting();
}

// ---- The fixture panel ----

void MainScript::FixturOpen() {
  fiksturbackbuttonOpen();
  for (GameObject* o : {backMenuButtonAfterWin, startSecondMatchAfterFirstWininTournament,
                        getRewardAfterFirstLoseinTournament, getRewardAfterSecondWininTournament,
                        getRewardAfterSecondLoseinTournament, fiksturStartbuttonMatch1,
                        fiksturStartbuttonMatch2, getRewardButton})
    showObject(o, false);
  tournamentDialog(inFixtureOpenFlag, fixturPanel, true);
}

void MainScript::hideFixtureButtons() {
  showObject(fiksturStartbuttonMatch1, false);
  showObject(fiksturStartbuttonMatch2, false);
  showObject(getRewardButton, false);
}

void MainScript::FixturClose() {
  hideFixtureButtons();
  // A closed fixture keeps no animation that could show one of its buttons later.
  stopRoutine("flagMove");
  stopRoutine("startNumeratorFor1");
  stopRoutine("startNumeratorFor2");
  tournamentDialog(inFixtureOpenFlag, fixturPanel, false);
}

void MainScript::fixturBack() {
  FixturClose();
  mainMenu().playerTournamentMode();
}

// The back arrow keeps its look; on and off are its touch and its opacity.
void MainScript::fiksturbackbuttonOpen() {
  if (!fiksturbackButton) return;
  if (auto* b = fiksturbackButton->getComponent<Button>()) {
    b->colliderEnabled = true;
    b->alpha = 1.0f;
  }
}

void MainScript::fiksturbackbuttonClose() {
  if (!fiksturbackButton) return;
  if (auto* b = fiksturbackButton->getComponent<Button>()) {
    b->colliderEnabled = false;
    b->alpha = 0.0f;
  }
}

void MainScript::startFlag(Routine (MainScript::*move)(GameObject*), size_t entry) {
  if (entry < cflag_rows.size() && cflag_rows[entry])
    startRoutine("flagMove", (this->*move)(cflag_rows[entry]));
}

void MainScript::FixturStarting() {
  // A drawing replaces the last one's animations, which would otherwise show its buttons.
  stopRoutine("flagMove");
  stopRoutine("startNumeratorFor1");
  stopRoutine("startNumeratorFor2");
  FixturOpen();
  Prefs& prefs = engine().prefs();
  const int n = prefs.get(keys::whichTournament);
  const int S = prefs.get(keys::tournamentMatchStatus);
  const int w = prefs.get(keys::sagAltKazanan);
  const cups::Cup* cup = cups::cup(n);
  if (cup) {
    setLabelText(champLabel, cup->champion);
    setLabelText(runnerupLabel, cup->runnerUp);
    if (fixCupSprite)
      if (auto* s = fixCupSprite->getComponent<Widget>()) s->color = cup->colour;
  }
  for (GameObject* flag : cflag_rows)
    if (flag) engine().tweens().uiPosition(*flag, {0, 1, 0}, 0.01f);

  auto setFlag = [&](size_t entry, const std::string& code) {
    if (entry < cflag_rows.size() && cflag_rows[entry])
      if (auto* s = cflag_rows[entry]->getComponent<Sprite>()) s->spriteName = code;
  };
  auto country = [&](IntKey key) -> std::string {
    const int id = prefs.get(key);
    if (id >= 0 && id < static_cast<int>(countriesIOC.size()))
      return countriesIOC[static_cast<size_t>(id)];
    logLine("tournament: no country " + std::to_string(id) + " under " + key.name);
    return {};  // an empty flag rather than a stranger's
  };
  setFlag(0, prefs.get(keys::currentCountry));
  setFlag(1, country(keys::oppCountry_id1));
  setFlag(2, country(keys::oppCountry_id2));
  setFlag(3, country(keys::oppCountry_id3));

  // The other semi-final: opponent 3 goes through when w is 1, opponent 2 otherwise.
  auto otherSemiFinal = [&] {
    if (w == 1)
      startFlag(&MainScript::flagMove1UpLeftWinFirst, 3);
    else
      startFlag(&MainScript::flagMove1UpRightWinFirst, 2);
  };

  if (S == 0) {
    startFlag(&MainScript::flagMove1UpLeft, 0);
    startFlag(&MainScript::flagMove1UpRight, 1);
    startRoutine("startNumeratorFor1", startNumeratorFor1());
  } else if (S == 1 && prefs.get(keys::tournament_firstMatch_Status) == 1) {
    startFlag(&MainScript::flagMove1UpRightWinFirst, 0);
    otherSemiFinal();
    startRoutine("startNumeratorFor2", startNumeratorFor2());
  } else if (S == 1) {
    if (cup) {
      setLabelText(getRewardText_afterEndTournamentFirstLoss, cup->semiFinalLost);
      setLabelText(getRewardText, cup->semiFinalLost);
    }
    startFlag(&MainScript::flagMove1UpLeftWinFirst, 1);
    otherSemiFinal();
    // The final without the player, drawn afresh at every drawing.
    if (engine().random().value() < 0.5f)
      startFlag(&MainScript::flagMoveWin2, 1);
    else if (w == 1)
      startFlag(&MainScript::flagMoveWin4, 3);
    else
      startFlag(&MainScript::flagMoveWin3, 2);
  } else if (S == 2 && prefs.get(keys::tournament_secondMatch_Status) == 1) {
    if (cup) {
      prefs.set(n == 1 ? keys::tournament_1completed_1time : keys::tournament_2completed_1time, 1);
      setLabelText(getRewardText_afterEndTournament, cup->champion);
      setLabelText(getRewardText, cup->champion);
      logLine(std::to_string(n) + " - " + cup->champion);
    }
    startFlag(&MainScript::flagMove1UpRightWinFirst, 0);
    otherSemiFinal();
    startFlag(&MainScript::flagMoveWin1, 0);
  } else if (S == 2) {
    if (cup) {
      setLabelText(getRewardText_afterEndTournamentSecLoss, cup->runnerUp);
      setLabelText(getRewardText, cup->runnerUp);
    }
    startFlag(&MainScript::flagMove1UpRightWinFirst, 0);
    if (w == 1) {
      startFlag(&MainScript::flagMove1UpLeftWinFirst, 3);
      startFlag(&MainScript::flagMoveWin4, 3);
    } else {
      startFlag(&MainScript::flagMove1UpRightWinFirst, 2);
      startFlag(&MainScript::flagMoveWin3, 2);
    }
  }
}

// The start buttons stand at once: the flags' moves only show what is already decided.
Routine MainScript::startNumeratorFor1() {
  showObject(fiksturStartbuttonMatch1, true);
  co_return;
}

Routine MainScript::startNumeratorFor2() {
  // Over the semi-final just won, the after-match buttons lead on: they leave that match first.
  if (!_1player) showObject(fiksturStartbuttonMatch2, true);
  co_return;
}

// ---- Flag animations ----

// Each move goes straight from one box of the bracket to the next, in well under a second.
Routine MainScript::flagMove1UpLeft(GameObject* g) {
  co_await WaitSeconds{0.2};
  engine().tweens().uiPosition(*g, {0, 36, 0}, 0.5f);
  co_await WaitSeconds{0.5};
}

Routine MainScript::flagMove1UpRight(GameObject* g) { return flagMove1UpLeft(g); }

// A semi-final's winner: from its semi-final box up into the final's box.
Routine MainScript::flagRise(GameObject* g, float x) {
  TweenEngine& tweens = engine().tweens();
  tweens.uiPosition(*g, {0, 36, 0}, 0.01f);
  co_await WaitSeconds{0.3};
  tweens.uiPosition(*g, {x, 60, 0}, 0.7f);
  co_await WaitSeconds{0.7};
}

Routine MainScript::flagMove1UpLeftWinFirst(GameObject* g) { return flagRise(g, -29.5f); }
Routine MainScript::flagMove1UpRightWinFirst(GameObject* g) { return flagRise(g, 28.0f); }

// The final's winner: once in the final's box, up into the champion's box; then the prize.
Routine MainScript::flagToChampion(GameObject* g, float x) {
  TweenEngine& tweens = engine().tweens();
  co_await WaitSeconds{1.2};
  tweens.uiPosition(*g, {x, 100, 0}, 0.6f);
  co_await WaitSeconds{0.6};
  showObject(getRewardButton, true);
}

Routine MainScript::flagMoveWin1(GameObject* g) { return flagToChampion(g, 127.0f); }
Routine MainScript::flagMoveWin2(GameObject* g) { return flagToChampion(g, 70.0f); }
Routine MainScript::flagMoveWin3(GameObject* g) { return flagToChampion(g, -70.0f); }
Routine MainScript::flagMoveWin4(GameObject* g) { return flagToChampion(g, -128.0f); }

// ---- Launching a tournament match ----

void MainScript::fiksturstartmatch1() {
  Prefs& prefs = engine().prefs();
  prefs.set(keys::isThisTournamentMatch, 1);
  prefs.set(keys::turnuvaReadymatch1Start, 1);
  prefs.set(keys::turnuvaReadymatch2Start, 0);
  prefs.set(keys::sagAltKazanan, engine().random().rangeInclusive(0, 1));
  FixturClose();
  mainMenu().onePlayerStart();
}

void MainScript::fiksturstartmatch2() {
  Prefs& prefs = engine().prefs();
  prefs.set(keys::isThisTournamentMatch, 1);
  prefs.set(keys::turnuvaReadymatch1Start, 0);
  prefs.set(keys::turnuvaReadymatch2Start, 1);
  FixturClose();
  mainMenu().onePlayerStart();
}

}  // namespace tv
