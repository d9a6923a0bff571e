// The main menu over the real scene: every mode from the menu through the outfit and settings
// screens into a match and back, by touch and by keys, and the menu's own screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "match/MainScript.h"
#include "match/MatchLaunch.h"
#include "match/StoredKeys.h"
#include "menu/MainMenuScript.h"
#include "platform/ads_recording.h"
#include "platform/physics3d.h"
#include "platform/script_walk.h"
#include "platform/ui.h"
#include "support/GameFixture.h"
#include "support/TextBoxes.h"

using namespace tv;
using tv::testing::GameFixture;

namespace {

class Menu : public GameFixture {
 protected:
  MainMenuScript& menu() { return *obj("MainMenuButtonsPanel").getComponent<MainMenuScript>(); }

  // Runs a walk as `trelvado --script` does; a failed step fails the test with its line.
  void walk(const std::string& steps) {
    std::vector<WalkStep> parsed;
    std::string error;
    ASSERT_TRUE(parseWalk(steps, &parsed, &error)) << error;
    ScriptWalker walker(std::move(parsed));
    EXPECT_EQ(runWalk(engine, walker), ScriptWalker::State::Done) << walker.error();
  }

  bool shown(const char* name) {
    GameObject* o = engine.scene().find(name);
    const Widget* w = o ? o->getComponent<Widget>() : nullptr;
    return o && o->activeInHierarchy() && (!w || w->finalAlpha() > 0.001f);
  }

  std::string text(const char* name) { return obj(name).getComponent<Label>()->text; }

  int arrowsShown() {
    int n = 0;
    for (GameObject* a : main->arrowIcons) n += a->activeInHierarchy() ? 1 : 0;
    return n;
  }

  // The deciding goal of the side that is one goal from winning, and the end panel after it.
  void winFor(bool blue) {
    (blue ? main->blueTeamScore : main->redTeamScore) = 2;
    GameObject* volume = engine.scene().findWithTag(blue ? "redGoalTrigger" : "blueGoalTrigger");
    auto* rb = built.ball->getComponent<Rigidbody>();
    built.ball->transform().setPosition(volume->transform().position());
    rb->setVelocity(Vec3(0.0f));
    engine.runSeconds(3.7 / 0.75 + 1.5);
  }
};

struct Road {
  const char* name;
  const char* modeButton;
  const char* readyButton;
  bool redTabs;
  const char* layout;
  const char* blueLabel;
  const char* redLabel;
  int arrows;
};

// One player, two players and computer against computer, from a fresh store and one-button play.
const Road kRoads[] = {
    {"one player", "onePlayerButton", "_1playerStartButton", false, "onePlayer_oneButtonMode",
     "YOU", "CPU", 2},
    {"two players", "twoPlayersButton", "_2playersStartButton", true, "twoPlayers_oneButtonMode",
     "", "", 4},
    {"computers", "cpuVsCpuButton", "_2playersStartButton", true, "cpuvscpuModeButtons", "CPU",
     "CPU", 0},
};

TEST_F(Menu, EveryModeIsPlayedFromTheMenuThroughTheOutfitAndSettingsScreensAndBackTwice) {
  launch();
  for (int round = 0; round < 2; ++round) {
    for (const Road& r : kRoads) {
      SCOPED_TRACE(std::string(r.name) + " round " + std::to_string(round));
      walk(
          "expect onePlayerButton\nexpect menuGoldBar\n"
          "press " +
          std::string(r.modeButton) +
          "\nwait 0.3\n"
          "expect blueCustPanel\nexpect bluepivotTab\nexpect blueguardTab\n"
          "expect " +
          r.readyButton);
      EXPECT_EQ(shown("redpivotTab"), r.redTabs);
      EXPECT_EQ(shown("redguardTab"), r.redTabs);
      EXPECT_FALSE(shown("onePlayerButton"));  // the outfit screen took the menu's place
      walk("press " + std::string(r.readyButton) +
           "\nwait 0.5\nexpect MatchSettingsPanel\nexpect matchSettingsStartButton\n"
           "press matchSettingsStartButton\nwait 0.5\n"
           "expect " +
           r.layout + "\nexpect blueScoreLabel\nexpect playerinfo_Blue");
      EXPECT_FALSE(shown("blueCustPanel"));
      EXPECT_FALSE(shown("MatchSettingsPanel"));
      EXPECT_FALSE(shown("onePlayerButton"));
      EXPECT_EQ(text("playerinfo_Blue"), r.blueLabel);
      EXPECT_EQ(text("playerinfo_Red"), r.redLabel);
      EXPECT_EQ(arrowsShown(), r.arrows);
      const std::string mode = r.name;
      EXPECT_EQ(main->_1player, mode == "one player");
      EXPECT_EQ(main->_2players, mode == "two players");
      EXPECT_EQ(main->_cpuvscpumode, mode == "computers");
      EXPECT_EQ(main->cpuMode, mode != "two players");
      winFor(true);
      walk("expect EndGamePanel\npress menuButtonEndGame\nwait 0.8\nexpect onePlayerButton");
      EXPECT_FALSE(main->_1player || main->_2players || main->_cpuvscpumode);
      EXPECT_EQ(arrowsShown(), 0);
      engine.runSeconds(1.6);  // the ready and start buttons' spam locks
    }
  }
}

TEST_F(Menu, TheWholeRoadWalksWithTheKeyboardAlone) {
  launch();
  // 1 one player, Enter ready, Enter start; the back key walks back from each screen.
  walk(R"(key 1
wait 0.3
expect blueCustPanel
key Escape
wait 0.5
expect onePlayerButton
key 1
wait 0.3
key Enter
wait 0.5
expect MatchSettingsPanel
key Escape
wait 0.5
expect blueCustPanel
expect _1playerStartButton
wait 1.5
key Enter
wait 0.5
key Enter
wait 0.5
expect onePlayer_oneButtonMode
)");
  EXPECT_TRUE(main->_1player);
  winFor(false);
  walk(
      "expect EndGamePanel\nkey M\nwait 0.8\nexpect onePlayerButton\n"
      "key 2\nwait 0.3\nexpect redpivotTab\nwait 1.5\nkey Enter\nwait 0.5\nkey Enter\nwait 0.5\n"
      "expect twoPlayers_oneButtonMode");
  EXPECT_TRUE(main->_2players);
  // Paused, R plays the same mode again and M leaves for the menu.
  walk("key Escape\nwait 0.5\nexpect InGamePanel\nkey R\nwait 0.5\n");
  EXPECT_TRUE(main->_2players);
  EXPECT_FALSE(main->stoppedFlag);
  walk(
      "key Escape\nwait 0.5\nkey M\nwait 0.8\nexpect onePlayerButton\n"
      "key 3\nwait 0.3\nwait 1.5\nkey Enter\nwait 0.5\nkey Enter\nwait 0.5\n"
      "expect cpuvscpuModeButtons");
  EXPECT_TRUE(main->_cpuvscpumode);
}

TEST_F(Menu, BackAfterOnePlayerClosesTheOutfitScreenAndTheNextBackStartsTheQuitCountdown) {
  launch();
  walk("press onePlayerButton\nwait 0.3\nkey Escape\nwait 0.5\nexpect onePlayerButton");
  EXPECT_FALSE(main->redCostimizeEnable);
  EXPECT_FALSE(shown("blueCustPanel"));
  walk("key Escape\nwait 0.5\nexpect quitPanel\nexpect quittimercounter");
  EXPECT_TRUE(main->quitFlag);
}

TEST_F(Menu, TheQuitCountdownHasItsOwnCardAndTheMenuBeneathTakesNothing) {
  launch();
  pressBack();
  engine.runSeconds(0.4);
  const CanvasRect plate = canvasRect(*obj("quitPlate").getComponent<Widget>());
  EXPECT_GE(obj("quitPlate").getComponent<Widget>()->color.a, 1.0f);  // nothing shows through
  for (const char* l : {"quitTitle", "quittimercounter", "quitHint", "quitCancelButton"})
    EXPECT_TRUE(plate.contains(canvasRect(*obj(l).getComponent<Widget>()).center)) << l;
  // Drawn after (over) every menu button, and the buttons beneath take no touch and no key.
  const std::vector<Widget*> order = widgetsInDrawOrder(engine.scene());
  auto at = [&](const char* name) {
    return std::find(order.begin(), order.end(), obj(name).getComponent<Widget>()) - order.begin();
  };
  for (const char* b : {"onePlayerButton", "twoPlayersButton", "cpuVsCpuButton", "penaltyButton"}) {
    EXPECT_LT(at(b), at("quitPlate")) << b;
    EXPECT_FALSE(pressButton(engine.scene(), b)) << b;
  }
  engine.input().tap(Key::Num1);
  engine.runSeconds(0.3);
  EXPECT_FALSE(main->redCostimizeEnable);
  walk("press quitCancelButton\nwait 0.5\npress onePlayerButton\nwait 0.3\nexpect blueCustPanel");
  EXPECT_FALSE(engine.quitRequested());
}

TEST_F(Menu, BackInTheMenuBodiesStandOnTheirSpotsAgain) {
  launch();
  const Vec3 home[4] = {MainScript::kBluePlayer1Spot, MainScript::kBluePlayer2Spot,
                        MainScript::kRedPlayer1Spot, MainScript::kRedPlayer2Spot};
  launchMatch(*main, MatchMode::CpuVsCpu);
  engine.runSeconds(1.0);
  // Knocked about: a keeper flung into the other goal, a striker on its back.
  built.players[0]->transform().setPosition(MainScript::kRedPlayer1Spot + Vec3(0.5f, 0, 0));
  built.players[3]->transform().setEulerAngles({90.0f, 0.0f, 0.0f});
  main->returnMenuinGame();
  engine.runSeconds(2.0);
  for (int i = 0; i < 4; ++i) {
    const Transform& t = built.players[i]->transform();
    EXPECT_LT(glm::length(Vec3(t.position().x, 0, t.position().z) - Vec3(home[i].x, 0, home[i].z)),
              0.3f)
        << i;
    EXPECT_LT(std::abs(t.eulerAngles().x), 15.0f) << i;
  }
}

TEST_F(Menu, TheScoreBarKeepsToTheWindowsTopEdgeInEveryShape) {
  launch();
  launchMatch(*main, MatchMode::OnePlayer);
  engine.runFrames(2);
  const Widget& plate = *obj("scorePlate").getComponent<Widget>();
  auto pixelsBelowTop = [&](Vec2 window) {
    engine.scene().uiTopSlack = canvasTopSlack(window);
    const CanvasRect r = canvasRect(plate);
    const float top = r.center.y + r.size.y * 0.5f;
    // Window pixels from the top edge to the plate's top.
    return (kCanvasHeight * 0.5f + engine.scene().uiTopSlack - top) * canvasScale(window);
  };
  const float wide = pixelsBelowTop({1280, 720});
  EXPECT_LT(wide, 12.0f);
  EXPECT_NEAR(pixelsBelowTop({1024, 768}), wide * 0.8f, 1.0f);
  EXPECT_NEAR(pixelsBelowTop({720, 1280}), wide * 720.0f / 1280.0f, 1.0f);
  EXPECT_NEAR(pixelsBelowTop({2340, 1080}), wide * 1.5f, 1.0f);
  // A touch on the pinned pause button reaches it where it is drawn.
  engine.scene().uiTopSlack = canvasTopSlack({1024, 768});
  const CanvasRect pause = canvasRect(*obj("pauseButton").getComponent<Widget>());
  EXPECT_EQ(hitTest(engine.scene(), pause.center), obj("pauseButton").getComponent<Widget>());
}

TEST_F(Menu, PenaltyShowsItsLayoutWithoutAMatchAndBothBacksReturnToTheMenu) {
  launch();
  for (const char* back : {"key Escape", "press penaltyBackButton"}) {
    SCOPED_TRACE(back);
    walk(
        "press penaltyButton\nwait 0.3\nexpect penaltyMode_oneButtonMode\n"
        "expect penaltyBackButton");
    EXPECT_TRUE(main->_penaltymode);
    EXPECT_FALSE(main->_1player || main->_2players || main->stoppedFlag);
    EXPECT_FALSE(shown("blueScoreLabel"));  // no match runs
    walk(std::string(back) + "\nwait 0.5\nexpect onePlayerButton");
    EXPECT_FALSE(main->_penaltymode);
    EXPECT_FALSE(shown("penaltyMode_oneButtonMode"));
    EXPECT_FALSE(main->stoppedFlag);
  }
}

TEST_F(Menu, SettingsOpenFromTheMenuAndCloseByBackAndByItsButton) {
  launch();
  engine.runSeconds(0.3);  // start-up hides the settings panel 0.4 s in
  for (const char* back : {"key Escape", "press settingsBackButton"}) {
    SCOPED_TRACE(back);
    walk("key 5\nwait 0.3\nexpect SettingsPanel\nexpect musicToggle\n" + std::string(back) +
         "\nwait 0.5\nexpect onePlayerButton");
    EXPECT_FALSE(main->settingsOpenFlag);
    EXPECT_FALSE(shown("SettingsPanel"));
  }
}

TEST_F(Menu, TwoStartPressesWithinTheLockLaunchOneMatch) {
  launch();
  auto& ads = dynamic_cast<RecordingAds&>(engine.ads());
  walk("press onePlayerButton\nwait 0.3\npress _1playerStartButton\nwait 0.5\n");
  const int before = static_cast<int>(ads.loads.size());
  main->matchSettingsEnable = true;  // as if the panel were still open for the second press
  menu().StartAfterMatchSettings();
  engine.runSeconds(0.5);
  main->matchSettingsEnable = true;
  menu().StartAfterMatchSettings();
  EXPECT_EQ(static_cast<int>(ads.loads.size()), before + 1);
  // A start press with the settings screen closed does nothing at all.
  engine.runSeconds(1.6);
  main->matchSettingsEnable = false;
  menu().StartAfterMatchSettings();
  EXPECT_EQ(static_cast<int>(ads.loads.size()), before + 1);
}

TEST_F(Menu, TheBlueSideReadsThePlayersNameOrYouAndItsArrowsGoAfterFiveSeconds) {
  launch();
  for (const char* nick : {"", "Deniz"}) {
    SCOPED_TRACE(nick);
    engine.prefs().set(keys::myUserNickName, nick);
    launchMatch(*main, MatchMode::OnePlayer);
    engine.runFrames(1);
    EXPECT_EQ(text("playerinfo_Blue"), std::string(*nick ? nick : "YOU"));
    EXPECT_TRUE(main->arrowIcons[2]->activeSelf() && main->arrowIcons[3]->activeSelf());
    EXPECT_FALSE(main->arrowIcons[0]->activeSelf() || main->arrowIcons[1]->activeSelf());
    // The arrows ride above the blue bodies.
    EXPECT_GT(main->arrowIcons[2]->transform().position().y,
              built.players[0]->transform().position().y + 1.5f);
    engine.runSeconds(5.1);
    EXPECT_EQ(arrowsShown(), 2);
    engine.runSeconds(0.3);
    EXPECT_EQ(arrowsShown(), 0);
    main->returnMenuinGame();
    engine.runSeconds(0.5);
  }
}

}  // namespace

// The settings, the rewards and the online hub stand over the menu: everything they show lies on
// an opaque plate of their own, so no part of the menu shows through their content.
TEST_F(Menu, PanelsOverTheMenuShowTheirContentOnOpaquePlates) {
  launch();
  engine.runSeconds(1.0);  // start-up hides the settings panel 0.4 s in
  // The house advert of a launch comes first; it is closed as a player would.
  if (shown("AdsUnitInGameCloseButton")) {
    ASSERT_TRUE(pressButton(engine.scene(), "AdsUnitInGameCloseButton"));
    engine.runSeconds(0.5);
  }
  auto check = [&](const char* panelName) {
    GameObject& root = obj(panelName);
    ASSERT_TRUE(root.activeInHierarchy()) << panelName;
    std::vector<CanvasRect> plates;
    for (const Panel* p : root.getComponentsInChildren<Panel>())
      if (p->size.x > 0.0f && p->size.x < kCanvasWidth * 2.0f && p->color.a >= 0.999f &&
          p->finalAlpha() >= 0.999f)
        plates.push_back(canvasRect(*p));
    ASSERT_FALSE(plates.empty()) << panelName << " has no opaque plate";
    const auto covered = [&](const CanvasRect& r) {
      return std::any_of(plates.begin(), plates.end(),
                         [&](const CanvasRect& p) { return tv::testing::inside(r, p); });
    };
    for (const Label* l : tv::testing::shownLabels(root))
      EXPECT_TRUE(covered(tv::testing::textBox(*l)))
          << panelName << ": \"" << l->plainText() << "\" lies on no opaque plate";
    for (const Button* b : root.getComponentsInChildren<Button>()) {
      if (!b->canPress() || b->size.x >= kCanvasWidth * 2.0f) continue;  // a dim takes touches
      EXPECT_TRUE(covered(canvasRect(*b)))
          << panelName << ": " << b->gameObject().name() << " lies on no opaque plate";
    }
    // No touch reaches the menu beneath, on a button of its or anywhere else.
    for (float x = -620.0f; x <= 620.0f; x += 40.0f)
      for (float y = -340.0f; y <= 340.0f; y += 40.0f) {
        const Widget* w = hitTest(engine.scene(), {x, y});
        EXPECT_TRUE(w && tv::testing::isUnder(w->gameObject(), root))
            << panelName << ": a touch at " << x << ", " << y << " reaches "
            << (w ? w->gameObject().name() : std::string("nothing"));
      }
  };
  main->settingsMenuIn();
  engine.runSeconds(0.6);
  check("SettingsPanel");
  main->settingsMenuOut();
  engine.runSeconds(0.6);

  ASSERT_TRUE(pressButton(engine.scene(), "dailyRewardButton"));
  engine.runSeconds(0.6);
  check("dailyRewPanel");
  pressBack();
  engine.runSeconds(0.6);

  GameObject& hub = obj("MultiplayerPanel");
  hub.setActive(true);
  hub.require<Widget>().alpha = 1.0f;
  engine.runFrames(1);
  check("MultiplayerPanel");
}

// The menu keeps no button that does nothing.
TEST_F(Menu, EveryMenuButtonDoesSomething) {
  launch();
  for (const Button* b : obj("MainMenuButtonsPanel").getComponentsInChildren<Button>(true))
    EXPECT_FALSE(b->operation.empty() && b->pressOperation.empty() && !b->onPress)
        << b->gameObject().name() << " is bound to nothing";
}

// A balance of seven digits stays on one line inside the menu's gold bar.
TEST_F(Menu, ABigBalanceStaysOnOneLineInsideTheGoldBar) {
  launch();
  engine.prefs().set(keys::currentGold_, 1500000);
  main->refreshGoldLabels();
  const Label& amount = obj("menuGoldBarLabel").require<Label>();
  EXPECT_EQ(amount.text, "1500000");
  const CanvasRect box = tv::testing::textBox(amount);
  EXPECT_LT(box.size.y, static_cast<float>(amount.fontSize) * 1.2f) << "one line";
  EXPECT_TRUE(tv::testing::inside(box, canvasRect(obj("menuGoldBar").require<Widget>())));
}
