// The match cameras: where the high camera glides at each kick-off, and the two shakes.
#include <gtest/gtest.h>

#include <string>

#include "platform/physics3d.h"
#include "platform/scene.h"
#include "presentation/FPSDisplay.h"
#include "support/GameFixture.h"

using namespace tv;
using tv::testing::GameFixture;

namespace {

float yawDegrees(const Transform& t) { return t.eulerAngles().y; }

float angleGap(float a, float b) {
  const float d = std::fmod(std::abs(a - b), 360.0f);
  return std::min(d, 360.0f - d);
}

class MatchCameras : public GameFixture {
 protected:
  GameObject& high() { return obj("Main Camera"); }

  // Nobody presses: two players' sides with no hands on them.
  void startMatch() {
    launch();
    main->_2players = true;
    main->cpuMode = false;
    main->newRound();
  }
};

TEST_F(MatchCameras, HighCameraGlidesToTheEndOfTheSideThatKicksOff) {
  startMatch();
  ASSERT_TRUE(high().activeInHierarchy()) << "the high camera is the one every launch starts with";
  ASSERT_EQ(high().getComponent<FPSDisplay>()->camId, "ChaseCam1");

  struct Case {
    const char* kickOff;
    float z;
    float yaw;  // degrees, read back in [0, 360)
  };
  const Case cases[] = {{"red", 13.12f, 232.0f}, {"blue", -13.12f, 308.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kickOff);
    if (std::string(c.kickOff) == "red")
      main->nextRoundforRed();
    else
      main->nextRoundforBlue();
    engine.runSeconds(1.0);
    // Still on its way a second in: the glide is gradual, not a cut.
    EXPECT_GT(std::abs(high().transform().position().z - c.z), 0.3f);
    engine.runSeconds(6.0);
    const Vec3 p = high().transform().position();
    EXPECT_NEAR(p.x, 14.4f, 0.05f);
    EXPECT_NEAR(p.z, c.z, 0.05f);
    // The ball stays below 7 in a match nobody plays, so the camera keeps its lower height.
    EXPECT_NEAR(p.y, 12.7f, 0.05f);
    EXPECT_LT(angleGap(yawDegrees(high().transform()), c.yaw), 0.5f);
    EXPECT_LT(angleGap(high().transform().eulerAngles().x, 36.0f), 0.5f);
    // The sound listener rides with the active camera.
    EXPECT_EQ(main->soundSources_->transform().position(), p);
  }
}

TEST_F(MatchCameras, HighCameraRisesWhileTheBallIsHigh) {
  launch();
  engine.runSeconds(2.0);
  EXPECT_NEAR(high().transform().position().y, 12.7f, 0.01f);
  auto* rb = built.ball->getComponent<Rigidbody>();
  rb->setKinematic(true);
  built.ball->transform().setPosition({0.0f, 8.0f, 0.0f});
  engine.runSeconds(2.0);
  EXPECT_NEAR(high().transform().position().y, 13.5f, 0.01f);
}

struct ShakeCase {
  const char* operation;
  double seconds;
};

void PrintTo(const ShakeCase& c, std::ostream* os) {
  *os << c.operation << " for " << c.seconds << " s";
}

class CameraShakes : public MatchCameras, public ::testing::WithParamInterface<ShakeCase> {};

TEST_P(CameraShakes, MoveOnlyTheShakenCameraAndReturnIt) {
  launch();
  // Every camera on, so that a shake reaching the wrong one would show.
  for (GameObject* cam : {main->cam1_, main->cam2_, main->cam3_}) cam->setActive(true);
  engine.runSeconds(3.0);  // each settles where its kind rests outside a match
  GameObject* cams[3] = {main->cam1_, main->cam2_, main->cam3_};
  Vec3 before[3];
  for (int i = 0; i < 3; ++i) before[i] = cams[i]->transform().position();

  ASSERT_TRUE(high().invoke(GetParam().operation));
  float furthest = 0.0f;
  for (double t = 0.0; t < GetParam().seconds - 0.02; t += 1.0 / 60.0) {
    engine.runFrames(1);
    furthest = std::max(furthest, glm::length(high().transform().position() - before[1]));
    // The others keep following their own targets (the ball, the keeper) by no more than a hair.
    for (int i : {0, 2}) EXPECT_LT(glm::length(cams[i]->transform().position() - before[i]), 0.02f);
  }
  EXPECT_GT(furthest, 0.1f) << "the shaken camera moved";
  engine.runSeconds(0.3);
  EXPECT_LT(glm::length(high().transform().position() - before[1]), 1e-3f) << "and came back";
}

INSTANTIATE_TEST_SUITE_P(BothShakes, CameraShakes,
                         ::testing::Values(ShakeCase{"ShakeCam", 1.35},
                                           ShakeCase{"ShakeCamDirek", 0.2}),
                         [](const auto& info) { return std::string(info.param.operation); });

}  // namespace
