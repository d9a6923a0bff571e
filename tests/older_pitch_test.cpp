// The older bodies' ball "Top", the side zones that slow it and the bumpers that kick it back,
// as the builder places them beside the floor, through the real engine and Box2D.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/OlderBodies.h"
#include "content/SceneData.h"
#include "olderbodies/areaEffector.h"
#include "olderbodies/shooterShoot.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/physics2d.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "presentation/effectController.h"

namespace tv {
namespace {

struct Pitch {
  Pitch() {
    GameObject& fx = scene().create("effectSource");
    fx.addComponent<AudioSource>();
    auto& ec = fx.addComponent<effectController>();
    auto clip = std::make_shared<AudioClip>();
    clip->name = "potayaCarpma";
    clip->samples.assign(441, 0.1f);
    ec.potayaCarpma = clip;
    buildOlderGround(scene(), tuning);
    ball = &buildOlderBall(scene(), tuning);
    body().gravityScale = 0.0f;  // a straight, even roll: each speed change is the zone's
  }

  Scene& scene() { return engine.scene(); }
  Rigidbody2D& body() { return *ball->getComponent<Rigidbody2D>(); }
  RecordingAudioBackend& audio() { return static_cast<RecordingAudioBackend&>(engine.audio()); }
  // Puts the ball there, rolling at that velocity.
  void roll(Vec2 from, Vec2 v) {
    body().setPosition(from);
    body().setVelocity(v);
  }

  Engine engine{std::make_unique<MemoryPrefs>()};
  OlderBodiesTuning tuning = loadOlderBodiesTuning(assetsDir());
  GameObject* ball = nullptr;
};

TEST(OlderPitch, TheBuilderPlacesTheBallZonesAndBumpersBesideTheFloor) {
  Engine engine{std::make_unique<MemoryPrefs>()};
  const OlderBodiesTuning t = loadOlderBodiesTuning(assetsDir());
  const OlderBodies built = buildOlderBodies(engine.scene(), t);
  ASSERT_NE(built.ball, nullptr);
  EXPECT_EQ(built.ball->name(), "Top");
  EXPECT_NE(built.ball->getComponent<CircleCollider2D>(), nullptr);
  ASSERT_EQ(built.sideZones.size(), 2u);
  for (GameObject* z : built.sideZones) {
    EXPECT_TRUE(z->getComponent<BoxCollider2D>()->isTrigger) << z->name();
    EXPECT_NE(z->getComponent<areaEffector>(), nullptr) << z->name();
  }
  ASSERT_EQ(built.bumpers.size(), 2u);
  bool left = false;
  for (GameObject* b : built.bumpers) {
    EXPECT_FALSE(b->getComponent<BoxCollider2D>()->isTrigger) << b->name();
    EXPECT_NE(b->getComponent<shooterShoot>(), nullptr) << b->name();
    EXPECT_NE(b->transform().find("New Sprite"), nullptr) << b->name();
    left = left || b->name() == "shooterLeft";
  }
  EXPECT_TRUE(left);
  EXPECT_NE(engine.scene().find("areaEffectorRight"), nullptr);
  EXPECT_NE(engine.scene().find("areaEffectorLeft"), nullptr);
}

TEST(OlderPitch, ASideZoneLetsTheFirstEntryPassThenSlowsTheBallAndRestsForASecond) {
  struct Case {
    const char* zone;
    float side;  // +1: the right zone, rolled into from the left; -1 the mirror
  };
  for (Case c : {Case{"areaEffectorRight", 1.0f}, Case{"areaEffectorLeft", -1.0f}}) {
    SCOPED_TRACE(c.zone);
    Pitch p;
    buildSideZones(p.scene(), p.tuning);
    auto& zone = *p.scene().find(c.zone)->getComponent<areaEffector>();
    const bool right = c.side > 0.0f;
    auto acts = [&] { return right ? zone.rightEffect : zone.leftEffect; };
    auto entered = [&] {
      return right ? zone.rightFirstHit_inNewRound : zone.leftFirstHit_inNewRound;
    };
    const Vec2 outside(8.9f * c.side, 2.0f);  // the ball's edge 30 cm short of the zone
    const Vec2 v(5.0f * c.side, 0.5f);
    p.engine.runFrames(1);
    EXPECT_TRUE(acts());
    EXPECT_FALSE(entered());

    // First entry: marked, not slowed.
    p.roll(outside, v);
    p.engine.runSeconds(0.2);
    EXPECT_TRUE(entered());
    EXPECT_TRUE(acts());
    EXPECT_FLOAT_EQ(p.body().velocity().x, v.x);
    EXPECT_FLOAT_EQ(p.body().velocity().y, v.y);

    // Second: both components divided by 3.6, and the zone rests.
    p.roll(outside, v);
    p.engine.runSeconds(0.2);
    EXPECT_NEAR(p.body().velocity().x, v.x / 3.6f, 1e-4f);
    EXPECT_NEAR(p.body().velocity().y, v.y / 3.6f, 1e-4f);
    EXPECT_FALSE(acts());

    // A third within the second: full speed through.
    p.roll(outside, v);
    p.engine.runSeconds(0.2);
    EXPECT_FLOAT_EQ(p.body().velocity().x, v.x);
    EXPECT_FALSE(acts());

    // Once the second is over the zone acts again.
    p.engine.runSeconds(0.7);
    EXPECT_TRUE(acts());
    p.roll(outside, v);
    p.engine.runSeconds(0.2);
    EXPECT_NEAR(p.body().velocity().x, v.x / 3.6f, 1e-4f);
  }
}

TEST(OlderPitch, ASideZoneIgnoresAnyBodyButTop) {
  Pitch p;
  buildSideZones(p.scene(), p.tuning);
  p.ball->setName("OtherBall");
  auto& zone = *p.scene().find("areaEffectorRight")->getComponent<areaEffector>();
  for (int i = 0; i < 2; ++i) {
    p.roll({8.9f, 2.0f}, {5.0f, 0.0f});
    p.engine.runSeconds(0.2);
    EXPECT_FLOAT_EQ(p.body().velocity().x, 5.0f);
  }
  EXPECT_FALSE(zone.rightFirstHit_inNewRound);
  EXPECT_TRUE(zone.rightEffect);
}

TEST(OlderPitch, ABumperKicksTopBackUpSoundsFourTimesShowsRedAndRestsForASecond) {
  struct Case {
    const char* bumper;
    float side;  // where it stands: +1 right, -1 left
    Vec2 force;  // what it adds to the ball
  };
  for (Case c : {Case{"shooterLeft", -1.0f, {260.0f, 350.0f}},
                 Case{"shooterRight", 1.0f, {-260.0f, 350.0f}}}) {
    SCOPED_TRACE(c.bumper);
    Pitch p;
    buildBumpers(p.scene(), p.tuning);
    GameObject& bumper = *p.scene().find(c.bumper);
    auto& shooter = *bumper.getComponent<shooterShoot>();
    auto& sprite =
        *bumper.transform().find("New Sprite")->gameObject().getComponent<MeshRenderer>();
    p.engine.runFrames(1);
    EXPECT_TRUE(shooter.canShoot);
    EXPECT_EQ(sprite.material.color, shooter.greenColor);
    EXPECT_EQ(shooter.greenColor, Color(1, 1, 1, 1));
    EXPECT_EQ(shooter.redColor, Color(1, 0, 0, 1));

    // Rolled slowly into the post: the touch stops it, the kick sends it off.
    p.audio().clear();
    p.roll({11.5f * c.side, 1.0f}, {1.0f * c.side, 0.0f});
    for (int i = 0; i < 60 && shooter.canShoot; ++i) p.engine.runFrames(1);
    ASSERT_FALSE(shooter.canShoot);
    EXPECT_EQ(p.audio().countOneShots("potayaCarpma"), 4u);
    EXPECT_EQ(sprite.material.color, shooter.redColor);
    p.engine.runSeconds(0.1);
    const float dv = Clock::kFixedDeltaTime / p.body().mass();
    EXPECT_NEAR(p.body().velocity().y, c.force.y * dv, 0.02f * c.force.y * dv);
    EXPECT_NEAR(p.body().velocity().x, c.force.x * dv, 0.05f * std::abs(c.force.x) * dv);

    // Struck again within the second: nothing.
    p.roll({11.5f * c.side, 1.0f}, {1.0f * c.side, 0.0f});
    p.engine.runSeconds(0.4);
    EXPECT_EQ(p.audio().countOneShots("potayaCarpma"), 4u);
    EXPECT_FALSE(shooter.canShoot);
    EXPECT_LT(std::abs(p.body().velocity().y), 0.01f);

    // After the second: green and ready again.
    p.engine.runSeconds(0.6);
    EXPECT_TRUE(shooter.canShoot);
    EXPECT_EQ(sprite.material.color, shooter.greenColor);
  }
}

}  // namespace
}  // namespace tv
