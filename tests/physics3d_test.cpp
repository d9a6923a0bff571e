/*
 * Exercises the physics world on small hand-built scenes: contact and trigger callbacks, forces,
 * joints, materials, raycasts and changes made to objects in play. Objects are made through the
 * fixture's helpers, a log component on them records the callbacks, and the checks read that log
 * together with body velocities and transforms. Time advances either through the engine's frame
 * loop or through the fixture's bare physics steps, which sync transforms, step and then dispatch
 * contacts in that order. Tests that need a fresh world for each case build an engine of their own
 * instead of sharing the fixture's.
 */
#include "platform/physics3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics_guard.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace tv {
namespace {

// Writes down every contact and trigger callback its object receives.
class ContactLog : public ComponentT<ContactLog> {
 public:
  // One callback. Trigger entries fill in just the first two fields, so a zero point or normal
  // means something only when contacts is above zero.
  struct Entry {
    std::string kind;
    std::string other;
    size_t contacts = 0;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
  };
  // Kept in order of arrival, collisions and triggers mixed, which is what lets a test compare the
  // positions of two kinds.
  std::vector<Entry> entries;

  int count(const std::string& kind) const {
    return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                          [&](const Entry& e) { return e.kind == kind; }));
  }
  // The pointer leads into the vector, so it holds only until the next callback is logged: read it
  // before running the engine on. It is null when no such entry exists, hence the count checks
  // before it is dereferenced.
  const Entry* first(const std::string& kind) const {
    for (const Entry& e : entries)
      if (e.kind == kind) return &e;
    return nullptr;
  }
  // A missing kind gives -1, which sorts before every real index. An order check therefore proves
  // something only once both kinds are known to be present.
  int indexOf(const std::string& kind) const {
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].kind == kind) return static_cast<int>(i);
    return -1;
  }

  void onCollisionEnter(const Collision& c) override { add("enter", c); }
  void onCollisionStay(const Collision& c) override { add("stay", c); }
  void onCollisionExit(const Collision& c) override { add("exit", c); }
  void onTriggerEnter(Collider& other) override {
    entries.push_back({"triggerEnter", other.gameObject().name()});
  }
  void onTriggerStay(Collider& other) override {
    entries.push_back({"triggerStay", other.gameObject().name()});
  }
  void onTriggerExit(Collider& other) override {
    entries.push_back({"triggerExit", other.gameObject().name()});
  }

 private:
  // Copies what it needs out of the collision, since the log is read long after the callback has
  // returned. Only the first contact's point and normal are kept; with no contacts, as on an exit,
  // both stay zero.
  void add(const char* kind, const Collision& c) {
    Entry e{kind, c.gameObject ? c.gameObject->name() : "?", c.contacts.size()};
    if (!c.contacts.empty()) {
      e.point = c.contacts[0].point;
      e.normal = c.contacts[0].normal;
    }
    entries.push_back(e);
  }
};

// Deactivates whatever touches its object.
class DeactivateOnTouch : public ComponentT<DeactivateOnTouch> {
 public:
  // Runs while contacts are being delivered, so the other object goes inactive between two
  // callbacks of the same touch.
  void onCollisionEnter(const Collision& c) override { c.gameObject->setActive(false); }
};

// The engine is declared first because the two references after it are bound to parts of it, and
// members are initialised in declaration order.
class Physics3dTest : public ::testing::Test {
 protected:
  Engine engine{std::make_unique<MemoryPrefs>()};
  Scene& scene = engine.scene();
  PhysicsWorld& physics = engine.physics();

  // A 20 x 1 x 20 slab whose top is at y = 0.
  GameObject& makeGround() {
    // It has a collider but no Rigidbody, so it is static: it never falls and is not counted as a
    // body.
    GameObject& g = scene.create("Ground");
    g.transform().setPosition({0, -0.5f, 0});
    g.addComponent<BoxCollider>().size = {20, 1, 20};
    return g;
  }

  // With the default radius a ball at rest on the ground has its centre at y = 0.25, the height
  // many checks below expect.
  GameObject& makeBall(const std::string& name, Vec3 at, float radius = 0.25f, float mass = 1.0f) {
    GameObject& b = scene.create(name);
    b.transform().setPosition(at);
    b.addComponent<SphereCollider>().radius = radius;
    b.addComponent<Rigidbody>().setMass(mass);
    return b;
  }

  // Runs physics steps without the frame loop.
  void steps(int n) {
    // The order matters: transforms set by the test must reach the world before it steps, and
    // callbacks arrive only at the dispatch, so a log read without that last call would lack the
    // step's contacts.
    for (int i = 0; i < n; ++i) {
      physics.syncTransforms();
      physics.step(Clock::kFixedDeltaTime);
      physics.dispatchContacts();
    }
  }
};

TEST_F(Physics3dTest, BallOnGroundReportsEnterStayAndExitToBothObjects) {
  GameObject& ground = makeGround();
  GameObject& ball = makeBall("Ball", {0, 1, 0});
  auto& groundLog = ground.addComponent<ContactLog>();
  auto& ballLog = ball.addComponent<ContactLog>();

  ASSERT_TRUE(engine.runUntil([&] { return ballLog.count("enter") > 0; }, 3.0));
  // Used up before the engine runs again, as further entries may move the vector's storage.
  const ContactLog::Entry* hit = ballLog.first("enter");
  EXPECT_EQ(hit->other, "Ground");
  ASSERT_GT(hit->contacts, 0u);
  EXPECT_NEAR(glm::length(hit->point), 0.0f, 0.1f);  // under the ball, where it sank in
  EXPECT_GT(hit->normal.y, 0.9f);                    // from the ground towards the ball
  ASSERT_EQ(groundLog.count("enter"), 1);
  EXPECT_EQ(groundLog.first("enter")->other, "Ball");
  EXPECT_LT(groundLog.first("enter")->normal.y, -0.9f);  // from the ball towards the ground

  // At 0.02 s a step, one second is about 50 steps. More than 30 stays leaves room for timing but
  // still demands that a resting ball goes on reporting, with no second enter.
  engine.runSeconds(1.0);
  EXPECT_EQ(ballLog.count("enter"), 1);
  EXPECT_EQ(ballLog.count("exit"), 0);
  EXPECT_GT(ballLog.count("stay"), 30);
  EXPECT_GT(groundLog.count("stay"), 30);
  EXPECT_NEAR(ball.transform().position().y, 0.25f, 0.03f);

  // Lifted by its transform, not by a force. Six frames at 60 a second are 0.1 s, about five
  // steps, enough for the lost contact to count as an exit.
  ball.transform().setPosition({0, 3, 0});
  engine.runFrames(6);
  EXPECT_EQ(ballLog.count("exit"), 1);
  EXPECT_EQ(groundLog.count("exit"), 1);
  EXPECT_EQ(groundLog.entries.back().kind, "exit");
  EXPECT_EQ(groundLog.entries.back().contacts, 0u);
}

// A small fast ball against a thin wall moves well past the wall's thickness in one step: the
// sweep of continuous collision stops it at the wall, where a ball without it passes through.
TEST_F(Physics3dTest, ContinuousCollisionStopsAFastBallAtAThinWall) {
  GameObject& wall = scene.create("Wall");
  wall.transform().setPosition({0, 0, 1.0f});
  wall.addComponent<BoxCollider>().size = {4, 4, 0.05f};
  struct Shot {
    bool continuous;
    Rigidbody* body;
  };
  Shot shots[] = {{true, nullptr}, {false, nullptr}};
  // The balls fly at x = -1 and x = 1, both within the wall's span of -2 to 2 and too far apart to
  // touch each other.
  float x = -1.0f;
  for (Shot& s : shots) {
    s.body = makeBall(s.continuous ? "Swept" : "Plain", {x, 0, 0}, 0.1f).getComponent<Rigidbody>();
    s.body->useGravity = false;
    s.body->continuousCollision = s.continuous;
    s.body->setVelocity({0, 0, 30.0f});  // 0.6 a step, twelve times the wall's thickness
    x += 2.0f;
  }
  // The plain ball's centre is at z = 0.6 after one step and 1.2 after two. With radius 0.1 it
  // spans 0.5 to 0.7, then 1.1 to 1.3, so it never overlaps the wall at 0.975 to 1.025 at the end
  // of a step.
  steps(10);
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.continuous);
    const float z = s.body->gameObject().transform().position().z;
    if (s.continuous)
      EXPECT_LT(z, 1.0f);
    else
      EXPECT_GT(z, 1.5f);
  }
}

TEST_F(Physics3dTest, AListenerAddedDuringAContactHearsItFromTheNextStep) {
  GameObject& ground = makeGround();
  makeBall("Ball", {0, 1, 0});
  engine.runSeconds(1.5);  // at rest on the ground, nobody listening
  auto& groundLog = ground.addComponent<ContactLog>();
  engine.runSeconds(0.5);
  // Half a second is about 25 steps. The touch began before the log was added, so listeners fixed
  // at the moment of the enter would leave this count at zero.
  EXPECT_GT(groundLog.count("stay"), 20);
  EXPECT_EQ(groundLog.count("exit"), 0);
}

TEST_F(Physics3dTest, AContactThatDropsOutForAStepIsNoExit) {
  makeGround();
  GameObject& ball = makeBall("Ball", {0, 0.25f, 0});
  auto& log = ball.addComponent<ContactLog>();
  auto& rb = *ball.getComponent<Rigidbody>();
  engine.runSeconds(0.5);
  ASSERT_EQ(log.count("enter"), 1);
  // Pins the ball at a height for a number of steps. Position and velocity are set again before
  // each one, or gravity would carry the ball off the chosen height. The parameter hides the
  // fixture's steps(), so the three calls are written out.
  auto stepWithBallAt = [&](float y, int steps) {
    for (int i = 0; i < steps; ++i) {
      ball.transform().setPosition({0, y, 0});
      rb.setVelocity(Vec3(0.0f));
      physics.syncTransforms();
      physics.step(Clock::kFixedDeltaTime);
      physics.dispatchContacts();
    }
  };
  // A chattering box leaves its surface for a step: still touching, nothing reported.
  stepWithBallAt(0.35f, 1);
  // At 0.25 the centre is exactly one radius above the ground, so the ball touches. At 0.35 there
  // is a gap of 0.1, held for one step; the 0.6 below leaves 0.35 for four steps.
  stepWithBallAt(0.25f, 2);
  EXPECT_EQ(log.count("exit"), 0);
  EXPECT_EQ(log.count("enter"), 1);
  // Gone for longer: a real exit, and a new enter when it comes back.
  stepWithBallAt(0.6f, 4);
  EXPECT_EQ(log.count("exit"), 1);
  stepWithBallAt(0.25f, 2);
  EXPECT_EQ(log.count("enter"), 2);
}

TEST_F(Physics3dTest, BodiesOfOneCollisionGroupPassThroughEachOther) {
  makeGround();
  // Two balls dropped onto a third: the one sharing its group falls through, the other lands.
  GameObject& base = makeBall("Base", {0, 0.25f, 0});
  // Dropped exactly above its base so that it cannot roll off sideways. The second pair stands 3 m
  // away, out of reach of the first.
  GameObject& mate = makeBall("Mate", {0, 1.0f, 0});
  GameObject& stranger = makeBall("Stranger", {3, 0.25f, 0});
  GameObject& onStranger = makeBall("OnStranger", {3, 1.0f, 0});
  base.getComponent<Rigidbody>()->setCollisionGroup(1);
  mate.getComponent<Rigidbody>()->setCollisionGroup(1);
  stranger.getComponent<Rigidbody>()->setCollisionGroup(2);
  onStranger.getComponent<Rigidbody>()->setCollisionGroup(3);
  auto& mateLog = mate.addComponent<ContactLog>();
  engine.runSeconds(1.5);
  for (const auto& e : mateLog.entries) EXPECT_NE(e.other, "Base");
  // A ball on the ground has its centre at 0.25, one balanced on another ball at 0.75. The bounds
  // 0.4 and 0.6 separate the two outcomes.
  EXPECT_LT(mate.transform().position().y, 0.4f);        // fell through its group mate
  EXPECT_GT(onStranger.transform().position().y, 0.6f);  // rests on the other group's ball
}

TEST_F(Physics3dTest, BodyPassingThroughTriggerReportsEnterAndExitToBoth) {
  GameObject& volume = scene.create("GoalVolume");
  auto& box = volume.addComponent<BoxCollider>();
  box.size = {2, 2, 1};
  box.isTrigger = true;
  auto& volumeLog = volume.addComponent<ContactLog>();
  // A static collider inside the volume: two static colliders never report.
  GameObject& post = scene.create("Post");
  post.addComponent<BoxCollider>().size = {0.2f, 0.2f, 0.2f};
  auto& postLog = post.addComponent<ContactLog>();

  GameObject& ball = makeBall("Ball", {0, 0, -3});
  // At x = 0.6 the ball passes inside the volume, which reaches to x = 1, yet clears the post,
  // whose half width of 0.1 plus the ball's radius comes to 0.35. A hit on the post would spoil
  // the checks for no collision and unchanged speed.
  ball.transform().setPosition({0.6f, 0, -3});
  auto& rb = *ball.getComponent<Rigidbody>();
  rb.useGravity = false;
  auto& ballLog = ball.addComponent<ContactLog>();
  steps(1);
  rb.setVelocity({0, 0, 5});
  // At 5 m/s the ball covers about 10 m, from z = -3 to about 7. It overlaps the volume from -0.75
  // to 0.75, some 0.3 s or 15 steps, so stays must come between the enter and the exit.
  engine.runSeconds(2.0);

  EXPECT_EQ(ballLog.count("triggerEnter"), 1);
  EXPECT_EQ(ballLog.count("triggerExit"), 1);
  EXPECT_GT(ballLog.count("triggerStay"), 0);
  EXPECT_LT(ballLog.indexOf("triggerEnter"), ballLog.indexOf("triggerExit"));
  EXPECT_EQ(ballLog.first("triggerEnter")->other, "GoalVolume");
  EXPECT_EQ(volumeLog.count("triggerEnter"), 1);
  EXPECT_EQ(volumeLog.count("triggerExit"), 1);
  EXPECT_EQ(volumeLog.first("triggerEnter")->other, "Ball");
  EXPECT_EQ(ballLog.count("enter"), 0);  // no contact response, no collision
  EXPECT_NEAR(rb.velocity().z, 5.0f, 1e-3f);
  EXPECT_GT(ball.transform().position().z, 3.0f);
  EXPECT_TRUE(postLog.entries.empty());
}

TEST_F(Physics3dTest, ForceModesChangeVelocityAsDocumented) {
  // The torque flag picks both the call that is made and the velocity that is read back, so linear
  // and angular cases share one loop.
  struct Case {
    const char* name;
    ForceMode mode;
    bool torque;
    Vec3 input;
    Vec3 expected;  // velocity (or angular velocity) after one step
  };
  // Mass 2, sphere of radius 0.5: inertia 0.4 m r^2 = 0.2.
  const float dt = Clock::kFixedDeltaTime;
  // With a 0.02 s step, a force of 10 on mass 2 gives 10 * 0.02 / 2 = 0.1 m/s, while the same
  // impulse gives 10 / 2 = 5. A torque of 1 gives 0.02 / 0.2 = 0.1 rad/s, and as an impulse 1 /
  // 0.2 = 5.
  const Case cases[] = {
      {"force acts for one step", ForceMode::Force, false, {10, 0, 0}, {10 * dt / 2, 0, 0}},
      {"impulse acts at once", ForceMode::Impulse, false, {10, 0, 0}, {5, 0, 0}},
      {"velocity change ignores mass", ForceMode::VelocityChange, false, {0, 3, 0}, {0, 3, 0}},
      {"acceleration ignores mass", ForceMode::Acceleration, false, {0, 0, 10}, {0, 0, 10 * dt}},
      {"torque for one step", ForceMode::Force, true, {0, 1, 0}, {0, 1 * dt / 0.2f, 0}},
      {"torque impulse", ForceMode::Impulse, true, {0, 1, 0}, {0, 5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& o = makeBall(c.name, {0, 10, 0}, 0.5f, 2.0f);
    auto& rb = *o.getComponent<Rigidbody>();
    // Gravity and angular drag would add their own change to the velocity within the step and hide
    // the one being measured.
    rb.useGravity = false;
    rb.angularDrag = 0;
    // The calls are made one by one here because the push has to fall between the sync and the
    // step.
    physics.syncTransforms();
    if (c.torque)
      rb.addTorque(c.input, c.mode);
    else
      rb.addForce(c.input, c.mode);
    physics.step(dt);
    const Vec3 v = c.torque ? rb.angularVelocity() : rb.velocity();
    EXPECT_NEAR(v.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(v.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(v.z, c.expected.z, 1e-4f);
    // Every case puts its ball at the same spot, so the old one must be gone, with a frame run
    // after the destroy, before the next is made.
    scene.destroy(o);
    engine.runFrames(1);
  }
}

TEST_F(Physics3dTest, SwitchingKinematicAndBackDiscardsMotion) {
  GameObject& ball = makeBall("Ball", {0, 5, 0});
  auto& rb = *ball.getComponent<Rigidbody>();
  steps(1);
  rb.setVelocity({3, 1, 0});
  rb.setAngularVelocity({0, 2, 0});
  rb.setKinematic(true);
  // No step runs between the two switches, so the motion has to be dropped by the switching itself
  // and not by a step spent kinematic.
  rb.setKinematic(false);
  EXPECT_EQ(rb.velocity(), Vec3(0.0f));
  EXPECT_EQ(rb.angularVelocity(), Vec3(0.0f));

  rb.setKinematic(true);
  const Vec3 held = ball.transform().position();
  engine.runFrames(30);
  EXPECT_EQ(ball.transform().position(), held);  // a kinematic body ignores gravity
  rb.setKinematic(false);
  engine.runFrames(30);
  EXPECT_LT(ball.transform().position().y, held.y - 0.5f);
}

TEST_F(Physics3dTest, AngularSpeedIsClampedAfterEachStep) {
  struct Case {
    float maxAngular;
    float spin;
    float expected;
  };
  // The first case is over its limit and is cut from 50 to 7. The other two are under theirs, 50
  // of 70 and 10 of 25, and must come through unchanged.
  for (const Case c :
       {Case{7.0f, 50.0f, 7.0f}, Case{70.0f, 50.0f, 50.0f}, Case{25.0f, 10.0f, 10.0f}}) {
    SCOPED_TRACE(c.maxAngular);
    GameObject& o = makeBall("Spinner", {0, 10, 0});
    auto& rb = *o.getComponent<Rigidbody>();
    rb.useGravity = false;
    rb.angularDrag = 0;
    rb.maxAngularVelocity = c.maxAngular;
    physics.syncTransforms();
    rb.setAngularVelocity({0, c.spin, 0});
    physics.step(Clock::kFixedDeltaTime);
    EXPECT_NEAR(glm::length(rb.angularVelocity()), c.expected, 1e-3f);
    scene.destroy(o);
    engine.runFrames(1);
  }
}

TEST_F(Physics3dTest, MovingTheTwistWindowSwingsThePartIntoIt) {
  // A held hip and a leg hanging from it, twisting about x as a kick does.
  GameObject& hip = scene.create("Hip");
  hip.transform().setPosition({0, 2, 0});
  hip.addComponent<BoxCollider>().size = {0.6f, 0.4f, 0.4f};
  auto& hipBody = hip.addComponent<Rigidbody>();
  hipBody.setMass(10);
  hipBody.setKinematic(true);

  GameObject& leg = scene.create("Leg");
  leg.transform().setPosition({0, 1.45f, 0});
  leg.addComponent<BoxCollider>().size = {0.2f, 0.7f, 0.2f};
  auto& legBody = leg.addComponent<Rigidbody>();
  legBody.setMass(2);
  legBody.maxAngularVelocity = 70;
  auto& joint = leg.addComponent<CharacterJoint>();
  joint.connectedBody = &hipBody;
  // In the leg's own space this is the top of its 0.7 m box: 1.45 + 0.35 = 1.8 in the world, which
  // is also the hip's underside, 2 - 0.2. The socket therefore starts closed, with no error for
  // the joint to correct.
  joint.anchor = {0, 0.35f, 0};
  joint.lowTwistLimit.limit = -5;
  joint.highTwistLimit.limit = 5;

  engine.runSeconds(0.5);
  ASSERT_TRUE(joint.built());
  EXPECT_NEAR(joint.twistAngle(), 0.0f, 5.5f);

  // The leg hangs near 0 degrees, so the whole window now lies beyond it and the limits alone must
  // swing it round. Between these two lines the low limit is above the high one; no step runs
  // until both are set.
  joint.lowTwistLimit.limit = 98;
  joint.highTwistLimit.limit = 100;
  engine.runSeconds(1.0);
  EXPECT_GT(joint.twistAngle(), 95.0f);
  EXPECT_LT(joint.twistAngle(), 103.0f);
  // A positive twist about +x turns the hanging foot towards -z; the socket holds.
  EXPECT_LT(legBody.position().z, -0.2f);
  // The anchor, carried through the leg's present pose, must still meet the hip's underside at y =
  // 1.8 to within 2 cm after the swing.
  EXPECT_LT(glm::length(leg.transform().transformPoint(joint.anchor) - Vec3(0, 1.8f, 0)), 0.02f);

  // Set back as a kick does it: a copy of each limit changed and put back whole.
  SoftJointLimit low = joint.lowTwistLimit;
  low.limit = -5;
  joint.lowTwistLimit = low;
  SoftJointLimit high = joint.highTwistLimit;
  high.limit = 5;
  joint.highTwistLimit = high;
  engine.runSeconds(1.0);
  EXPECT_NEAR(joint.twistAngle(), 0.0f, 8.0f);
}

// A body destroyed in play lets go of the joints that held on to it; a whole scene torn down,
// joints and the bodies they hold in any order, lets go of everything without a search.
TEST_F(Physics3dTest, ADestroyedBodyLetsGoOfItsJointsAndATornDownSceneOfAllOfThem) {
  for (const bool jointFirst : {true, false}) {
    // Each pass has its own engine, destroyed at the end of the loop body while the first joint is
    // still connected. That is the teardown half of the test: it has no check of its own and
    // passes by finishing.
    Engine e{std::make_unique<MemoryPrefs>()};
    auto part = [&](const char* name, float y) -> Rigidbody& {
      GameObject& o = e.scene().create(name);
      o.transform().setPosition({0, y, 0});
      o.addComponent<BoxCollider>().size = {0.3f, 0.3f, 0.3f};
      return o.addComponent<Rigidbody>();
    };
    // Built in both orders: the scene goes last built first.
    GameObject* holder = nullptr;
    if (jointFirst) holder = &e.scene().create("Holder");
    Rigidbody& hip = part("Hip", 2.0f);
    if (!jointFirst) holder = &e.scene().create("Holder");
    holder->transform().setPosition({0, 1.5f, 0});
    holder->addComponent<BoxCollider>().size = {0.3f, 0.3f, 0.3f};
    holder->addComponent<Rigidbody>();
    auto& joint = holder->addComponent<CharacterJoint>();
    joint.connectedBody = &hip;
    Rigidbody& other = part("Other", 3.0f);
    // A second joint on the same holder, tied to another body, shows that destroying that body
    // clears the joint that held it and leaves its neighbour built and connected.
    auto& second = holder->addComponent<CharacterJoint>();
    second.connectedBody = &other;
    e.runSeconds(0.1);
    ASSERT_TRUE(joint.built());
    e.scene().destroy(other.gameObject());
    e.runFrames(1);
    EXPECT_EQ(second.connectedBody, nullptr) << jointFirst;
    EXPECT_EQ(joint.connectedBody, &hip) << jointFirst;
    EXPECT_TRUE(joint.built()) << jointFirst;
  }
}

TEST_F(Physics3dTest, BouncinessSetDuringTheFallDecidesTheBounce) {
  // Each bounce gets a world of its own, so both start from the same state. The result is the
  // highest gap between the ball's underside and the ground in the second after the first touch.
  auto peakAfterBounce = [&](float bounciness) {
    Engine e{std::make_unique<MemoryPrefs>()};
    GameObject& ground = e.scene().create("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().size = {20, 1, 20};
    GameObject& ball = e.scene().create("Ball");
    ball.transform().setPosition({0, 2, 0});
    auto& sphere = ball.addComponent<SphereCollider>();
    sphere.radius = 0.25f;
    sphere.material = std::make_shared<PhysicMaterial>();
    auto& rb = ball.addComponent<Rigidbody>();
    auto& log = ball.addComponent<ContactLog>();
    e.runSeconds(0.2);
    sphere.material->bounciness = bounciness;  // the shared material, changed in flight
    e.runUntil([&] { return log.count("enter") > 0; }, 3.0);
    float peak = 0.0f;
    for (int i = 0; i < 60; ++i) {
      e.runFrames(1);
      peak = std::max(peak, ball.transform().position().y - 0.25f);
    }
    (void)rb;
    return peak;
  };
  const float dead = peakAfterBounce(0.0f);
  const float lively = peakAfterBounce(1.0f);  // averaged with the ground's 0: half the speed back
  EXPECT_LT(dead, 0.05f);
  // The ball's underside falls 1.75 m. Half the speed back means a quarter of the height, about
  // 0.44 m, which lies between the bounds; an unaveraged bounciness of 1 would return nearly all
  // of it.
  EXPECT_GT(lively, 0.3f);
  EXPECT_LT(lively, 1.0f);
}

TEST_F(Physics3dTest, ComponentOrderDoesNotMatter) {
  enum class Order { ColliderFirst, BodyFirst, ColliderOnChild };
  makeGround();
  float x = -6;
  for (Order order : {Order::ColliderFirst, Order::BodyFirst, Order::ColliderOnChild}) {
    SCOPED_TRACE(static_cast<int>(order));
    GameObject& o = scene.create("Crate");
    o.transform().setPosition({x, 2, 0});
    x += 3;
    Rigidbody* rb = nullptr;
    BoxCollider* box = nullptr;
    if (order == Order::ColliderFirst) {
      box = &o.addComponent<BoxCollider>();
      rb = &o.addComponent<Rigidbody>();
    } else if (order == Order::BodyFirst) {
      rb = &o.addComponent<Rigidbody>();
      box = &o.addComponent<BoxCollider>();
    } else {
      rb = &o.addComponent<Rigidbody>();
      // The collider sits on a child without a body, so it must attach to the Rigidbody of the
      // parent.
      GameObject& child = scene.create("CrateShell", &o);
      box = &child.addComponent<BoxCollider>();
    }
    box->size = {0.5f, 0.5f, 0.5f};
    // The log is on the body's object even when the collider is on the child, so contacts of a
    // child's collider have to be reported there too.
    auto& log = o.addComponent<ContactLog>();
    engine.runSeconds(1.5);
    EXPECT_EQ(box->attachedRigidbody(), rb);
    EXPECT_NEAR(o.transform().position().y, 0.25f, 0.03f);
    EXPECT_EQ(log.count("enter"), 1);
  }
  // The crates stay in the scene, 3 m apart, until the end. The ground has no Rigidbody, which
  // leaves exactly the three crates.
  EXPECT_EQ(physics.bodyCount(), 3);
}

TEST_F(Physics3dTest, LeavingTheWorldWhileTouchingDeliversExit) {
  enum class Leave { Destroy, Deactivate, DisableCollider };
  for (Leave leave : {Leave::Destroy, Leave::Deactivate, Leave::DisableCollider}) {
    SCOPED_TRACE(static_cast<int>(leave));
    Engine e{std::make_unique<MemoryPrefs>()};
    GameObject& ground = e.scene().create("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().size = {20, 1, 20};
    // The log is on the ground because the ball may be destroyed or inactive by the time its exit
    // is due.
    auto& groundLog = ground.addComponent<ContactLog>();
    GameObject& ball = e.scene().create("Ball");
    ball.transform().setPosition({0, 0.3f, 0});
    ball.addComponent<SphereCollider>().radius = 0.25f;
    ball.addComponent<Rigidbody>();
    e.runSeconds(0.5);
    ASSERT_EQ(groundLog.count("enter"), 1);
    if (leave == Leave::Destroy)
      e.scene().destroy(ball);
    else if (leave == Leave::Deactivate)
      ball.setActive(false);
    else
      ball.getComponent<SphereCollider>()->setEnabled(false);
    // Two frames are about 0.03 s, so the exit has to follow promptly on the ball's leaving,
    // whichever way it left.
    e.runFrames(2);
    ASSERT_EQ(groundLog.count("exit"), 1);
    EXPECT_EQ(groundLog.first("exit")->other, "Ball");
    const size_t seen = groundLog.entries.size();
    e.runSeconds(0.5);
    EXPECT_EQ(groundLog.entries.size(), seen);  // nothing more from a body that left
  }
}

TEST_F(Physics3dTest, CallbackDeactivatingTheOtherObjectIsSafe) {
  GameObject& ground = makeGround();
  ground.addComponent<DeactivateOnTouch>();
  auto& groundLog = ground.addComponent<ContactLog>();
  GameObject& ball = makeBall("Ball", {0, 1, 0});
  auto& ballLog = ball.addComponent<ContactLog>();
  engine.runSeconds(1.5);
  EXPECT_FALSE(ball.activeInHierarchy());
  // The ground's callback switches the ball off in the middle of the delivery. The ground's own
  // log still hears that enter, then one exit because the ball has left, and no stay in between.
  ASSERT_EQ(groundLog.count("enter"), 1);
  EXPECT_EQ(groundLog.count("exit"), 1);
  EXPECT_EQ(groundLog.count("stay"), 0);
  EXPECT_EQ(ballLog.count("enter"), 0);  // its object went inactive before its turn
}

TEST_F(Physics3dTest, ShapesFollowTheObjectsScale) {
  makeGround();
  GameObject& head = makeBall("Head", {0, 2, 0});
  // The collider's radius stays 0.25; the scale of 2 makes it 0.5 in the world, which is the
  // resting height expected. Back at scale 1 the ball has to drop onto its smaller sphere.
  head.transform().setLocalScale(Vec3(2.0f));
  engine.runSeconds(1.5);
  EXPECT_NEAR(head.transform().position().y, 0.5f, 0.03f);
  head.transform().setLocalScale(Vec3(1.0f));  // shrunk in play: the sphere shrinks with it
  engine.runSeconds(1.0);
  EXPECT_NEAR(head.transform().position().y, 0.25f, 0.03f);
}

TEST_F(Physics3dTest, CodeMovingAnAncestorTeleportsTheBody) {
  GameObject& holder = scene.create("Holder");
  GameObject& ball = makeBall("Ball", {0, 0, 0});
  ball.setParent(&holder);
  auto& rb = *ball.getComponent<Rigidbody>();
  rb.useGravity = false;
  steps(1);
  // Only the parent is moved, so the ball's local transform stays the same. The body must follow
  // the change in world pose, and the step must not write the old pose back over it.
  holder.transform().setPosition({4, 5, 6});
  steps(1);
  EXPECT_NEAR(glm::length(rb.position() - Vec3(4, 5, 6)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(ball.transform().position() - Vec3(4, 5, 6)), 0.0f, 1e-4f);
}

// Moves another object in its fixed update, once.
class MoveInFixedUpdate : public ComponentT<MoveInFixedUpdate> {
 public:
  GameObject* target = nullptr;
  Vec3 to{0.0f};
  void fixedUpdate() override {
    // The target doubles as the switch: null means nothing to do, and it is cleared after the move
    // so that later steps leave the object to the physics.
    if (!target) return;
    target->transform().setPosition(to);
    target = nullptr;
  }
};

TEST_F(Physics3dTest, ABodyMovedInTheFixedUpdateStepsFromThere) {
  GameObject& ball = makeBall("Ball", {0, 0, 0});
  auto& rb = *ball.getComponent<Rigidbody>();
  rb.useGravity = false;
  rb.setVelocity({0, 0, 1});
  auto& mover = scene.create("Mover").addComponent<MoveInFixedUpdate>();
  engine.runFrames(3);
  const Vec3 before = rb.position();
  mover.to = before + Vec3(5, 0, 0);
  mover.target = &ball;
  // Frames of 0.005 s are a quarter of a step, so no frame can contain two. The loop stops right
  // after the single step whose fixed update made the move.
  const double stepsAt = engine.clock().fixedTime();
  while (engine.clock().fixedTime() == stepsAt) engine.runFrames(1, 0.005);  // one step
  // One step of 1 m/s from where the fixed update put it, and its pose read back at once.
  const Vec3 want = mover.to + Vec3(0, 0, Clock::kFixedDeltaTime);
  EXPECT_NEAR(glm::length(rb.position() - want), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(ball.transform().position() - want), 0.0f, 1e-4f);
}

TEST_F(Physics3dTest, CenterOfMassMovesWithoutMovingTheObject) {
  GameObject& o = scene.create("Body");
  o.transform().setPosition({1, 3, 0});
  o.addComponent<BoxCollider>().size = {1, 2, 1};
  auto& rb = o.addComponent<Rigidbody>();
  rb.useGravity = false;
  steps(1);
  // The offset is in the body's own space: 3 - 0.8 puts the centre of mass at y = 2.2, while the
  // object's position must stay at y = 3.
  rb.setCenterOfMass({0, -0.8f, 0});
  EXPECT_NEAR(glm::length(rb.position() - Vec3(1, 3, 0)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(rb.worldCenterOfMass() - Vec3(1, 2.2f, 0)), 0.0f, 1e-5f);
  // A push off the centre of mass turns the body about that centre.
  rb.addForceAtPosition({0, 0, 1}, rb.worldCenterOfMass() + Vec3(0, 1, 0), ForceMode::Impulse);
  // A push along +z applied 1 m above the centre gives a torque of (0,1,0) x (0,0,1) = (1,0,0), so
  // the spin is about +x. No step is run: an impulse shows in the velocities at once.
  EXPECT_GT(rb.angularVelocity().x, 0.0f);
  EXPECT_NEAR(rb.velocity().z, 1.0f, 1e-5f);
}

TEST_F(Physics3dTest, AColliderSettingChangedInPlayIsReadAtTheNextStepThoughNothingMoved) {
  GameObject& post = scene.create("Post");
  auto& box = post.addComponent<BoxCollider>();  // a 1 m cube at the origin
  GameObject& spare = scene.create("Spare");
  spare.transform().setPosition({50, 0, 0});
  auto& wide = spare.addComponent<BoxCollider>();
  wide.size = Vec3(4.0f);
  wide.center = Vec3(0, 1, 0);
  steps(2);
  // Casts a ray down from y = 10 over the post and turns the distance into the height of the
  // surface it meets, or -1 when it meets nothing.
  const auto top = [&] {
    RaycastHit hit;
    return physics.raycast({0, 10, 0}, {0, -1, 0}, 20, &hit) ? 10.0f - hit.distance : -1.0f;
  };
  EXPECT_NEAR(top(), 0.5f, 1e-3f);
  // The post's transform never changes in this test, so the new setting itself has to be noticed.
  // A 4 m cube at the origin has its top at 2, and moving its centre up by 1 raises that to 3.
  box.size = wide.size;  // copied from another collider's setting
  steps(1);
  EXPECT_NEAR(top(), 2.0f, 1e-3f);
  box.center = wide.center;
  steps(1);
  EXPECT_NEAR(top(), 3.0f, 1e-3f);
  box.isTrigger = true;
  steps(1);
  EXPECT_EQ(top(), -1.0f);  // a trigger now, which rays pass through
}

TEST_F(Physics3dTest, RaycastSkipsTriggers) {
  makeGround();
  GameObject& volume = scene.create("Volume");
  volume.transform().setPosition({0, 2, 0});
  auto& box = volume.addComponent<BoxCollider>();
  // The default 1 m cube at y = 2 lies across the ray. Were it hit, the distance from y = 5 would
  // be 2.5 and not the 5 down to the ground.
  box.isTrigger = true;
  steps(1);
  RaycastHit hit;
  ASSERT_TRUE(physics.raycast({0, 5, 0}, {0, -1, 0}, 10, &hit));
  EXPECT_EQ(&hit.collider->gameObject(), scene.find("Ground"));
  EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
  EXPECT_FALSE(physics.raycast({0, 5, 0}, {0, 1, 0}, 10, &hit));
  // A direction of zero length has nowhere to go and must count as a miss.
  EXPECT_FALSE(physics.raycast({0, 5, 0}, {0, 0, 0}, 10, &hit));
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

TEST_F(Physics3dTest, ANonFiniteValueIsIgnoredAndLoggedOncePerPlace) {
  // The log and the memory of what has been reported are shared by the whole process, so both are
  // reset here, or an earlier test could change the counts.
  Log::instance().clear();
  forgetFiniteGuards();
  GameObject& ball = makeBall("Ball", {0, 1, 0});
  auto& rb = *ball.getComponent<Rigidbody>();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto lines = [](const std::string& part) {
    int n = 0;
    for (const std::string& l : Log::instance().lines()) n += l.find(part) != std::string::npos;
    return n;
  };
  // Both bad values are offered fifty times with a step after each pair. One line for each method
  // on this ball shows that repeats are silent, and the finite position and velocity at the end
  // show that neither value reached the body.
  for (int i = 0; i < 50; ++i) {
    rb.addForce({nan, 0, 0});
    rb.setVelocity({0, std::numeric_limits<float>::infinity(), 0});
    steps(1);
  }
  EXPECT_EQ(lines("Rigidbody.addForce on 'Ball'"), 1);
  EXPECT_EQ(lines("Rigidbody.setVelocity on 'Ball'"), 1);
  EXPECT_TRUE(std::isfinite(rb.position().y));
  EXPECT_TRUE(std::isfinite(rb.velocity().y));
}

}  // namespace
}  // namespace tv
