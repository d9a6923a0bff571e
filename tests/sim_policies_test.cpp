// The simulator's human stand-in acts on what the screen showed a reaction time before: a ball
// put in front of its striker is met no sooner than that reaction after the frame that showed it.
#include <gtest/gtest.h>

#include <memory>

#include "app/sim_policies.h"
#include "content/GameScene.h"
#include "match/MainScript.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics3d.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "players/PlayerButtonControls.h"

using namespace tv;
using tv::sim::Policy;
using tv::sim::PolicyKind;

namespace {

TEST(SimPolicies, TheHumanPressesNoSoonerThanItsReactionAfterTheBallShowedInFront) {
  for (uint64_t seed : {1u, 2u, 3u}) {  // three reactions drawn
    SCOPED_TRACE(seed);
    Engine engine(std::make_unique<MemoryPrefs>(), seed);
    GameScene built = buildGameScene(engine);
    MainScript& main = built.mainObj->require<MainScript>();
    engine.runSeconds(0.25);
    main._2players = true;
    main.newRound();
    engine.runSeconds(1.5);  // the bodies stand on their spots, the ball released
    auto& buttons = engine.scene()
                        .requireIncludingInactive("ControlButtonsPanel")
                        .require<PlayerButtonControls>();
    GameObject& keeper = *built.players[0];
    GameObject& striker = *built.players[1];
    Rigidbody& ball = built.ball->require<Rigidbody>();
    ball.setKinematic(true);  // held where it is put: only the policy's eyes are tested
    const float strikerZ = striker.transform().position().z;
    Policy human(PolicyKind::Human, true, engine);
    auto frame = [&] {
      human.frame(buttons, *built.ball, keeper, striker);
      engine.frame(Engine::kHeadlessFrame);
    };
    // Behind the striker and far ahead of the keeper: nothing to meet, nothing to chase.
    built.ball->transform().setPosition({0.23f, 0.25f, strikerZ - 1.5f});
    for (int i = 0; i < 60; ++i) {
      frame();
      ASSERT_FALSE(human.held()) << "pressed with nothing to meet";
    }
    // In front of the striker, at the feet: what calls for a press.
    built.ball->transform().setPosition({0.23f, 0.25f, strikerZ + 0.6f});
    const double reaction = human.reaction();
    EXPECT_GE(reaction, sim::kReactionMin);
    EXPECT_LE(reaction, sim::kReactionMax);
    const double shown = engine.clock().time();  // the next frame's view is the first to show it
    double pressed = -1.0;
    for (int i = 0; i < 60 && pressed < 0.0; ++i) {
      const double now = engine.clock().time();
      frame();
      if (human.held()) pressed = now;
    }
    ASSERT_GE(pressed, 0.0) << "never pressed";
    EXPECT_GE(pressed - shown, reaction - 1e-6);
    // A ball that jumped there is judged moving until the eye has seen it still for a moment.
    EXPECT_LT(pressed - shown, reaction + sim::kSpeedWindow + 2.0 / 60.0);
    // A new reaction is drawn for the next press.
    EXPECT_GE(human.reaction(), sim::kReactionMin);
  }
}

}  // namespace
