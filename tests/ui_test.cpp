/*
 * Tests the widget layer on small scenes built by hand: alpha and draw order, colour codes,
 * buttons and toggles, text entry and the mapping from window to canvas. Most tests share a
 * fixture that owns an engine and a target object, whose component records the operations that
 * buttons call on it. A press thus travels from the widget, through a lookup of the target by
 * name, to that record, and the tests check both the returned bool and the record. Changes such as
 * destroying an object need a frame of the engine before the scene is looked at again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"

using namespace tv;

namespace {

// Stands in for a component whose operations the scene binds buttons to.
struct Operations : ComponentT<Operations> {
  // Accepted operations in the order of the calls, duplicates included, so tests can check both
  // count and order.
  std::vector<std::string> called;
  // A name outside this list is refused before anything is recorded. The false result is what lets
  // a test tell a misspelt operation from one that ran. The spelling here must match the one in
  // makeButton().
  bool invoke(std::string_view op) override {
    if (op != "contiuneFunction" && op != "KickHold" && op != "KickRelease" && op != "flip") {
      return false;
    }
    called.emplace_back(op);
    return true;
  }
};

class UiTest : public ::testing::Test {
 protected:
  // The order of these members matters, since each is initialised from the one above it: the scene
  // from the engine, the object from the scene and the component from the object.
  Engine engine{std::make_unique<MemoryPrefs>()};
  Scene& scene = engine.scene();
  GameObject& mainObj = scene.create("MainObj");
  Operations& ops = mainObj.addComponent<Operations>();

  // Makes a button bound by name to the recording component. Without a parent it stands at the top
  // of the scene.
  Button& makeButton(const std::string& name, GameObject* parent = nullptr) {
    Button& b = scene.create(name, parent).addComponent<Button>();
    b.targetObject = "MainObj";
    b.operation = "contiuneFunction";
    return b;
  }
};

TEST_F(UiTest, FinalAlphaMultipliesDownTheTree) {
  GameObject& root = scene.create("InGamePanel");
  root.addComponent<Panel>().alpha = 0.5f;
  GameObject& holder = scene.create("holder", &root);  // no widget: passes alpha through
  GameObject& inner = scene.create("inner", &holder);
  inner.addComponent<Panel>().alpha = 0.5f;
  Label& label = scene.create("quittimercounter", &inner).addComponent<Label>();
  label.alpha = 0.8f;
  // 0.5 for the root, 0.5 for the inner panel and 0.8 for the label give 0.2. The holder between
  // the panels adds no factor.
  EXPECT_FLOAT_EQ(label.finalAlpha(), 0.2f);

  // One transparent ancestor is enough to hide the label, whatever its own alpha.
  root.getComponent<Panel>()->alpha = 0.0f;
  EXPECT_EQ(label.finalAlpha(), 0.0f);
  Sprite& loose = scene.create("loose").addComponent<Sprite>();
  loose.alpha = 0.3f;
  EXPECT_FLOAT_EQ(loose.finalAlpha(), 0.3f);
}

// The kept draw order is the one a fresh walk gives after every kind of change: a depth, an
// object made, moved, hidden, a widget disabled or destroyed, another scene.
TEST_F(UiTest, TheKeptDrawOrderFollowsEveryChangeOfTheTree) {
  GameObject& panel = scene.create("panel");
  panel.addComponent<Panel>();
  Label& a = scene.create("a", &panel).addComponent<Label>();
  Label& b = scene.create("b", &panel).addComponent<Label>();
  GameObject& holder = scene.create("holder", &panel);  // no widget: depth 0
  Sprite& c = scene.create("c", &holder).addComponent<Sprite>();
  // A single order object lives through all the changes, and the changes add up. A cached list
  // that missed one of them would differ from the fresh walk at that step.
  WidgetDrawOrder kept;
  const struct {
    const char* change;
    std::function<void()> apply;
  } changes[] = {
      {"nothing", [] {}},
      {"a depth", [&] { a.depth = 5; }},
      {"another depth", [&] { b.depth = 7; }},
      {"an object made", [&] { scene.create("d", &panel).addComponent<Label>().depth = 6; }},
      {"a new parent", [&] { c.gameObject().setParent(&b.gameObject()); }},
      {"hidden", [&] { a.gameObject().setActive(false); }},
      {"shown", [&] { a.gameObject().setActive(true); }},
      {"disabled", [&] { b.setEnabled(false); }},
      {"destroyed",
       [&] {
         // The engine runs a frame after destroy(), so the object is gone before the two orders
         // are compared.
         scene.destroy(*scene.find("d"));
         engine.runFrames(1);
       }},
  };
  for (const auto& ch : changes) {
    ch.apply();
    EXPECT_EQ(kept.of(scene), widgetsInDrawOrder(scene)) << ch.change;
  }
  // The panel is the parent of all the others and comes first, so they are drawn over it.
  EXPECT_EQ(kept.of(scene).front(), panel.getComponent<Panel>());
  Engine other{std::make_unique<MemoryPrefs>()};
  other.scene().create("only").addComponent<Label>();
  EXPECT_EQ(kept.of(other.scene()), widgetsInDrawOrder(other.scene())) << "another scene";
}

TEST(ColorMarkupTest, SplitsTextIntoColouredRuns) {
  const Color base{1, 1, 1, 1};
  const Color yellow{1, 1, 0, 1};
  const Color red{1, 0, 0, 1};
  const Color green{0, 1, 0, 1};
  const float half = 128.0f / 255.0f;
  struct Case {
    const char* text;
    std::vector<ColoredRun> runs;
  };
  // A six digit code keeps the alpha in force: after [ff000080] the green of [00ff00] is also half
  // transparent. Neighbours of equal colour join into one run, as "ab" does, and codes with no
  // text between them leave no empty run. Wrong length, wrong digits or a missing bracket make the
  // code plain text.
  const Case cases[] = {
      {"", {}},
      {"plain", {{"plain", base}}},
      {"YOU GOT [FFff00]50 [-]COINS!!!", {{"YOU GOT ", base}, {"50 ", yellow}, {"COINS!!!", base}}},
      {"a[ff0000]b[00ff00]c[-]d[-]e",
       {{"a", base}, {"b", red}, {"c", green}, {"d", red}, {"e", base}}},
      {"[ff000080]x", {{"x", Color(1, 0, 0, half)}}},
      {"[ff000080]x[00ff00]y", {{"x", Color(1, 0, 0, half)}, {"y", Color(0, 1, 0, half)}}},
      {"[-][-]a[-]", {{"a", base}}},
      {"[ff0000][-]a", {{"a", base}}},
      {"[ff0000]a[ff0000]b", {{"ab", red}}},
      {"[ff00]x", {{"[ff00]x", base}}},
      {"[gg0000]x", {{"[gg0000]x", base}}},
      {"[ff0000", {{"[ff0000", base}}},
      {"a[b]c[]", {{"a[b]c[]", base}}},
      {"[-", {{"[-", base}}},
      {"[ff0000]]", {{"]", red}}},
      {"[ff00zz80]1", {{"[ff00zz80]1", base}}},
  };
  for (const Case& c : cases) {
    const std::vector<ColoredRun> got = parseColorMarkup(c.text, base);
    ASSERT_EQ(got.size(), c.runs.size()) << c.text;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.runs[i].text) << c.text;
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[i].color[k], c.runs[i].color[k], 1e-6f) << c.text;
    }
  }
  EXPECT_EQ(stripColorMarkup("YOU GOT [FFff00]50 [-]COINS!!!"), "YOU GOT 50 COINS!!!");
}

TEST_F(UiTest, ALabelKeepsItsCodesAndColoursFromItsOwnColour) {
  Label& label = scene.create("dailyrewLabelAmounthtext1").addComponent<Label>();
  label.color = Color(0.2f, 0.4f, 0.6f, 1.0f);
  label.text = "[00ff00]7[-] left";
  EXPECT_EQ(label.text, "[00ff00]7[-] left");
  EXPECT_EQ(label.plainText(), "7 left");
  const auto runs = label.runs();
  ASSERT_EQ(runs.size(), 2u);
  // The text after [-] takes the label's own colour, not plain white, because that colour is the
  // base for its runs.
  EXPECT_EQ(runs[1].color, label.color);
}

TEST_F(UiTest, AButtonThatCannotBePressedCallsNothing) {
  struct Case {
    const char* what;
    std::function<void(Button&, GameObject& parent)> spoil;
  };
  // The first case changes nothing and is the control. Each of the others breaks one condition, on
  // the button itself or on its parent, and every way of pressing must then refuse.
  const Case cases[] = {
      {"pressable", [](Button&, GameObject&) {}},
      {"collider off", [](Button& b, GameObject&) { b.colliderEnabled = false; }},
      {"object hidden", [](Button& b, GameObject&) { b.gameObject().setActive(false); }},
      {"parent hidden", [](Button&, GameObject& p) { p.setActive(false); }},
      {"component disabled", [](Button& b, GameObject&) { b.setEnabled(false); }},
      {"group not interactable",
       [](Button&, GameObject& p) { p.getComponent<Panel>()->interactable = false; }},
      {"faded out", [](Button& b, GameObject&) { b.alpha = 0.0f; }},
      {"parent faded out", [](Button&, GameObject& p) { p.getComponent<Panel>()->alpha = 0.0f; }},
  };
  for (const Case& c : cases) {
    ops.called.clear();
    GameObject& panel = scene.create("backButtons");
    panel.addComponent<Panel>();
    Button& b = makeButton("resumeButton", &panel);
    c.spoil(b, panel);
    const bool pressable = std::string(c.what) == "pressable";
    EXPECT_EQ(pressButton(scene, "resumeButton"), pressable) << c.what;
    // Pressing and letting go by hand calls no operation here, since makeButton() binds only the
    // click. It therefore adds nothing to the count below.
    EXPECT_EQ(b.press(), pressable) << c.what;
    b.release();
    EXPECT_EQ(b.click(), pressable) << c.what;
    // A key or controller button pressing it directly.
    PointerRouter router(scene);
    EXPECT_EQ(router.downOn(1, b), pressable) << c.what;
    router.up(1);
    // Three calls for the pressable button: one from pressButton(), one from click() and one from
    // the router's down and up.
    EXPECT_EQ(ops.called.size(), pressable ? 3u : 0u) << c.what;
    // The next case makes a button of the same name. This one must be gone by then, or the lookup
    // by name could find the wrong one.
    scene.destroy(panel);
    engine.runFrames(1);
  }
}

TEST_F(UiTest, HoldButtonsReportPressAndReleaseOnce) {
  Button& b = makeButton("onePlayer_oneButtonMode");
  // With no click operation left, the record can hold only the press and release calls.
  b.operation.clear();
  b.pressOperation = "KickHold";
  b.releaseOperation = "KickRelease";
  int presses = 0, releases = 0;
  b.onPress = [&] { ++presses; };
  b.onRelease = [&] { ++releases; };

  EXPECT_FALSE(b.release());  // nothing held
  EXPECT_TRUE(b.press());
  EXPECT_TRUE(b.isPressed());
  b.colliderEnabled = false;  // switched off under the finger: the lift still arrives
  EXPECT_TRUE(b.release());
  EXPECT_FALSE(b.release());
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(ops.called, (std::vector<std::string>{"KickHold", "KickRelease"}));

  // The collider is still off, so a new press is refused, although the lift of the earlier one got
  // through.
  EXPECT_FALSE(b.press());
  b.colliderEnabled = true;
  EXPECT_TRUE(b.press());
  b.gameObject().setActive(false);  // a hidden button lets go without a release call
  b.gameObject().setActive(true);
  EXPECT_FALSE(b.release());
}

TEST_F(UiTest, ABrokenBindingFailsWithALogLine) {
  Button& lost = makeButton("lostButton");
  lost.targetObject = "NoSuchObject";
  // Cleared so that the text found below can only come from this click.
  Log::instance().clear();
  EXPECT_FALSE(lost.click());
  EXPECT_TRUE(Log::instance().containsSubstring("NoSuchObject"));

  Button& wrong = makeButton("wrongButton");
  wrong.operation = "noSuchOperation";
  EXPECT_FALSE(wrong.click());
  EXPECT_TRUE(Log::instance().containsSubstring("noSuchOperation"));
  EXPECT_FALSE(pressButton(scene, "missingButton"));
  EXPECT_TRUE(ops.called.empty());

  // A hidden target still gets the call, as with a direct reference.
  mainObj.setActive(false);
  EXPECT_TRUE(makeButton("menuButton").click());
}

// A click flips the value and the binding is called once per real change. Setting the value it
// already has is silent, while a change made from code calls the binding even with the collider
// off.
TEST_F(UiTest, ToggleCallsItsBindingWhenTheValueChanges) {
  Toggle& t = scene.create("musicToggle").addComponent<Toggle>();
  t.targetObject = "MainObj";
  t.operation = "flip";
  EXPECT_TRUE(pressButton(scene, "musicToggle"));
  EXPECT_TRUE(t.value);
  t.setValue(true);  // no change, no call
  EXPECT_EQ(ops.called.size(), 1u);
  t.colliderEnabled = false;
  EXPECT_FALSE(t.click());
  EXPECT_TRUE(t.value);
  t.setValue(false);  // code may still set it
  EXPECT_EQ(ops.called.size(), 2u);
}

TEST_F(UiTest, TextInputHoldsAtMostItsLengthInCharacters) {
  TextInput& in = scene.create("nicknameField").addComponent<TextInput>();
  in.maxLength = 5;
  std::vector<std::string> changes;
  in.onChange = [&](const std::string& s) { changes.push_back(s); };

  in.setText("Enter a Nickname");
  EXPECT_EQ(in.text, "Enter");
  in.setText("");
  in.type("Ağa");  // "ğ" is two bytes, one character
  // Three characters are in the field and the limit is five, so "çl" goes in and "ar" is dropped.
  // A limit counted in bytes would have stopped earlier.
  in.type("çlar");
  EXPECT_EQ(in.text, "Ağaçl");
  EXPECT_EQ(in.length(), 5u);
  in.type("x");
  EXPECT_EQ(in.text, "Ağaçl");
  // Each step removes a whole character: first "l", then the two bytes of "ç". Taking one byte at
  // a time would leave broken text behind.
  in.backspace();
  in.backspace();
  EXPECT_EQ(in.text, "Ağa");
  in.backspace();
  in.backspace();
  EXPECT_EQ(in.text, "A");
  EXPECT_EQ(changes.back(), "A");
  const size_t n = changes.size();
  in.setText("A");  // unchanged: no report
  EXPECT_EQ(changes.size(), n);

  // A maximum of 0 means no limit.
  in.maxLength = 0;
  in.type(" very long name indeed");
  EXPECT_EQ(in.text, "A very long name indeed");
}

TEST(CanvasTest, WindowPixelsMapOntoTheCentredCanvas) {
  struct Case {
    Vec2 window;
    Vec2 pixel;
    Vec2 canvas;
  };
  // In the window of 1920 x 720 the height sets the scale to 1, which leaves (1920 - 1280) / 2 =
  // 320 pixels on each side, so pixel 320 is the canvas's left edge. At 2560 x 1440 the scale is
  // 2. A window without size gives the canvas centre, where dividing by its size would give no
  // usable number.
  const Case cases[] = {
      {{1280, 720}, {640, 360}, {0, 0}},
      {{1280, 720}, {0, 0}, {-640, 360}},
      {{2560, 1440}, {2560, 1440}, {640, -360}},
      {{1920, 720}, {320, 0}, {-640, 360}},  // wider window: the canvas sits in the middle
      {{0, 0}, {10, 10}, {0, 0}},
  };
  for (const Case& c : cases) {
    const Vec2 got = windowToCanvas(c.pixel, c.window);
    EXPECT_NEAR(got.x, c.canvas.x, 1e-3f);
    EXPECT_NEAR(got.y, c.canvas.y, 1e-3f);
  }
}

}  // namespace
