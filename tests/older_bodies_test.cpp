// The 2D physics layer and the two older bodies on it, through the real engine and Box2D.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "content/GameScene.h"
#include "content/OlderBodies.h"
#include "content/SceneData.h"
#include "olderbodies/PlayerController.h"
#include "olderbodies/PlayerScript.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics2d.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "presentation/effectController.h"

namespace tv {
namespace {

// Signed lean in degrees, -180..180, of a z angle in 0..360.
float signedAngle(float a) { return a > 180.0f ? a - 360.0f : a; }

// ---- The 2D physics layer ---------------------------------------------------------------------

class ContactLog2D : public ComponentT<ContactLog2D> {
 public:
  // One recorded callback. The trigger handlers fill in only kind and other, so their entries keep
  // zero contacts and a zero normal.
  struct Entry {
    std::string kind;
    std::string other;
    size_t contacts = 0;
    Vec2 normal{0.0f};
  };
  // Kept in order of arrival, so back() is the latest callback this object received.
  std::vector<Entry> entries;

  int count(const std::string& kind) const {
    return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                          [&](const Entry& e) { return e.kind == kind; }));
  }
  // The pointer leads into the vector, so use it before the engine runs again: the next callback
  // may grow the vector and move its entries. It is null when no entry of that kind was recorded.
  const Entry* first(const std::string& kind) const {
    for (const Entry& e : entries)
      if (e.kind == kind) return &e;
    return nullptr;
  }

  void onCollisionEnter2D(const Collision2D& c) override { add("enter", c); }
  void onCollisionStay2D(const Collision2D& c) override { add("stay", c); }
  void onCollisionExit2D(const Collision2D& c) override { add("exit", c); }
  void onTriggerEnter2D(Collider2D& o) override {
    entries.push_back({"triggerEnter", o.gameObject().name()});
  }
  void onTriggerStay2D(Collider2D& o) override {
    entries.push_back({"triggerStay", o.gameObject().name()});
  }
  void onTriggerExit2D(Collider2D& o) override {
    entries.push_back({"triggerExit", o.gameObject().name()});
  }

 private:
  void add(const char* kind, const Collision2D& c) {
    Entry e{kind, c.gameObject ? c.gameObject->name() : "?", c.contacts.size()};
    // Only the first contact's normal is kept. An exit can arrive with no contacts, and then the
    // normal stays zero instead of reading past an empty list.
    if (!c.contacts.empty()) e.normal = c.contacts[0].normal;
    entries.push_back(e);
  }
};

class Physics2DTest : public ::testing::Test {
 protected:
  // Declared before scene, which is a reference into it; members are initialised in declaration
  // order, so swapping the two would bind scene to an engine that does not exist yet.
  Engine engine{std::make_unique<MemoryPrefs>()};
  Scene& scene = engine.scene();

  GameObject& floor() {
    GameObject& g = scene.create("Floor");
    // Half the height of 1 below the origin, so the floor's top surface lies at y = 0 and heights
    // in the tests read as heights above the floor.
    g.transform().setPosition({0, -0.5f, 0});
    g.addComponent<BoxCollider2D>().size = {20, 1};
    return g;
  }
  GameObject& box(const std::string& name, Vec2 at, float mass = 1.0f) {
    GameObject& b = scene.create(name);
    b.transform().setPosition(Vec3(at, 0.0f));
    b.addComponent<Rigidbody2D>().setMass(mass);
    // Half a unit on each side, so a box at rest on the floor has its centre at y = 0.25.
    b.addComponent<BoxCollider2D>().size = {0.5f, 0.5f};
    return b;
  }
};

TEST_F(Physics2DTest, ABoxOnTheFloorReportsEnterStayAndExitToBothObjects) {
  GameObject& f = floor();
  GameObject& b = box("Box", {0, 1});
  auto& floorLog = f.addComponent<ContactLog2D>();
  auto& boxLog = b.addComponent<ContactLog2D>();

  ASSERT_TRUE(engine.runUntil([&] { return boxLog.count("enter") > 0; }, 3.0));
  ASSERT_GT(boxLog.first("enter")->contacts, 0u);
  EXPECT_EQ(boxLog.first("enter")->other, "Floor");
  EXPECT_GT(boxLog.first("enter")->normal.y, 0.9f);  // from the floor towards the box
  // The floor has heard the same first contact by the time the box has. Each side gets the normal
  // pointing towards itself, so the floor's y is the opposite of the box's.
  ASSERT_EQ(floorLog.count("enter"), 1);
  EXPECT_EQ(floorLog.first("enter")->other, "Box");
  EXPECT_LT(floorLog.first("enter")->normal.y, -0.9f);

  engine.runSeconds(1.0);
  EXPECT_EQ(boxLog.count("enter"), 1);
  EXPECT_EQ(boxLog.count("exit"), 0);  // a resting box does not chatter
  // At 0.02 s a step, one second holds about 50 steps with a stay in each; more than 40 leaves
  // room for the first and last ones.
  EXPECT_GT(boxLog.count("stay"), 40);
  EXPECT_NEAR(b.transform().position().y, 0.25f, 0.02f);

  // Moving the transform directly lifts the box clear without any push. The few frames after it
  // give the physics a step in which to notice the parting and report the exit.
  b.transform().setPosition({0, 4, 0});
  engine.runFrames(3);
  EXPECT_EQ(boxLog.count("exit"), 1);
  EXPECT_EQ(floorLog.count("exit"), 1);
  EXPECT_EQ(floorLog.entries.back().contacts, 0u);
}

TEST_F(Physics2DTest, ABodyFallsThroughATriggerAndBothHearEnterThenExit) {
  GameObject& zone = scene.create("Zone");
  zone.transform().setPosition({0, 2, 0});
  auto& t = zone.addComponent<BoxCollider2D>();
  // The zone covers y from 1.5 to 2.5. The box starts at 4 with no floor beneath, so within the
  // run it has to enter at the top and leave at the bottom.
  t.size = {2, 1};
  t.isTrigger = true;
  auto& zoneLog = zone.addComponent<ContactLog2D>();
  GameObject& b = box("Box", {0, 4});
  auto& boxLog = b.addComponent<ContactLog2D>();
  engine.runSeconds(1.5);
  EXPECT_LT(b.transform().position().y, 0.0f);  // no push from a trigger
  for (ContactLog2D* log : {&zoneLog, &boxLog}) {
    EXPECT_EQ(log->count("triggerEnter"), 1);
    EXPECT_GT(log->count("triggerStay"), 0);
    EXPECT_EQ(log->count("triggerExit"), 1);
    EXPECT_EQ(log->count("enter"), 0);
  }
  EXPECT_EQ(boxLog.first("triggerEnter")->other, "Zone");
  EXPECT_EQ(zoneLog.first("triggerEnter")->other, "Box");
}

TEST_F(Physics2DTest, AForceActsForOneStepAnImpulseAtOnce) {
  engine.physics2d().setGravity({0, 0});
  auto& rb = *box("Box", {0, 0}, 2.0f).getComponent<Rigidbody2D>();
  // With neither drag nor gravity, the velocities come from the applied force alone: the impulse
  // gives 10 / 2 = 5 at once, the plain force 10 * 0.02 / 2 = 0.1 after its step.
  rb.drag = 0.0f;
  rb.addForce({10, 0}, ForceMode2D::Impulse);
  EXPECT_NEAR(rb.velocity().x, 5.0f, 1e-5f);
  rb.setVelocity({0, 0});
  // The default mode is a continuous force that is dropped after one step. Were it kept for later
  // steps, the velocity would go on growing past 0.1.
  rb.addForce({10, 0});
  engine.runFrames(2);  // the first frame of a run holds one step
  EXPECT_NEAR(rb.velocity().x, 10.0f * 0.02f / 2.0f, 1e-4f);
}

TEST_F(Physics2DTest, AHingeMotorTurnsAtItsSpeedInDegreesPerSecondUpToItsLimit) {
  struct Case {
    float speed;
    bool limited;
    float angleAfterOneSecond;
    float bodyRotation;
  };
  // The joint angle is signed while the body's rotation is reported in 0..360, so a turn of -90
  // reads as 270 on the body. In the last case the motor still pushes at 90 degrees per second but
  // the upper limit holds it at 45.
  for (Case c : {Case{90, false, 90, 90}, Case{-90, false, -90, 270}, Case{90, true, 45, 45}}) {
    // A new engine for each case, in place of the fixture's, so no wheel starts with the angle or
    // the motion of the one before.
    Engine e{std::make_unique<MemoryPrefs>()};
    e.physics2d().setGravity({0, 0});
    GameObject& wheel = e.scene().create("Wheel");
    wheel.addComponent<Rigidbody2D>();
    wheel.addComponent<CircleCollider2D>();
    auto& j = wheel.addComponent<HingeJoint2D>();
    j.useMotor = true;
    j.motor = {c.speed, 1000.0f};
    j.useLimits = c.limited;
    j.limits = {0, 45};
    e.runSeconds(1.0);
    // One step at 90 degrees per second turns 1.8 degrees, so the tolerance of 2.5 allows the run
    // to be one step longer or shorter than a second.
    EXPECT_NEAR(j.jointAngle(), c.angleAfterOneSecond, 2.5f) << c.speed;
    EXPECT_NEAR(wheel.getComponent<Rigidbody2D>()->rotation(), c.bodyRotation, 2.5f) << c.speed;
    EXPECT_NEAR(wheel.transform().eulerAngles().z, c.bodyRotation, 2.5f) << c.speed;
    EXPECT_NEAR(wheel.transform().position().x, 0.0f, 1e-3f);
  }
}

TEST_F(Physics2DTest, AnOffsetCentreOfMassHangsBelowAHingeAtTheOrigin) {
  GameObject& bar = scene.create("Bar");
  auto& rb = bar.addComponent<Rigidbody2D>();
  bar.addComponent<BoxCollider2D>().size = {2, 0.2f};
  // Damping takes the energy out of the swing; without it the bar would still be swinging like a
  // pendulum when the angle is checked after 8 seconds.
  rb.angularDrag = 2.0f;
  rb.setCenterOfMass({1, 0});
  bar.addComponent<HingeJoint2D>();  // at the object origin, held to the world
  EXPECT_NEAR(rb.worldCenterOfMass().x, 1.0f, 1e-4f);
  engine.runSeconds(8.0);
  // The centre of mass sits 1 to the right of the hinge. A quarter turn clockwise, -90 or 270,
  // brings it straight below, at y = -1.
  EXPECT_NEAR(rb.rotation(), 270.0f, 3.0f);  // the heavy end points down
  EXPECT_NEAR(rb.worldCenterOfMass().y, -1.0f, 0.05f);
}

TEST_F(Physics2DTest, SwitchingKinematicAndBackDiscardsTheMotion) {
  GameObject& b = box("Box", {0, 5});
  auto& rb = *b.getComponent<Rigidbody2D>();
  engine.runSeconds(0.5);
  // Half a second of free fall gives about -4.9, so there is real motion for the switch to
  // discard.
  ASSERT_LT(rb.velocity().y, -3.0f);
  rb.setKinematic(true);
  EXPECT_EQ(rb.velocity(), Vec2(0.0f));
  const float held = b.transform().position().y;
  engine.runSeconds(0.5);
  EXPECT_FLOAT_EQ(b.transform().position().y, held);
  b.transform().setPosition({2, 6, 0});  // code moves a kinematic body
  engine.runFrames(2);
  EXPECT_NEAR(rb.position().y, 6.0f, 1e-5f);
  // The velocity from before the switch must not come back here. The last check then shows that
  // gravity takes hold of the body again from rest.
  rb.setKinematic(false);
  EXPECT_EQ(rb.velocity(), Vec2(0.0f));
  engine.runSeconds(0.3);
  EXPECT_LT(b.transform().position().y, 6.0f);
}

// ---- The older bodies ---------------------------------------------------------------------------

// One engine with the data of the older bodies, an effect sound player and the builders.
struct Rig {
  explicit Rig(uint64_t seed = 1) : engine(std::make_unique<MemoryPrefs>(), seed) {
    // The log is one instance shared by the whole process, and tests read its last line, so lines
    // left by an earlier rig have to go.
    Log::instance().clear();
    GameObject& fx = engine.scene().create("effectSource");
    fx.addComponent<AudioSource>();
    auto& ec = fx.addComponent<effectController>();
    auto clip = std::make_shared<AudioClip>();
    // The tests count one-shots by this clip name. The samples are only a short constant signal;
    // their content is never checked.
    clip->name = "Jump";
    clip->samples.assign(441, 0.1f);
    ec.Jump = clip;
  }

  Engine engine;
  // Each rig loads its own tuning, so a test may change a value for itself, but it must do so
  // before calling the builders, which read it.
  OlderBodiesTuning tuning = loadOlderBodiesTuning(assetsDir());

  RecordingAudioBackend& audio() { return static_cast<RecordingAudioBackend&>(engine.audio()); }
  GameObject& kicker(const std::string& name, Vec2 spot) {
    return buildKicker(engine.scene(), tuning, name, spot);
  }
  GameObject& puncher(Vec2 spot) { return buildPuncher(engine.scene(), tuning, "Puncher", spot); }

  // Stands the figure at that lean, every part at rest.
  static void lean(GameObject& root, float degrees) {
    root.transform().setRotation(glm::angleAxis(degrees * kDeg2Rad, Vec3(0, 0, 1)));
    // Every part is stopped, not only the root: a limb still moving would pass its momentum
    // through the hinges and turn the body, and the lean measured afterwards would not come from
    // the torque alone.
    for (Rigidbody2D* rb : root.getComponentsInChildren<Rigidbody2D>()) {
      rb->setVelocity(Vec2(0.0f));
      rb->setAngularVelocity(0.0f);
    }
  }
  static float angle(GameObject& root) { return root.transform().eulerAngles().z; }
  // The figure's vertical momentum and its mass: its limbs only push each other.
  static std::pair<float, float> upMomentum(GameObject& root) {
    float p = 0.0f, m = 0.0f;
    for (Rigidbody2D* part : root.getComponentsInChildren<Rigidbody2D>()) {
      p += part->mass() * part->velocity().y;
      m += part->mass();
    }
    return {p, m};
  }
  // The hinge driving that part: on the part, or on the body with the part as its connected body.
  static HingeJoint2D& hingeOf(GameObject& root, const std::string& path) {
    Transform* t = &root.transform();
    size_t from = 0;
    // Walks the path one name at a time. For "RightArm/Leg1", 13 characters long, it finds
    // RightArm, sets from to 9, finds Leg1, then sets from to 14, past the end, and stops. A
    // missing name makes t null and ends the walk early.
    while (t && from <= path.size()) {
      const size_t slash = path.find('/', from);
      t = t->find(path.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
      from = slash == std::string::npos ? path.size() + 1 : slash + 1;
    }
    if (!t) throw std::runtime_error("no part " + path);
    // The part's own hinge is tried first. Only when it has none are the root's hinges searched
    // for the one connected to this part, which is how the kicker's arms are found.
    if (auto* j = t->gameObject().getComponent<HingeJoint2D>()) return *j;
    for (HingeJoint2D* j : root.getComponents<HingeJoint2D>())
      if (j->connectedBody && &j->connectedBody->gameObject() == &t->gameObject()) return *j;
    throw std::runtime_error("no hinge for " + path);
  }
};

// Far enough up that a figure falling for the second or so these tests last comes nowhere near the
// ground.
constexpr Vec2 kHighUp{-6.0f, 40.0f};

TEST(OlderBodies, HoldingSpaceInTheAirSwingsTheMotorsButGivesNoJump) {
  Rig rig;
  buildOlderGround(rig.engine.scene(), rig.tuning);
  GameObject& body = rig.kicker("BluePlayer1", kHighUp);
  auto& pc = *body.getComponent<PlayerController>();
  HingeJoint2D& leg = Rig::hingeOf(body, "RightLeg");
  rig.engine.runSeconds(0.3);
  // Starting from a foot on the ground would allow a jump and make the rest of the test
  // meaningless.
  ASSERT_FALSE(pc.leftOnGround || pc.rightOnGround);
  const float restAngle = leg.jointAngle();
  rig.audio().clear();

  // The figure's momentum changes by gravity alone.
  const auto [p0, mass] = Rig::upMomentum(body);
  // Measured on the physics clock, not the frame clock, because gravity changes the momentum only
  // in whole steps, and three frames need not hold a whole number of them.
  const double t0 = rig.engine.clock().fixedTime();
  rig.engine.input().press(Key::Space);
  rig.engine.runFrames(3);
  const float fell = static_cast<float>(rig.engine.clock().fixedTime() - t0) * 9.81f * mass;
  ASSERT_GT(fell, 0.0f);
  // The expected loss is time * 9.81 * mass. The hinges' motors push the limbs and the body
  // equally in opposite directions, so they cancel in the sum, and a jump would show as an upward
  // excess.
  EXPECT_NEAR(Rig::upMomentum(body).first, p0 - fell, 0.05f);
  EXPECT_FALSE(pc.jumpOnCD);
  EXPECT_EQ(rig.audio().countOneShots("Jump"), 0u);
  EXPECT_FLOAT_EQ(leg.motor.motorSpeed, -1100.0f);
  rig.engine.runSeconds(0.3);
  EXPECT_LT(leg.jointAngle(), restAngle - 50.0f);  // the leg swung out to its kick limit

  rig.engine.input().release(Key::Space);
  rig.engine.runSeconds(0.3);
  EXPECT_FLOAT_EQ(leg.motor.motorSpeed, 1100.0f);
  EXPECT_NEAR(leg.jointAngle(), restAngle, 3.0f);
}

TEST(OlderBodies, WithItsFeetDownSpaceJumpsOnceAndTheCooldownEndsAfterATenthOfASecond) {
  Rig rig;
  buildOlderGround(rig.engine.scene(), rig.tuning);
  GameObject& body = rig.kicker("BluePlayer1", rig.tuning.kicker.spot);
  auto& pc = *body.getComponent<PlayerController>();
  rig.engine.runSeconds(1.0);
  ASSERT_TRUE(pc.leftOnGround && pc.rightOnGround);
  const float y0 = body.transform().position().y;
  // Drops whatever sounded while the figure settled, so the counts below start with the press.
  rig.audio().clear();

  Input& in = rig.engine.input();
  in.press(Key::Space);
  rig.engine.runFrames(1);
  const double pressedAt = rig.engine.clock().time();
  EXPECT_TRUE(pc.jumpOnCD);
  EXPECT_EQ(rig.audio().countOneShots("Jump"), 1u);
  // The force acts in the next step: the feet are still down, and only the cooldown stops a
  // second jump.
  ASSERT_TRUE(pc.leftOnGround || pc.rightOnGround);
  // Called directly because Space is already held and a second key press cannot happen. With the
  // feet still down, this call would jump again if the cooldown did not refuse it.
  pc.KickHold();
  rig.engine.runFrames(2);
  // One push of ziplama_factor for a 0.02 s step, less a step or two of gravity; two would double
  // it.
  const float push = rig.tuning.ziplamaFactor * 0.02f;
  EXPECT_NEAR(Rig::upMomentum(body).first, push, 0.2f * push);
  EXPECT_EQ(rig.audio().countOneShots("Jump"), 1u);
  ASSERT_TRUE(rig.engine.runUntil([&] { return !pc.jumpOnCD; }, 0.5));
  // The cooldown is only seen at frame boundaries, so it may appear up to one frame late: between
  // 0.1 and about 0.117 seconds.
  EXPECT_GE(rig.engine.clock().time() - pressedAt, 0.1 - 1e-6);
  EXPECT_LT(rig.engine.clock().time() - pressedAt, 0.1 + 1.0 / 60.0 + 1e-6);

  float top = y0;
  bool left = false;
  rig.engine.runUntil(
      [&] {
        // The condition also samples: it tracks the highest point and latches left once both feet
        // are off. Without the latch, the run would end at once while the feet are still down from
        // before the take-off.
        top = std::max(top, body.transform().position().y);
        left = left || !(pc.leftOnGround || pc.rightOnGround);
        return left && (pc.leftOnGround || pc.rightOnGround);
      },
      3.0);
  EXPECT_TRUE(left);
  EXPECT_GT(top - y0, 0.3f);
  EXPECT_EQ(rig.audio().countOneShots("Jump"), 1u);  // Space still held: no jump on landing

  // Landed and cooled down, the next press jumps again.
  in.release(Key::Space);
  rig.engine.runSeconds(0.5);
  in.press(Key::Space);
  rig.engine.runFrames(1);
  EXPECT_EQ(rig.audio().countOneShots("Jump"), 2u);
}

TEST(OlderBodies, KickHoldAndReleaseSetTheMotorSpeedsByColourAndRole) {
  // g = -1100. Only goalkeepers drive their arms; a striker's arm hinges keep the scene's motor.
  struct Case {
    const char* name;
    bool hold;
    float leg;
    float arms;
    float armTorque;
  };
  // Blue kicks with leg speed g and goalkeeper arms at -1.4 g, that is -1100 and 1540. Red has
  // every sign turned round, and so does release against hold. Strikers' arms stay at 0 in every
  // case.
  const Case cases[] = {
      {"BluePlayer1", true, -1100, 1540, 70}, {"BluePlayer1", false, 1100, -1540, 70},
      {"RedPlayer1", true, 1100, -1540, 70},  {"RedPlayer1", false, -1100, 1540, 70},
      {"BluePlayer2", true, -1100, 0, 70},    {"RedPlayer2", true, 1100, 0, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.hold ? " hold" : " release"));
    Rig rig;
    GameObject& body = rig.kicker(c.name, kHighUp);
    auto& pc = *body.getComponent<PlayerController>();
    rig.engine.runSeconds(0.2);  // past the start-up press and release
    if (c.hold)
      pc.KickHold();
    else
      pc.KickRelease();
    HingeJoint2D& leg = Rig::hingeOf(body, "RightLeg");
    EXPECT_FLOAT_EQ(leg.motor.motorSpeed, c.leg);
    EXPECT_FLOAT_EQ(leg.motor.maxMotorTorque, 400.0f);
    for (const char* arm : {"LeftArm", "RightArm"}) {
      HingeJoint2D& j = Rig::hingeOf(body, arm);
      EXPECT_EQ(&j.gameObject(), &body) << arm;  // the arm hinges sit on the body
      EXPECT_FLOAT_EQ(j.motor.motorSpeed, c.arms) << arm;
      EXPECT_FLOAT_EQ(j.motor.maxMotorTorque, c.armTorque) << arm;
    }
    EXPECT_EQ(pc.hingeJoints.size(), 5u);
    // The leg follows its motor against the limit on that side (the red rig is mirrored).
    rig.engine.runSeconds(0.3);
    // The product is positive only when the angle has turned the way the motor drives: a speed of
    // -1100 needs a negative angle.
    EXPECT_GT(leg.jointAngle() * c.leg, 0.0f) << leg.jointAngle();
    // A held kick swings far out, while a release drives the leg back against the limit near its
    // rest position, so only a few degrees can be asked of it.
    EXPECT_GT(std::abs(leg.jointAngle()), c.hold ? 50.0f : 2.0f);
  }
}

// Leans a weightless figure, at rest, with a foot flagged down or not, and gives its lean after
// that long. Without the flag no torque acts, so the two runs differ by the torque alone.
struct LeanRun {
  float before = 0.0f;
  float after = 0.0f;
  float spin = 0.0f;  // degrees per second at the end
};

LeanRun leanRun(bool puncher, float lean, bool footDown, double seconds) {
  Rig rig;
  // No gravity and no ground, so the figure neither falls nor touches anything, and the foot flag
  // has to be set by hand below.
  rig.engine.physics2d().setGravity({0, 0});
  GameObject& body = puncher ? rig.puncher({0, 0}) : rig.kicker("BluePlayer1", {0, 0});
  rig.engine.runSeconds(0.5);  // the limbs settle against their limits
  Rig::lean(body, lean);
  if (puncher)
    body.getComponent<PlayerScript>()->leftOnGraund = footDown;
  else
    body.getComponent<PlayerController>()->leftOnGround = footDown;
  rig.engine.runFrames(2);
  LeanRun r;
  // The signed angle turns 330 into -30, and abs makes it 30, so leans to either side are compared
  // as a distance from upright.
  r.before = std::abs(signedAngle(Rig::angle(body)));
  rig.engine.runSeconds(seconds);
  r.after = std::abs(signedAngle(Rig::angle(body)));
  r.spin = std::abs(body.getComponent<Rigidbody2D>()->angularVelocity());
  return r;
}

TEST(OlderBodies, TheKickersBalanceTorqueLeansItBackEitherWayWhileAFootIsDown) {
  for (float lean : {30.0f, 330.0f}) {
    SCOPED_TRACE(lean);
    const LeanRun down = leanRun(false, lean, true, 0.3);
    const LeanRun up = leanRun(false, lean, false, 0.3);
    // Checked against its own start and against the run without the flag, so a drift towards
    // upright that needs no torque cannot pass for righting.
    EXPECT_LT(down.after, down.before - 3.0f);
    EXPECT_LT(down.after, up.after - 3.0f);
    EXPECT_LE(down.spin, 60.0f);
  }
}

TEST(OlderBodies, ThePuncherRightsItselfOnlyFromLeansShortOfAHundredDegrees) {
  struct Case {
    float lean;
    bool righted;
  };
  // 261 and 259 are -99 and -101 as signed leans, so the boundary at 100 degrees is tried just
  // inside and just outside on both sides.
  for (Case c : {Case{30, true}, Case{330, true}, Case{99, true}, Case{261, true}, Case{101, false},
                 Case{180, false}, Case{259, false}}) {
    SCOPED_TRACE(c.lean);
    // Both runs use the same seed and the same sequence of steps, and differ only in the flag.
    // That is why the results can be required to be exactly equal when no torque acts.
    const LeanRun down = leanRun(true, c.lean, true, 0.5);
    const LeanRun up = leanRun(true, c.lean, false, 0.5);
    if (c.righted)
      EXPECT_LT(down.after, up.after - 2.0f);
    else
      EXPECT_EQ(down.after, up.after);  // not the least torque
    // The self-righting holds the spin to 20 deg/s before each step.
    EXPECT_LE(down.spin, 30.0f);
  }
}

TEST(OlderBodies, ThePuncherOnTheFloorStandsBackUpFromAThirtyDegreeLean) {
  for (float lean : {30.0f, 330.0f}) {
    SCOPED_TRACE(lean);
    Rig rig;
    buildOlderGround(rig.engine.scene(), rig.tuning);
    GameObject& body = rig.puncher(rig.tuning.puncher.spot);
    Rig::lean(body, lean);
    // Here the foot flags come from real contact with the ground, unlike in leanRun, so this
    // covers the whole chain from touching the floor to standing upright.
    rig.engine.runSeconds(4.0);
    EXPECT_LT(std::abs(signedAngle(Rig::angle(body))), 5.0f);
    EXPECT_TRUE(body.getComponent<PlayerScript>()->onGraound);
  }
}

TEST(OlderBodies, AfterAPunchArrivesSelfRightingStopsForOneToThreeSeconds) {
  std::set<int> sleptMs;
  for (uint64_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    Rig rig(seed);
    rig.engine.physics2d().setGravity({0, 0});
    GameObject& body = rig.puncher({0, 0});
    auto& ps = *body.getComponent<PlayerScript>();
    rig.engine.runSeconds(0.5);
    Rig::lean(body, 30);
    // The flag is set and the lean is within reach of righting, so the sleep is the only thing
    // left that can hold the torque back.
    ps.leftOnGraund = true;
    ps.PunchArrived();
    rig.engine.runFrames(1);
    // Read one frame after the punch, so the measured sleep may come out a frame short; the lower
    // bound allows for that.
    const double from = rig.engine.clock().time();
    const float held = Rig::angle(body);
    EXPECT_TRUE(ps.sleepOnGraund);
    ASSERT_TRUE(rig.engine.runUntil([&] { return !ps.sleepOnGraund; }, 3.5));
    const double slept = rig.engine.clock().time() - from;
    EXPECT_GE(slept, 1.0 - 1.0 / 60.0);
    EXPECT_LE(slept, 3.0 + 1.0 / 60.0);
    EXPECT_NEAR(Rig::angle(body), held, 0.5f);  // no righting while asleep
    rig.engine.runSeconds(0.5);
    EXPECT_LT(signedAngle(Rig::angle(body)), signedAngle(held) - 2.0f);
    sleptMs.insert(static_cast<int>(slept * 1000.0));
  }
  // Whole milliseconds go into a set, so more than one entry means that at least two seeds drew
  // different pauses.
  EXPECT_GT(sleptMs.size(), 1u);  // the pause is drawn, not fixed
}

TEST(OlderBodies, RightArrowThrowsAndPullsTheArmsAndHopsThePuncher) {
  for (int sign : {1, -1}) {
    SCOPED_TRACE(sign);
    Rig rig;
    // Must precede the building of the puncher. The sign multiplies every motor speed, so with -1
    // a rest speed of -100 becomes 100 and a hit of 900 becomes -900.
    rig.tuning.sign = sign;
    buildOlderGround(rig.engine.scene(), rig.tuning);
    GameObject& body = rig.puncher(rig.tuning.puncher.spot);
    auto& ps = *body.getComponent<PlayerScript>();
    auto& rb = *body.getComponent<Rigidbody2D>();
    rig.engine.runSeconds(1.0);
    ASSERT_TRUE(ps.onGraound);
    const float s = static_cast<float>(sign);
    struct Arm {
      const char* path;
      float rest, hit, pull;
    };
    const Arm arms[] = {{"RightArm/Leg1", -100, 900, -1000},
                        {"RightArm", 100, -1000, 1000},
                        {"LeftArm/Leg1", -100, 900, -1000},
                        {"LeftArm", 100, -1000, 1000}};
    for (const Arm& a : arms) {
      HingeJoint2D& j = Rig::hingeOf(body, a.path);
      EXPECT_TRUE(j.useMotor) << a.path;  // the right arm's motors were switched on at start
      EXPECT_FLOAT_EQ(j.motor.motorSpeed, a.rest * s) << a.path;
      EXPECT_FLOAT_EQ(j.motor.maxMotorTorque, 100.0f) << a.path;
    }
    // Remembered because a punch flips this flag from whatever it was; the check is for the
    // change, not for a particular value.
    const bool lor = ps.lor;
    rig.engine.input().press(Key::Right);
    rig.engine.runFrames(1);
    EXPECT_TRUE(ps.punching);
    EXPECT_NE(ps.lor, lor);
    for (const Arm& a : arms)
      EXPECT_FLOAT_EQ(Rig::hingeOf(body, a.path).motor.motorSpeed, a.hit * s) << a.path;
    rig.engine.runFrames(2);
    EXPECT_GT(rb.velocity().y, 1.5f);  // the hop off the ground

    rig.engine.input().release(Key::Right);
    rig.engine.runFrames(1);
    EXPECT_FALSE(ps.punching);
    for (const Arm& a : arms)
      EXPECT_FLOAT_EQ(Rig::hingeOf(body, a.path).motor.motorSpeed, a.pull * s) << a.path;
    // Stops the test here when there is no mouth, as the next line dereferences it.
    ASSERT_NE(ps.mouth, nullptr);
    EXPECT_EQ(ps.mouth->getComponent<MeshRenderer>()->material.texture, ps.mouths[1]);
  }
}

TEST(OlderBodies, TheGroundFlagsFollowTheFloorOfTheirOwnTag) {
  // The kicker's feet know "Ground", the puncher's legs "ground": neither takes the other.
  struct Case {
    bool kicker;
    const char* floorTag;
    bool down;
  };
  for (Case c : {Case{true, "Ground", true}, Case{true, "ground", false},
                 Case{false, "ground", true}, Case{false, "Ground", false}}) {
    SCOPED_TRACE(std::string(c.kicker ? "kicker on " : "puncher on ") + c.floorTag);
    Rig rig;
    Scene& scene = rig.engine.scene();
    GameObject& floor = scene.create("Floor");
    floor.setTag(c.floorTag);
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider2D>().size = {12, 1};
    GameObject& body = c.kicker ? rig.kicker("BluePlayer2", {0, rig.tuning.kicker.spot.y})
                                : rig.puncher({0, rig.tuning.puncher.spot.y});
    // Reads the puncher through its methods and the kicker through its fields, and gives both as a
    // left and right pair so that one set of checks serves both figures.
    auto flags = [&] {
      if (c.kicker) {
        auto& pc = *body.getComponent<PlayerController>();
        return std::pair(pc.leftOnGround, pc.rightOnGround);
      }
      auto& ps = *body.getComponent<PlayerScript>();
      return std::pair(ps.LeftOnGraund(), ps.RightOnGraound());
    };
    rig.engine.runSeconds(1.0);
    EXPECT_EQ(flags(), std::pair(c.down, c.down));
    if (!c.kicker) {
      // The log was cleared when this case's rig was made, so the last line cannot come from an
      // earlier case.
      EXPECT_EQ(Log::instance().lines().back(), c.down ? "True" : "False");
    }

    // Lifted clear of the floor, both flags drop; back down, they return.
    const Vec3 at = body.transform().position();
    body.transform().setPosition(at + Vec3(0, 2, 0));
    rig.engine.runFrames(3);
    EXPECT_EQ(flags(), std::pair(false, false));
    if (!c.kicker) {
      EXPECT_EQ(Log::instance().lines().back(), "False");
    }
    // A drop of 2 units takes about 0.64 seconds, which leaves more than a second for the figure
    // to settle on its feet.
    rig.engine.runSeconds(2.0);
    EXPECT_EQ(flags(), std::pair(c.down, c.down));
  }
}

TEST(OlderBodies, TheirDataFileNamesItsFaults) {
  // The process id keeps test processes running side by side from writing over each other's file.
  const auto dir =
      std::filesystem::temp_directory_path() / ("trelvado-older-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  struct Case {
    const char* text;
    const char* mentions;
  };
  for (Case c :
       {Case{"{", "not valid JSON"}, Case{"{}", "ground"},
        Case{R"({"ground":{"pieces":[{"name":"g","tag":"Ground","center":[0,0],"size":[1,-1]}]}})",
             "ground.pieces[0].size"}}) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(dir / "older_bodies.json") << c.text;
    try {
      loadOlderBodiesTuning(dir);
      ADD_FAILURE() << c.text;
    } catch (const std::runtime_error& e) {
      // The message must lead to the fault: the missing section by name, or the full path with its
      // index, here the first piece's size with its height of -1.
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
  }
  std::filesystem::remove_all(dir);
  // With the directory gone the file cannot be opened, and that too must throw rather than give
  // default values.
  EXPECT_THROW(loadOlderBodiesTuning(dir), std::runtime_error);
}

TEST(OlderBodies, TheMatchSceneHoldsNoOlderBodies) {
  Engine engine{std::make_unique<MemoryPrefs>()};
  buildGameScene(engine);
  // Run before counting, so that a body or collider added only once the scene is running would be
  // caught as well.
  engine.runFrames(2);
  EXPECT_EQ(engine.physics2d().bodyCount(), 0);
  EXPECT_EQ(engine.physics2d().colliderCount(), 0);
}

}  // namespace
}  // namespace tv
