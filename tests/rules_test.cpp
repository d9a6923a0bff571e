// The rule sets and the computer's levels: the stall both rule sets end, what SKILL changes at a
// kick-off while CLASSIC keeps the game's own, which matches play which rules, and the RULES and
// CPU rows of the match settings screen.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "content/GameScene.h"
#include "cpu/Player_AI.h"
#include "match/MainScript.h"
#include "match/MatchLaunch.h"
#include "match/StoredKeys.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics3d.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "rules/MatchRules.h"
#include "support/MenuPlayer.h"

using namespace tv;

namespace {

constexpr const char* kStallLine = "ball at rest out of every player's reach: dropped again";

// A game scene of its own, past start-up, with a rule set stored as the settings screen stores it.
struct Game {
  Engine engine{std::make_unique<MemoryPrefs>(), 3};
  GameScene built = buildGameScene(engine);
  MainScript& main = built.mainObj->require<MainScript>();
  MatchRules& rules = built.mainObj->require<MatchRules>();
  Rigidbody& ball = built.ball->require<Rigidbody>();
  tv::testing::MenuPlayer player{engine, built, main};

  explicit Game(const char* storedRules = nullptr) {
    Log::instance().clear();
    engine.runSeconds(0.25);
    if (storedRules) engine.prefs().set(keys::matchRuleSet, storedRules);
  }
  Vec3 ballAt() const { return built.ball->transform().position(); }
  float ballRadius() const {
    return built.ball->require<SphereCollider>().radius * built.ball->transform().lossyScale().x;
  }
  static int stallLines() {
    int n = 0;
    for (const std::string& l : Log::instance().lines()) n += l == kStallLine ? 1 : 0;
    return n;
  }
};

TEST(Rules, ABallAtRestInAPenaltyAreaOutOfEveryonesReachIsDroppedAgainWithNoGoal) {
  for (const char* set : {"CLASSIC", "SKILL"}) {
    SCOPED_TRACE(set);
    Game g(set);
    launchMatch(g.main, MatchMode::TwoPlayers);  // nobody presses
    g.engine.runSeconds(1.3);
    ASSERT_EQ(ruleSetName(g.rules.active), set);
    // Where the stalled balls of the soak lay: just inside the side ramp, in blue's penalty area.
    g.built.ball->transform().setPosition({0.57f, g.ballRadius(), -5.3f});
    g.ball.setVelocity(Vec3(0.0f));
    g.engine.runSeconds(4.0);
    EXPECT_FALSE(g.ball.isKinematic()) << "dropped while a player might still come for it";
    EXPECT_EQ(Game::stallLines(), 0);
    for (int i = 0; i < 180 && Game::stallLines() == 0; ++i) g.engine.runFrames(1);
    ASSERT_EQ(Game::stallLines(), 1);
    // Held high for a kick-off of blue, whose half it stood in (past the whistle's 0.1 s); no
    // goal, the match goes on.
    g.engine.runSeconds(0.15);
    EXPECT_TRUE(g.ball.isKinematic());
    EXPECT_GT(g.ballAt().y, 2.0f);
    EXPECT_FALSE(g.main.sira_Red);
    EXPECT_EQ(g.main.blueTeamScore + g.main.redTeamScore, 0);
    EXPECT_FALSE(g.main.gameEndFlag);
  }
}

TEST(Rules, ADropAfterAStallStaysOnThePitchWhereverTheStrikerStands) {
  Game g("CLASSIC");
  launchMatch(g.main, MatchMode::TwoPlayers);  // nobody presses
  g.engine.runSeconds(1.3);
  g.built.ball->transform().setPosition({0.57f, g.ballRadius(), -5.3f});
  g.ball.setVelocity(Vec3(0.0f));
  // Blue's striker deep in red's goal mouth when the stall ends: one unit in front of him is past
  // the end wall.
  Transform& striker = g.engine.scene().require("BluePlayer2").transform();
  for (int i = 0; i < 600 && Game::stallLines() == 0; ++i) {
    const Vec3 at = striker.position();
    striker.setPosition({at.x, at.y, 10.9f});
    g.engine.runFrames(1);
  }
  ASSERT_EQ(Game::stallLines(), 1);
  g.engine.runSeconds(0.15);
  EXPECT_TRUE(g.ball.isKinematic());
  EXPECT_LE(std::fabs(g.ballAt().z), 4.5f + 1e-4f);
}

TEST(Rules, TheBallAtRestInTheMenuIsNoStall) {
  Game g("SKILL");
  const Vec3 before = g.ballAt();
  g.engine.runSeconds(10.0);
  EXPECT_EQ(Game::stallLines(), 0);
  EXPECT_FALSE(g.ball.isKinematic());
  EXPECT_NEAR(g.ballAt().z, before.z, 0.01f);
}

// CLASSIC drops the kick-off ball a unit in front of the striker kicking off, from 5.85 m, as the
// game always has; SKILL drops it between the strikers. A missing or unknown stored choice plays
// what a new game plays.
TEST(Rules, EachRuleSetDropsTheKickOffBallWhereItsRulesSay) {
  const float skillY = Game().rules.data.skill.dropY;
  const float skillZ = Game().rules.data.skill.dropZ;
  const float newGameY = kNewGameRuleSet == RuleSet::Skill ? skillY : MainScript::kBallDropY;
  const float newGameZ = kNewGameRuleSet == RuleSet::Skill ? skillZ : -2.0f;
  struct Case {
    const char* stored;
    RuleSet plays;
    float y, z;
  };
  const Case cases[] = {{"CLASSIC", RuleSet::Classic, MainScript::kBallDropY, -2.0f},
                        {"SKILL", RuleSet::Skill, skillY, skillZ},
                        {nullptr, kNewGameRuleSet, newGameY, newGameZ},
                        {"TURBO", kNewGameRuleSet, newGameY, newGameZ}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "nothing stored");
    Game g(c.stored);
    launchMatch(g.main, MatchMode::OnePlayer);
    g.engine.runSeconds(0.5);  // placed and held
    EXPECT_EQ(g.rules.active, c.plays);
    EXPECT_TRUE(g.ball.isKinematic());
    EXPECT_NEAR(g.ballAt().y, c.y, 0.01f);
    // Blue's striker stands at z -3 for the first kick-off.
    EXPECT_NEAR(g.ballAt().z, c.z, 0.05f);
  }
}

// Online and world cup results mean the same for every player: they play CLASSIC against the
// game's own computer whatever is stored. The level plays only where one player meets the
// computer.
TEST(Rules, OnlyOfflineMatchesPlayTheStoredRulesAndOnlyOnePlayerTheStoredLevel) {
  Game g("SKILL");
  g.engine.prefs().set(keys::cpuLevel, "HARD");
  struct Case {
    const char* what;
    bool sameForEveryone, levelApplies;
    RuleSet rules;
    CpuLevel cpu;
  };
  const Case cases[] = {
      {"one player", false, true, RuleSet::Skill, CpuLevel::Hard},
      {"two players or computer against computer", false, false, RuleSet::Skill, CpuLevel::Normal},
      {"online or world cup", true, true, RuleSet::Classic, CpuLevel::Normal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g.rules.chooseForMatch(g.engine.prefs(), c.sameForEveryone, c.levelApplies);
    EXPECT_EQ(g.rules.active, c.rules);
    EXPECT_EQ(g.rules.cpu, c.cpu);
  }
  // Through the real launches: computer against computer keeps NORMAL, one player takes HARD.
  launchMatch(g.main, MatchMode::CpuVsCpu);
  g.engine.runSeconds(0.2);
  EXPECT_EQ(g.rules.cpu, CpuLevel::Normal);
  EXPECT_EQ(g.rules.active, RuleSet::Skill);
}

TEST(Rules, TheSettingsRowsStepThroughTheChoicesAndStoreThem) {
  Game g;
  tv::testing::MenuPlayer& p = g.player;
  p.press("onePlayerButton");
  p.press("_1playerStartButton", 0.8);
  ASSERT_TRUE(p.shown("rulesValue"));
  ASSERT_TRUE(p.shown("cpuLevelValue")) << "the one-player path shows the CPU row";
  EXPECT_EQ(p.text("rulesValue"), ruleSetName(kNewGameRuleSet));
  EXPECT_EQ(p.text("cpuLevelValue"), "NORMAL");
  const std::string firstNote = p.text("rulesNote");
  p.press("rulesRightButton", 0.1);
  EXPECT_EQ(g.engine.prefs().get(keys::matchRuleSet), ruleSetName(stepRuleSet(kNewGameRuleSet, 1)));
  EXPECT_EQ(p.text("rulesValue"), ruleSetName(stepRuleSet(kNewGameRuleSet, 1)));
  EXPECT_NE(p.text("rulesNote"), firstNote);
  p.press("rulesLeftButton", 0.1);
  EXPECT_EQ(p.text("rulesValue"), ruleSetName(kNewGameRuleSet));
  struct Step {
    const char* button;
    const char* shows;
  };
  for (const Step& s : {Step{"cpuLevelRightButton", "HARD"}, Step{"cpuLevelRightButton", "EASY"},
                        Step{"cpuLevelLeftButton", "HARD"}, Step{"cpuLevelLeftButton", "NORMAL"},
                        Step{"cpuLevelLeftButton", "EASY"}}) {
    p.press(s.button, 0.1);
    EXPECT_EQ(p.text("cpuLevelValue"), s.shows);
    EXPECT_EQ(g.engine.prefs().get(keys::cpuLevel), s.shows);
  }
  // The match takes the shown choices.
  p.press("matchSettingsStartButton", 0.5);
  EXPECT_EQ(g.rules.active, kNewGameRuleSet);
  EXPECT_EQ(g.rules.cpu, CpuLevel::Easy);
}

TEST(Rules, TheTwoPlayerPathHidesTheCpuRow) {
  Game g;
  tv::testing::MenuPlayer& p = g.player;
  p.press("twoPlayersButton");
  p.press("_2playersStartButton", 0.8);
  EXPECT_TRUE(p.shown("rulesValue"));
  EXPECT_FALSE(p.shown("cpuLevelValue"));
}

// The goal banner's wait, to the restart's hold of the ball: 3.2 + 0.5 s in CLASSIC as always,
// shorter in SKILL.
TEST(Rules, TheRestartAfterAGoalComesWhenTheRuleSetSays) {
  for (const char* set : {"CLASSIC", "SKILL"}) {
    SCOPED_TRACE(set);
    Game g(set);
    launchMatch(g.main, MatchMode::TwoPlayers);
    g.engine.runSeconds(1.5);
    ASSERT_FALSE(g.ball.isKinematic());
    const double banner = goalBannerSeconds(&g.rules) + afterBannerSeconds(&g.rules);
    EXPECT_NEAR(banner, std::string(set) == "CLASSIC" ? 3.7 : 1.7, 1e-6);
    GameObject* volume = g.engine.scene().findWithTag("redGoalTrigger");
    g.built.ball->transform().setPosition(volume->transform().position());
    g.ball.setVelocity(Vec3(0.0f));
    const double goalAt = g.engine.clock().time();
    double heldAt = -1.0;
    while (g.engine.clock().time() - goalAt < 6.0 && heldAt < 0.0) {
      g.engine.runFrames(1);
      if (g.ball.isKinematic() && g.ballAt().y > 2.0f) heldAt = g.engine.clock().time();
    }
    ASSERT_GT(heldAt, 0.0);
    EXPECT_EQ(g.main.blueTeamScore, 1);
    // The restart's whistle, then 0.1 s to the hold.
    EXPECT_NEAR(heldAt - goalAt, banner + 0.1, 0.1);
  }
}

// A ball dropped onto a keeper while it heads for his goal: CLASSIC lets it go on, SKILL sends
// it back upfield.
TEST(Rules, ASkillKeepersTouchSendsTheBallAwayFromHisGoal) {
  for (const char* set : {"CLASSIC", "SKILL"}) {
    SCOPED_TRACE(set);
    const bool skill = std::string(set) == "SKILL";
    Game g(set);
    launchMatch(g.main, MatchMode::TwoPlayers);
    g.engine.runSeconds(1.5);
    GameObject* head = nullptr;
    for (Rigidbody* rb : g.built.players[0]->getComponentsInChildren<Rigidbody>(true))
      if (rb->gameObject().name() == "Head_jnt") head = &rb->gameObject();
    ASSERT_NE(head, nullptr);
    const Vec3 h = head->transform().position();
    g.built.ball->transform().setPosition(h + Vec3(0.0f, 0.2f + g.ballRadius(), 0.3f));
    g.ball.setVelocity({0.0f, -1.0f, -3.0f});  // towards blue's goal, behind the keeper
    float vz = 0.0f;
    for (int i = 0; i < 12; ++i) {
      g.engine.runFrames(1);
      vz = g.ball.velocity().z;
    }
    if (skill)
      EXPECT_GE(vz, g.rules.data.skill.keeperClearSpeed * 0.8f);
    else
      EXPECT_LT(vz, 0.0f);
  }
}

// The computer of a one-player match at each level, the ball held where the test puts it.
struct LevelMatch : Game {
  int holds = 0;
  Vec3 ballSpot{0.23f, 0.25f, 5.0f};
  explicit LevelMatch(const char* level) : Game("SKILL") {
    engine.prefs().set(keys::cpuLevel, level);
    engine.scene().require("PluginDeposu").require<Player_AI>().onPress =
        [this](std::string_view h) { holds += h == "twoplayersRed_onebuttonmodeKickHold" ? 1 : 0; };
    launchMatch(main, MatchMode::OnePlayer);
  }
  void run(double seconds) {
    const double end = engine.clock().time() + seconds;
    while (engine.clock().time() < end) {
      ball.setKinematic(true);
      built.ball->transform().setPosition(ballSpot);
      engine.frame(Engine::kHeadlessFrame);
    }
  }
  float redStrikerZ() const { return built.players[3]->transform().position().z; }
};

// HARD keeps the computer's rhythm and meets a ball the moment it comes in front of a body;
// NORMAL meets it only when its rhythm happens to press.
TEST(Rules, HardMeetsTheBallAsItComesInFront) {
  LevelMatch hard("HARD"), normal("NORMAL");
  for (LevelMatch* m : {&hard, &normal}) m->run(8.0);  // past the kick-off scripts
  ASSERT_EQ(hard.rules.cpu, CpuLevel::Hard);
  ASSERT_EQ(normal.rules.cpu, CpuLevel::Normal);
  int hardMet = 0, normalMet = 0;
  for (int trial = 0; trial < 12; ++trial) {
    for (LevelMatch* m : {&hard, &normal}) {
      // Behind the red striker (red attacks towards -z), far ahead of its keeper; then at the
      // striker's feet in front of him.
      m->ballSpot.z = m->redStrikerZ() + 0.8f;
      m->run(1.7);
      m->ballSpot.z = m->redStrikerZ() - 0.6f;
      m->holds = 0;
      m->run(0.1);
    }
    hardMet += hard.holds > 0 ? 1 : 0;
    normalMet += normal.holds > 0 ? 1 : 0;
  }
  // A body still in the air or tipped from a rhythm hop cannot kick, so HARD misses some too;
  // the same scene and seed under NORMAL meets the ball only when its rhythm happens to press.
  EXPECT_GE(hardMet - normalMet, 3) << "HARD met " << hardMet << ", NORMAL " << normalMet;
}

TEST(Rules, EasyLeavesPressesOutThatNormalMakes) {
  LevelMatch easy("EASY"), normal("NORMAL");
  int easyHolds = 0, normalHolds = 0;
  for (int i = 0; i < 3; ++i) {  // three seeds' worth of rhythm: the same scene, later starts
    for (LevelMatch* m : {&easy, &normal}) {
      m->ballSpot = {0.23f, 1.0f, 0.0f};  // near every body
      m->holds = 0;
      m->run(20.0);
    }
    easyHolds += easy.holds;
    normalHolds += normal.holds;
  }
  EXPECT_EQ(easy.rules.cpu, CpuLevel::Easy);
  EXPECT_GT(normalHolds, 10);
  EXPECT_LT(easyHolds, normalHolds * 0.9);
}

}  // namespace
