#pragma once
// Drives the game through its screens as a player does: presses buttons by name, plays a match
// from a start button through the outfit and match-settings screens, decides it through the real
// goal sequence, enters a cup. Shared by the tournament tests and the wallet audit.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "content/GameScene.h"
#include "match/MainScript.h"
#include "match/StoredKeys.h"
#include "platform/engine.h"
#include "platform/physics3d.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tv::testing {

struct MenuPlayer {
  Engine& engine;
  GameScene& built;
  MainScript& main;

  Prefs& prefs() { return engine.prefs(); }
  int gold() { return prefs().get(keys::currentGold_); }

  GameObject* find(std::string_view name) { return engine.scene().findIncludingInactive(name); }

  bool shown(std::string_view name) {
    GameObject* o = engine.scene().find(name);
    const Widget* w = o ? o->getComponent<Widget>() : nullptr;
    return o && o->activeInHierarchy() && (!w || w->finalAlpha() > 0.001f);
  }

  std::string text(std::string_view name) {
    GameObject* o = find(name);
    return o && o->getComponent<Label>() ? o->getComponent<Label>()->text : "";
  }

  void press(std::string_view name, double thenSeconds = 0.5) {
    ASSERT_TRUE(pressButton(engine.scene(), name)) << "cannot press " << name;
    engine.runSeconds(thenSeconds);
  }

  // From the fixture's start button through the outfit and match-settings screens to kick-off.
  void playFrom(std::string_view startButton) {
    press(startButton);
    press("_1playerStartButton");
    press("matchSettingsStartButton");
    ASSERT_TRUE(main._1player);
  }

  // The deciding goal of one side, through the real goal sequence.
  void decide(bool playerWins) {
    (playerWins ? main.blueTeamScore : main.redTeamScore) = 2;
    GameObject* volume =
        engine.scene().findWithTag(playerWins ? "redGoalTrigger" : "blueGoalTrigger");
    built.ball->transform().setPosition(volume->transform().position());
    built.ball->getComponent<Rigidbody>()->setVelocity(Vec3(0.0f));
    engine.runSeconds(3.7 / 0.75 + 0.5);
  }

  // Enters cup n from the menu and picks a country; the fixture stands after its first second.
  void enterAndPick(int n, const char* country) {
    press("tournamentButton", 0.3);
    press("cup" + std::to_string(n), 0.3);
    if (shown("cupConfirmPanel")) press("cupConfirmPanelLeaveButton", 0.5);  // pay the fee
    ASSERT_TRUE(shown("countrypickPanel"));
    press(country, 1.5);
  }

  bool stateCleared() {
    for (IntKey k :
         {keys::is_in_tournament, keys::whichTournament, keys::CountrySelected,
          keys::currentCountry_id, keys::oppCountry_id1, keys::oppCountry_id2, keys::oppCountry_id3,
          keys::turnuvaReadymatch1Start, keys::turnuvaReadymatch2Start, keys::isThisTournamentMatch,
          keys::tournamentMatchStatus, keys::sagAltKazanan, keys::tournament_firstMatch_Status,
          keys::tournament_secondMatch_Status})
      if (prefs().get(k) != 0) return false;
    return prefs().get(keys::currentCountry).empty();
  }
};

}  // namespace tv::testing
