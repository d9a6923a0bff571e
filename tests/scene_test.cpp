/*
 * Tests an engine's object scene: lookup by name and tag, world poses, the order of component
 * callbacks, teardown, and copying of object trees. Small recording components push a word into a
 * shared string vector at each callback, and a test compares the whole vector with the expected
 * sequence after running a set number of frames. The fixture gives each test its own Engine with
 * preferences in memory, so no state passes between tests. Destruction and physics steps happen
 * while frames run, so a test has to advance the engine before it checks their results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"

using namespace tv;

namespace {

// Stays silent while out is null, so callbacks that run inside addComponent, before a test can set
// the pointer, leave no entry. value carries data for the copy test. recordFixed can be cleared
// where a test should not depend on whether a frame owes a physics step.
struct Recorder : ComponentT<Recorder> {
  std::vector<std::string>* out = nullptr;
  int value = 0;
  bool recordFixed = true;
  void rec(const char* s) {
    if (out) out->push_back(s);
  }
  void awake() override { rec("awake"); }
  void onEnable() override { rec("enable"); }
  void start() override { rec("start"); }
  void fixedUpdate() override {
    if (recordFixed) rec("fixed");
  }
  void update() override { rec("update"); }
  void lateUpdate() override { rec("late"); }
  void onDisable() override { rec("disable"); }
  void onDestroy() override { rec("destroy"); }
};

// Only lateUpdate, declared in a class between the component and Component.
struct LateBase : Component {
  std::vector<std::string>* out = nullptr;
  void lateUpdate() override {
    if (out) out->push_back("late only");
  }
};
// Inherits its override from LateBase, so a phase must be found even when the component's own
// class declares nothing.
struct LateOnly : ComponentT<LateOnly, LateBase> {};
struct UpdateOnly : ComponentT<UpdateOnly> {
  std::vector<std::string>* out = nullptr;
  void update() override {
    if (out) out->push_back("update only");
  }
};
// Overrides a single trigger callback, which is enough to set the whole kTriggerCalls value.
struct HearsTriggers : ComponentT<HearsTriggers> {
  void onTriggerExit2D(Collider2D&) override {}
};
// Checked at compile time. Recorder also overrides awake, start and the enable and destroy
// callbacks, but those add no bits: the mask holds the phases run each frame or step, and trigger
// calls.
static_assert(phasesOverriddenBy<Recorder>() ==
              (kFixedUpdatePhase | kUpdatePhase | kLateUpdatePhase));
static_assert(phasesOverriddenBy<HearsTriggers>() == kTriggerCalls);
static_assert(phasesOverriddenBy<LateOnly>() == kLateUpdatePhase);
static_assert(phasesOverriddenBy<UpdateOnly>() == kUpdatePhase);

class SceneTest : public ::testing::Test {
 protected:
  std::vector<std::string> log;  // outlives the engine: components record into it until teardown
  Engine engine{std::make_unique<MemoryPrefs>()};
  Scene& scene = engine.scene();
};

TEST_F(SceneTest, FindsByNameAndTagOnlyActiveObjects) {
  GameObject& a = scene.create("Head_jnt");
  a.setTag("player1_1");
  GameObject& b = scene.create("Head_jnt");
  b.setTag("player1_1");
  GameObject& root = scene.create("root");
  GameObject& child = scene.create("child", &root);
  child.setTag("player1_1");

  EXPECT_EQ(scene.find("Head_jnt"), &a);
  EXPECT_EQ(scene.findGameObjectsWithTag("player1_1").size(), 3u);
  // With the first match inactive the search moves on to the next object of the same name.
  a.setActive(false);
  EXPECT_EQ(scene.find("Head_jnt"), &b);
  root.setActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  EXPECT_EQ(scene.find("child"), nullptr);
  EXPECT_EQ(scene.findIncludingInactive("child"), &child);
  // Of the three tagged objects, a is off itself and child is hidden by its inactive root, which
  // leaves b.
  EXPECT_EQ(scene.findGameObjectsWithTag("player1_1").size(), 1u);
  b.setTag("other");
  EXPECT_EQ(scene.findWithTag("player1_1"), nullptr);
  EXPECT_EQ(scene.find("missing"), nullptr);
}

TEST_F(SceneTest, EulerAnglesRoundTripInTheGameOrder) {
  // At an x of 90 or 270 the other two angles are not unique, so the test compares rotations, not
  // the angles that went in.
  const Vec3 cases[] = {{0, 0, 0},   {30, 0, 0},   {350, 0, 0},  {10, 20, 30}, {300, 45, 10},
                        {0, 180, 0}, {80, 270, 5}, {90, 10, 20}, {270, 0, 0}};
  for (Vec3 e : cases) {
    const Vec3 back = eulerFromQuat(quatFromEuler(e));
    EXPECT_EQ(eulerXFromQuat(quatFromEuler(e)), back.x);  // the pitch alone is the same value
    const Quat q1 = quatFromEuler(e), q2 = quatFromEuler(back);
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1; its
    // absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(q1, q2)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
  }
  // A forward lean about x reads back as the same pitch angle, a backward one as 360 minus it.
  EXPECT_NEAR(eulerFromQuat(quatFromEuler({25, 0, 0})).x, 25.0f, 1e-3f);
  EXPECT_NEAR(eulerFromQuat(quatFromEuler({-25, 0, 0})).x, 335.0f, 1e-3f);
  // Positive rotation about x tips the up axis towards +z.
  EXPECT_GT((quatFromEuler({30, 0, 0}) * Vec3(0, 1, 0)).z, 0.4f);
}

TEST_F(SceneTest, WorldPoseFollowsTheParent) {
  GameObject& parent = scene.create("p");
  GameObject& child = scene.create("c", &parent);
  child.transform().setLocalPosition({0, 1, 0});
  parent.transform().setPosition({2, 0, 0});
  parent.transform().setEulerAngles({0, 0, 90});
  // A quarter turn about z takes the child's local (0,1,0) to (-1,0,0); adding the parent's
  // (2,0,0) gives (1,0,0).
  const Vec3 wp = child.transform().position();
  EXPECT_NEAR(wp.x, 1.0f, 1e-5f);
  EXPECT_NEAR(wp.y, 0.0f, 1e-5f);
  child.transform().setPosition({5, 5, 5});
  EXPECT_NEAR(glm::distance(child.transform().position(), Vec3(5, 5, 5)), 0.0f, 1e-4f);
  // Leaving the parent must rewrite the local pose so that the world position stays where it was.
  child.setParent(nullptr);
  EXPECT_NEAR(glm::distance(child.transform().position(), Vec3(5, 5, 5)), 0.0f, 1e-4f);
}

TEST_F(SceneTest, LifecycleRunsInEngineOrder) {
  GameObject& o = scene.create("o");
  auto& r = o.addComponent<Recorder>();
  r.out = &log;  // awake and enable already ran during addComponent
  log.clear();
  engine.runFrames(2);
  // 1/60 s frames: the first frame owes no physics step yet, the second one does.
  EXPECT_EQ(log, (std::vector<std::string>{"start", "update", "late", "fixed", "update", "late"}));
  log.clear();
  // Switching off and on again repeats disable and enable but not awake or start. The destroy call
  // adds nothing to the log yet, because it takes effect during the next frame.
  o.setActive(false);
  o.setActive(true);
  scene.destroy(o);
  EXPECT_EQ(log, (std::vector<std::string>{"disable", "enable"}));
  engine.runFrames(1);
  // Looks at the last entry alone, so the check does not depend on which phases that frame still
  // ran before the destruction.
  EXPECT_EQ(log.back(), "destroy");
  EXPECT_EQ(scene.find("o"), nullptr);
}

// A scene goes in the reverse order it was built: the last object first, an object's last
// component first, each disabled before it is destroyed; its routines end with it.
TEST(SceneTeardown, GoesInTheReverseOrderOfBuildingAndEndsEveryRoutine) {
  // Unlike Recorder it uses out without a null check, so add must set the pointer before anything
  // disables or destroys the component.
  struct Named : ComponentT<Named> {
    std::vector<std::string>* out = nullptr;
    std::string name;
    void onDisable() override { out->push_back("disable " + name); }
    void onDestroy() override { out->push_back("destroy " + name); }
  };
  std::vector<std::string> log;
  bool routineEnded = false;
  {
    // The engine lives in an inner block while log and routineEnded sit outside it, so what its
    // destructor does can still be read afterwards.
    Engine e{std::make_unique<MemoryPrefs>()};
    auto add = [&](GameObject& o, const char* name) -> Named& {
      auto& c = o.addComponent<Named>();
      c.out = &log;
      c.name = name;
      return c;
    };
    GameObject& root = e.scene().create("root");
    Named& first = add(root, "root.a");
    add(root, "root.b");
    GameObject& child = e.scene().create("child", &root);
    add(child, "child.a");
    GameObject& idle = e.scene().create("idle");
    // Its disable call happens here and is cleared from the log later, so teardown gives idle.a a
    // destroy entry without a second disable.
    add(idle, "idle.a").setEnabled(false);
    struct Ends {
      bool* ended;
      ~Ends() { *ended = true; }
    };
    // The flag's address is passed as a parameter, not captured: the coroutine frame keeps its
    // parameters, while the lambda object is gone at the end of this statement.
    first.startRoutine("forever", [](bool* ended) -> Routine {
      // The loop below never finishes, so this destructor can run only when the suspended
      // coroutine's frame is destroyed.
      const Ends ends{ended};
      for (;;) co_await NextFrame{};
    }(&routineEnded));
    e.runFrames(2);
    ASSERT_TRUE(first.isRoutineRunning("forever"));
    log.clear();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"destroy idle.a", "disable child.a", "destroy child.a",
                                           "disable root.b", "destroy root.b", "disable root.a",
                                           "destroy root.a"}));
  EXPECT_TRUE(routineEnded);
}

TEST_F(SceneTest, EachPhaseVisitsTheComponentsThatOverrideItInAttachOrder) {
  GameObject& o = scene.create("o");
  o.addComponent<UpdateOnly>().out = &log;
  o.addComponent<Recorder>().out = &log;
  o.addComponent<LateOnly>().out = &log;
  GameObject& later = scene.create("later");
  auto& second = later.addComponent<UpdateOnly>();
  second.out = &log;
  log.clear();
  engine.runFrames(1);
  // Phases are the outer order and attachment the inner one: both UpdateOnly components and the
  // Recorder update before any lateUpdate runs. LateOnly is attached before the second UpdateOnly
  // yet is heard after it.
  EXPECT_EQ(log, (std::vector<std::string>{"start", "update only", "update", "update only", "late",
                                           "late only"}));
  log.clear();
  second.setEnabled(false);
  engine.runFrames(1);
  // The second frame owes a physics step, hence "fixed" first. The disabled component drops out,
  // leaving one "update only".
  EXPECT_EQ(log, (std::vector<std::string>{"fixed", "update only", "update", "late", "late only"}));
}

TEST_F(SceneTest, KeptWorldPoseFollowsEveryWayAnAncestorMoves) {
  GameObject& root = scene.create("root");
  GameObject& mid = scene.create("mid", &root);
  GameObject& leaf = scene.create("leaf", &mid);
  mid.transform().setLocalPosition({0, 1, 0});
  leaf.transform().setLocalPosition({0, 0, 2});
  struct Move {
    const char* what;
    void (*apply)(Transform& root, Transform& mid);
  };
  // The moves add up, each starting from the pose the one before left. Detaching mid comes last
  // because after it the root no longer affects the leaf.
  const Move moves[] = {
      {"root moved",
       [](Transform& r, Transform&) {
         r.setPosition({3, 0, 0});
       }},
      {"root turned",
       [](Transform& r, Transform&) {
         r.setEulerAngles({0, 90, 0});
       }},
      {"mid scaled",
       [](Transform&, Transform& m) {
         m.setLocalScale({2, 1, 0.5f});
       }},
      {"mid written by physics",
       [](Transform&, Transform& m) {
         m.setWorldPoseFromPhysics({1, 2, 3}, quatFromEuler({0, 0, 30}));
       }},
      {"mid taken off the root", [](Transform&, Transform& m) { m.setParent(nullptr); }},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.what);
    (void)leaf.transform().position();  // keep the chain's world pose before the move
    m.apply(root.transform(), mid.transform());
    // What the chain gives, worked out from the local poses alone.
    Mat4 expected(1.0f);
    // Climbs from the leaf, putting each ancestor's translate, rotate, scale product on the left,
    // so the root's ends up outermost. Once mid is detached the walk ends there.
    for (const Transform* t = &leaf.transform(); t; t = t->parent())
      expected = glm::translate(Mat4(1.0f), t->localPosition()) *
                 glm::mat4_cast(t->localRotation()) * glm::scale(Mat4(1.0f), t->localScale()) *
                 expected;
    EXPECT_LT(glm::distance(leaf.transform().position(), Vec3(expected[3])), 1e-4f);
    // Going out to world space and back also checks the inverse, which would fail if it were left
    // over from before the move.
    const Vec3 back = leaf.transform().inverseTransformPoint(
        leaf.transform().transformPoint(Vec3(0.3f, -0.2f, 0.7f)));
    EXPECT_LT(glm::distance(back, Vec3(0.3f, -0.2f, 0.7f)), 1e-4f);
  }
}

TEST_F(SceneTest, KeptObjectGivesWhatFindGives) {
  // Holds a name and is asked again after each change, so both a stale hit and a stale miss would
  // show up.
  KeptObject kept("ball");
  EXPECT_EQ(kept.get(scene), nullptr);  // none yet
  EXPECT_EQ(kept.get(scene), nullptr);  // still none: the miss is kept until a name is given
  GameObject& renamed = scene.create("other");
  EXPECT_EQ(kept.get(scene), nullptr);
  renamed.setName("ball");
  EXPECT_EQ(kept.get(scene), &renamed);  // a rename gives the name as well as a new object
  scene.destroy(renamed);
  engine.runFrames(1);
  EXPECT_EQ(kept.get(scene), nullptr);
  GameObject& first = scene.create("ball");
  EXPECT_EQ(kept.get(scene), &first);
  first.setActive(false);
  EXPECT_EQ(kept.get(scene), nullptr);
  GameObject& second = scene.create("ball");
  EXPECT_EQ(kept.get(scene), &second);  // the kept one is inactive: another of the name
  first.setActive(true);
  // Both balls are active now, and the earlier one is the answer, as with find.
  EXPECT_EQ(kept.get(scene), &first);
  scene.destroy(first);
  engine.runFrames(1);
  EXPECT_EQ(kept.get(scene), &second);  // found again once the kept one is gone
}

TEST_F(SceneTest, InactiveObjectAwakesOnFirstActivation) {
  GameObject& o = scene.create("o");
  o.setActive(false);
  // Adding to an inactive object puts off awake and enable, so out is set in time to record them,
  // unlike in the lifecycle test.
  auto& r = o.addComponent<Recorder>();
  r.out = &log;
  r.recordFixed = false;
  engine.runFrames(1);
  EXPECT_TRUE(log.empty());
  o.setActive(true);
  engine.runFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"awake", "enable", "start", "update", "late"}));
}

TEST_F(SceneTest, InstantiateCopiesTheTreeWithItsComponents) {
  GameObject& templ = scene.create("smoke");
  templ.setTag("fx");
  GameObject& part = scene.create("puff", &templ);
  part.transform().setLocalPosition({0, 1, 0});
  auto& r = part.addComponent<Recorder>();
  r.value = 42;
  r.recordFixed = false;
  templ.setActive(false);  // a template lies inactive in the scene
  // This on and off cycle leaves the template's own component already awake; the copy must still
  // run its own awake and start.
  templ.setActive(true);
  // The pointer is copied with the component, so the copy writes to the same log. The inactive
  // template adds nothing to it.
  r.out = &log;
  templ.setActive(false);
  log.clear();

  GameObject& copy = scene.instantiate(templ, {3, 0, 0}, identityQuat());
  copy.setActive(true);
  EXPECT_EQ(copy.tag(), "fx");
  ASSERT_EQ(copy.transform().children().size(), 1u);
  GameObject& puff = copy.transform().children()[0]->gameObject();
  auto* rc = puff.getComponent<Recorder>();
  ASSERT_NE(rc, nullptr);
  EXPECT_NE(rc, &r);
  EXPECT_EQ(rc->value, 42);
  // The copy's root stands at (3,0,0) unrotated, so the child's local (0,1,0) lands at (3,1,0).
  EXPECT_NEAR(glm::distance(puff.transform().position(), Vec3(3, 1, 0)), 0.0f, 1e-5f);
  engine.runFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"awake", "enable", "start", "update", "late"}));
  scene.destroy(copy, 0.5);
  engine.runSeconds(0.4);
  // The template's own puff is inactive and cannot be found, so a hit here is the copy's. It is
  // there at 0.4 s and gone by 0.6 s, either side of the 0.5 s delay.
  EXPECT_NE(scene.find("puff"), nullptr);
  engine.runSeconds(0.2);
  EXPECT_EQ(scene.find("puff"), nullptr);
}

}  // namespace
