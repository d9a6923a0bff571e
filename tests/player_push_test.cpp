// The pushes of a player body measured on lone heavy blocks: the jump impulse of each body row
// by row (one physics step shows it as a velocity change, F = m * dv / step), and the balance
// torque against a block turned by a known torque.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/clock.h"
#include "platform/component.h"
#include "platform/engine.h"
#include "platform/physics3d.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "players/PlayerController2.h"

using namespace tv;

namespace {

constexpr float kMass = 1000.0f;  // heavy enough that no speed clamp is reached
constexpr float kZf = 1000.0f, kGk = 2000.0f, kGa = 1.06f, kVy = 1.16f, kTz = 1.5f;

struct Row {
  const char* body;
  float bodyZ;
  float leanDeg;  // rotation about x: forward is + for blue, - for red
  float ballZ;
  bool spamming;
  Vec3 force;  // expected; zero for no impulse
};

Vec3 jumpForce(const Row& row) {
  Engine engine(std::make_unique<MemoryPrefs>());
  Scene& scene = engine.scene();
  GameObject& ball = scene.create("SoccerBall");
  ball.transform().setPosition({0.0f, 0.25f, row.ballZ});
  GameObject& body = scene.create(row.body);
  body.transform().setPosition({0.0f, 3.0f, row.bodyZ});
  body.transform().setEulerAngles({row.leanDeg, 0.0f, 0.0f});
  auto& rb = body.addComponent<Rigidbody>();
  rb.setMass(kMass);
  rb.useGravity = false;
  rb.drag = 0.0f;
  body.addComponent<BoxCollider>().size = Vec3(0.4f, 0.16f, 0.26f);
  auto& pc = body.addComponent<PlayerController2>();
  pc.Top_ = &ball;
  pc.ziplama_factor = kZf;
  pc.ziplama_factorGK_ = kGk;
  pc.playerGoalAuterForce = kGa;
  pc.vector3UpY = kVy;
  pc.transformPower = Vec3(0.0f, 0.0f, kTz);
  engine.runFrames(1);
  pc.leftLegOnGround = true;
  pc.isSpamming = row.spamming;
  const Vec3 before = rb.velocity();
  pc.KickHold();
  engine.runSeconds(0.1);
  return (rb.velocity() - before) * kMass / Clock::kFixedDeltaTime;
}

TEST(JumpTable, EachBodyJumpsByItsRow) {
  const float s = std::sin(20.0f * kDeg2Rad), c = std::cos(20.0f * kDeg2Rad);
  const Row rows[] = {
      // Blue goalkeeper: out of its area, back towards a ball level or behind, held when
      // spamming at a ball ahead, else along its lean.
      {"BluePlayer1", -9.0f, 20.0f, 0.0f, false, {0, kGk * c, kGk * kGa}},
      {"BluePlayer1", -5.0f, 20.0f, -6.0f, false, {0, kZf * c, -kZf * s * kVy}},
      {"BluePlayer1", -5.0f, 20.0f, -3.0f, true, {0, 0, 0}},
      {"BluePlayer1", -5.0f, 20.0f, -3.0f, false, {0, kZf * c, kZf * s * kVy}},
      // Red goalkeeper, the mirror.
      {"RedPlayer1", 9.0f, -20.0f, 0.0f, false, {0, kGk * c, -kGk * kGa}},
      {"RedPlayer1", 5.0f, -20.0f, 6.0f, false, {0, kZf * c, kZf * s * kVy}},
      {"RedPlayer1", 5.0f, -20.0f, 3.0f, true, {0, 0, 0}},
      {"RedPlayer1", 5.0f, -20.0f, 3.0f, false, {0, kZf * c, -kZf * s * kVy}},
      // Strikers: out of the own goal area, held when spamming, else along the lean.
      {"BluePlayer2", -9.0f, 20.0f, 0.0f, false, {0, kZf * c, kZf * kGa}},
      {"BluePlayer2", -5.0f, 20.0f, -3.0f, true, {0, 0, 0}},
      {"BluePlayer2", -5.0f, 20.0f, -3.0f, false, {0, kZf * c, kZf * s * kTz}},
      {"RedPlayer2", 9.0f, -20.0f, 0.0f, false, {0, kZf * c, -kZf * kGa}},
      {"RedPlayer2", 5.0f, -20.0f, 3.0f, true, {0, 0, 0}},
      {"RedPlayer2", 5.0f, -20.0f, 3.0f, false, {0, kZf * c, -kZf * s * kTz}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.body) + " at z " + std::to_string(row.bodyZ) + ", ball z " +
                 std::to_string(row.ballZ) + (row.spamming ? ", spamming" : ""));
    const Vec3 f = jumpForce(row);
    EXPECT_NEAR(f.x, row.force.x, 1.0f);
    EXPECT_NEAR(f.y, row.force.y, 0.01f * std::abs(row.force.y) + 1.0f);
    EXPECT_NEAR(f.z, row.force.z, 0.01f * std::abs(row.force.z) + 1.0f);
  }
}

// Adds a fixed torque about x every physics step.
struct SteadyTorque : ComponentT<SteadyTorque> {
  float torque = 0.0f;
  void fixedUpdate() override { gameObject().getComponent<Rigidbody>()->addTorque({torque, 0, 0}); }
};

TEST(BalanceTorque, ABodyLeaningThirtyDegreesWithAFootDownGetsMinus150) {
  Engine engine(std::make_unique<MemoryPrefs>());
  Scene& scene = engine.scene();
  scene.create("SoccerBall").transform().setPosition({0.0f, 0.25f, 5.0f});
  // So heavy that the lean stays at 30 degrees while the torques act.
  auto block = [&](const char* name) -> Rigidbody& {
    GameObject& o = scene.create(name);
    o.transform().setPosition({0.0f, 3.0f, name[0] == 'B' ? -5.0f : -2.0f});
    o.transform().setEulerAngles({30.0f, 0.0f, 0.0f});
    auto& rb = o.addComponent<Rigidbody>();
    rb.setMass(1.0e5f);
    rb.useGravity = false;
    rb.angularDrag = 0.0f;
    o.addComponent<BoxCollider>().size = Vec3(0.4f, 0.16f, 0.26f);
    return rb;
  };
  Rigidbody& body = block("BluePlayer2");
  Rigidbody& reference = block("reference");
  reference.gameObject().addComponent<SteadyTorque>().torque = -150.0f;
  auto& pc = body.gameObject().addComponent<PlayerController2>();
  pc.Top_ = scene.find("SoccerBall");
  pc.balanceUpLimits = Vec2(0.0f, 90.5f);
  pc.balanceDownLimits = Vec2(269.5f, 360.0f);
  pc.leftLegOnGround = true;
  engine.runSeconds(0.2);
  ASSERT_NEAR(pc.pitchAngle(), 30.0f, 0.5f);
  const float turned = reference.angularVelocity().x;
  ASSERT_LT(turned, 0.0f);
  EXPECT_NEAR(body.angularVelocity().x / turned, 1.0f, 0.02f);
  // Outside both windows there is no pull.
  pc.balanceUpLimits = Vec2(40.0f, 90.5f);
  const float before = body.angularVelocity().x;
  engine.runSeconds(0.2);
  EXPECT_NEAR(body.angularVelocity().x, before, 1e-6f);
}

}  // namespace
