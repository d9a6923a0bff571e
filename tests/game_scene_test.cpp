/*
 * Checks the built game scene as content, not as play: which objects can be found by name or tag,
 * how the four player bodies are put together, and where they stand after a few frames. These
 * tests read the scene through the fixture's engine, finding bodies with the parallel lists
 * kBodyNames and kBodyTags. The last test uses no engine: it hands loadSceneData a temporary
 * folder with a broken scene.json and reads the error it throws.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "content/SceneData.h"
#include "platform/physics3d.h"
#include "players/PlayerController2.h"
#include "support/GameFixture.h"

using namespace tv;
using tv::testing::GameFixture;

namespace {

class GameSceneContent : public GameFixture {};

// The lookups include inactive objects, so a panel that starts closed still counts. A missing name
// does not stop the loop, so one run lists them all.
TEST_F(GameSceneContent, EveryNamedObjectIsThere) {
  for (const char* name : {"MainObj",
                           "SoccerBall",
                           "PluginDeposu",
                           "ControlButtonsPanel",
                           "MainMenuButtonsPanel",
                           "Online Root",
                           "musicSource",
                           "SettingsPanel",
                           "InGamePanel",
                           "resumeButton",
                           "rematchButton",
                           "menuButton",
                           "quitPanel",
                           "quittimercounter",
                           "areyousureexit",
                           "playerinfo_Blue",
                           "playerinfo_Red",
                           "musicToggleSprite",
                           "effectsToggleSprite",
                           "replaysToggleSprite",
                           "twoButtonsToggleSprite",
                           "endlessToggleSprite",
                           "Main Camera",
                           "BluePlayer1LowerLeg_Right_jnt",
                           "BluePlayer2LowerLeg_Right_jnt",
                           "RedPlayer1LowerLeg_Left_jnt",
                           "RedPlayer2LowerLeg_Left_jnt"})
    EXPECT_NE(engine.scene().findIncludingInactive(name), nullptr) << name;
  for (const char* name : MainScript::kControlLayoutNames)
    EXPECT_NE(engine.scene().findIncludingInactive(name), nullptr) << name;
  EXPECT_NE(engine.scene().findWithTag("Ground"), nullptr);
  EXPECT_NE(engine.scene().findWithTag("effectSource"), nullptr);
  EXPECT_NE(engine.scene().findWithTag("effectSourceBall"), nullptr);
  EXPECT_EQ(main->controlButtons.size(), 10u);
}

TEST_F(GameSceneContent, EveryBodyIsAJointedStackCarryingItsTag) {
  for (int i = 0; i < 4; ++i) {
    GameObject& body = obj(kBodyNames[i]);
    EXPECT_EQ(body.tag(), kBodyTags[i]);
    EXPECT_NE(body.getComponent<PlayerController2>(), nullptr);
    const auto parts = body.getComponentsInChildren<Rigidbody>(true);
    EXPECT_GE(parts.size(), 9u);
    int heads = 0;
    for (Rigidbody* rb : parts) {
      EXPECT_EQ(rb->gameObject().tag(), kBodyTags[i]) << rb->gameObject().name();
      if (rb->gameObject().name() == "Head_jnt") ++heads;
      // The root is what the stack hangs from, so it alone may lack a joint.
      if (&rb->gameObject() != &body) {
        EXPECT_NE(rb->gameObject().getComponent<CharacterJoint>(), nullptr)
            << rb->gameObject().name();
      }
    }
    EXPECT_EQ(heads, 1);
  }
}

TEST_F(GameSceneContent, BodiesStartOnTheirSpotsWithTheirFeetOnTheGround) {
  engine.runFrames(3);
  // Same order as kBodyNames, since index i pairs a spot with a body.
  const Vec3 spots[4] = {MainScript::kBluePlayer1Spot, MainScript::kBluePlayer2Spot,
                         MainScript::kRedPlayer1Spot, MainScript::kRedPlayer2Spot};
  for (int i = 0; i < 4; ++i) {
    const Vec3 p = obj(kBodyNames[i]).transform().position();
    EXPECT_NEAR(glm::distance(p, spots[i]), 0.0f, 0.02f) << kBodyNames[i];
    // Nothing under the pitch and nothing floating: a foot reaches down to the ground.
    float lowest = 1e9f;
    for (BoxCollider* box : obj(kBodyNames[i]).getComponentsInChildren<BoxCollider>()) {
      // The centre goes to world space but half the height is taken off as it is, which gives the
      // bottom of an upright box at unit scale: centre at 0.05, height 0.1, bottom at 0.
      const float bottom =
          box->transform().transformPoint(box->center).y - box->size.get().y * 0.5f;
      lowest = std::min(lowest, bottom);
    }
    // With no box collider found, lowest stays at 1e9 and this fails.
    EXPECT_NEAR(lowest, 0.0f, 0.02f) << kBodyNames[i];
  }
}

TEST(SceneDataFile, MissingOrBrokenDataIsAClearError) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("trelvado-scenedata-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The other two files are intact copies, so an error can only come from scene.json.
  for (const char* f : {"bodies.json", "ball.json"})
    std::filesystem::copy_file(assetsDir() / f, dir / f,
                               std::filesystem::copy_options::overwrite_existing);
  const auto file = dir / "scene.json";
  struct Case {
    const char* text;
    const char* mentions;
  };
  // Three depths of damage: text that does not parse, valid JSON without its time section, and a
  // value of the wrong type. Each message must name its own trouble.
  for (Case c : {Case{"{ not json", "not valid JSON"}, Case{"{}", "time"},
                 Case{R"({"time":{"timeScale":{"value":"fast"}}})", "timeScale"}}) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // loader opens it.
    std::ofstream(file) << c.text;
    try {
      loadSceneData(dir);
      ADD_FAILURE() << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
  }
  std::filesystem::remove_all(dir);
  // With the folder gone, this is the missing-data case.
  EXPECT_THROW(loadSceneData(dir), std::runtime_error);
}

}  // namespace
