/*
 * Checks how a scene finds objects by name, tag and child name, and components by type. The
 * optional forms return a pointer that may be null; the checked ones return a reference or throw a
 * runtime_error naming what is missing. A helper turns that throw into text, so a test can compare
 * whole messages, with an empty text meaning success. The first tests use a small hand-made scene,
 * and the last two run the real game scene to see that a missing object is named and that a
 * computer match misses none.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "match/MatchLaunch.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "support/GameFixture.h"

using namespace tv;

namespace {

struct Probe : ComponentT<Probe> {};
struct Other : ComponentT<Other> {};
// Also counts as an Other, so a lookup for Other can return a Special.
struct Special : ComponentT<Special, Other> {};

// What a lookup threw, or "" when it found what it looked for.
std::string failureOf(const std::function<void()>& lookup) {
  // Catches runtime_error and what derives from it; a throw of another kind goes on to the test
  // framework and fails the test.
  try {
    lookup();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

// Holds one object for each kind of lookup: tagged with a component, parent with child, inactive,
// and destroyed. The scene reference is bound to the engine before the constructor body uses it.
class CheckedLookupTest : public ::testing::Test {
 protected:
  CheckedLookupTest() {
    GameObject& main = scene.create("MainObj");
    main.addComponent<Probe>();
    main.setTag("GameController");
    GameObject& body = scene.create("BluePlayer1");
    scene.create("Head_jnt", &body);
    scene.create("Pitch").setActive(false);
    scene.create("Gone");
    scene.destroy(*scene.find("Gone"));
    engine.runFrames(1);
  }
  Engine engine{std::make_unique<MemoryPrefs>()};
  Scene& scene = engine.scene();
};

TEST_F(CheckedLookupTest, EachCheckedFormNamesWhatIsMissing) {
  struct Case {
    const char* what;
    std::function<void(Scene&)> lookup;
    const char* message;
  };
  // An inactive object gets a message of its own, different from an absent one. A destroyed object
  // counts as absent, even when inactive ones are allowed.
  const Case cases[] = {
      {"absent name", [](Scene& s) { s.require("SoccerBall"); },
       R"(scene: no object named "SoccerBall")"},
      {"destroyed object", [](Scene& s) { s.require("Gone"); }, R"(scene: no object named "Gone")"},
      {"inactive object", [](Scene& s) { s.require("Pitch"); },
       R"(scene: object "Pitch" is inactive)"},
      {"absent name, inactive allowed", [](Scene& s) { s.requireIncludingInactive("Gone"); },
       R"(scene: no object named "Gone")"},
      {"absent tag", [](Scene& s) { s.requireWithTag("effectSource"); },
       R"(scene: no active object tagged "effectSource")"},
      {"absent component", [](Scene& s) { s.require("MainObj").require<Other>(); },
       R"(scene: object "MainObj" has no Other)"},
      {"absent child", [](Scene& s) { s.require("BluePlayer1").transform().require("Foot_jnt"); },
       R"(scene: object "BluePlayer1" has no child "Foot_jnt")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(failureOf([&] { c.lookup(scene); }), c.message);
  }
}

// Compares addresses, so both forms must return the very same object or component, not just one
// that looks alike.
TEST_F(CheckedLookupTest, CheckedFormsFindWhatTheOptionalOnesFind) {
  EXPECT_EQ(&scene.require("MainObj"), scene.find("MainObj"));
  EXPECT_EQ(&scene.requireIncludingInactive("Pitch"), scene.findIncludingInactive("Pitch"));
  EXPECT_EQ(&scene.requireWithTag("GameController"), scene.find("MainObj"));
  EXPECT_EQ(&scene.require("MainObj").require<Probe>(),
            scene.find("MainObj")->getComponent<Probe>());
  EXPECT_EQ(&scene.require("BluePlayer1").transform().require("Head_jnt"),
            scene.find("BluePlayer1")->transform().find("Head_jnt"));
}

TEST_F(CheckedLookupTest, AComponentLookupFindsTheFirstOfItsTypeAsComponentsJoin) {
  GameObject& o = scene.create("Parts");
  EXPECT_EQ(o.getComponent<Other>(), nullptr);  // a miss is asked again, not kept
  Special& first = o.addComponent<Special>();
  EXPECT_EQ(o.getComponent<Other>(), &first);
  EXPECT_EQ(o.getComponent<Special>(), &first);
  Other& second = o.addComponent<Other>();
  o.addComponent<Special>();
  EXPECT_EQ(o.getComponent<Other>(), &first);  // a later one never takes the first one's place
  EXPECT_EQ(o.getComponent<Special>(), &first);
  // Two Specials and one Other make three, listed in the order they were added, so the plain Other
  // has index 1.
  EXPECT_EQ(o.getComponents<Other>().size(), 3U);
  EXPECT_EQ(o.getComponents<Other>()[1], &second);
  // A copy finds its own components, not the original's.
  GameObject& copy = scene.instantiate(o, Vec3(0.0f), identityQuat());
  EXPECT_NE(copy.getComponent<Other>(), nullptr);
  EXPECT_NE(copy.getComponent<Other>(), &first);
  EXPECT_EQ(&copy.getComponent<Other>()->gameObject(), &copy);
}

TEST_F(CheckedLookupTest, ARenamedObjectIsFoundByItsNewNameOnly) {
  scene.find("MainObj")->setName("MainObject");
  // The old name must fail as if it had never existed, with the ordinary message for an absent
  // object.
  EXPECT_EQ(failureOf([&] { scene.require("MainObj"); }), R"(scene: no object named "MainObj")");
  EXPECT_EQ(scene.require("MainObject").require<Probe>().gameObject().name(), "MainObject");
}

using GameSceneLookupTest = tv::testing::GameFixture;

TEST_F(GameSceneLookupTest, AGameSceneWithoutMainObjStopsNamingIt) {
  // Renamed after the build, before any component's first frame looks it up.
  built.mainObj->setName("MainObjRenamed");
  // The throw comes out of a component's first frame and leaves runFrames, where the helper
  // catches it.
  EXPECT_EQ(failureOf([&] { engine.runFrames(1); }), R"(scene: no object named "MainObj")");
}

TEST_F(GameSceneLookupTest, AComputerMatchFindsEverythingItsComponentsRequire) {
  // Routines log a throw and stop, so a failed lookup there shows in the log, not as a throw.
  Vec3 kickOff{0.0f};
  // Components that throw are caught here; what fails inside a routine is looked for in the log at
  // the end.
  EXPECT_EQ(failureOf([&] {
              launch();
              launchMatch(*main, MatchMode::CpuVsCpu);
              engine.runSeconds(2.0);
              // Taken after 2 s as the point to measure from, with 18 s of play to follow.
              kickOff = built.ball->transform().position();
              engine.runSeconds(18.0);
            }),
            "");
  // Without this, a match that never started would pass too, since nothing would have been looked
  // up in play. The ball must lie more than 0.5 from where it was at 2 s.
  EXPECT_GT(glm::length(built.ball->transform().position() - kickOff), 0.5f) << "no match played";
  EXPECT_FALSE(Log::instance().containsSubstring("scene: "));
}

}  // namespace
