#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/ui_keyboard.h"

using namespace tv;

namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  Engine engine{std::make_unique<MemoryPrefs>()};
  Scene& scene = engine.scene();
  PointerRouter router{scene};
  // A field in the upper half, clear of the keyboard.
  TextInput& field = [this]() -> TextInput& {
    GameObject& o = scene.create("NameField");
    o.transform().setLocalPosition(Vec3(0.0f, 250.0f, 0.0f));
    TextInput& t = o.addComponent<TextInput>();
    t.size = Vec2(400.0f, 60.0f);
    return t;
  }();
  OnScreenKeyboard& keyboard = scene.create("OnScreenKeyboard").addComponent<OnScreenKeyboard>();

  void SetUp() override {
    keyboard.router = &router;
    router.onFocus = [this](TextInput& f) { keyboard.show(f); };
  }

  Vec2 centerOf(std::string_view objectName) const {
    GameObject* o = scene.findIncludingInactive(objectName);
    EXPECT_NE(o, nullptr) << objectName;
    return o ? canvasRect(*o->getComponent<Widget>()).center : Vec2(0.0f);
  }
  // A finger coming down and lifting at the centre of that object.
  void touch(std::string_view objectName) {
    const Vec2 p = centerOf(objectName);
    router.down(1, p);
    router.up(1, p);
  }
};

TEST_F(KeyboardTest, StartsHiddenAndShowsWhenATouchFocusesTheField) {
  EXPECT_FALSE(keyboard.visible());
  touch("NameField");
  EXPECT_TRUE(keyboard.visible());
  EXPECT_EQ(keyboard.target(), &field);
  EXPECT_EQ(router.focused(), &field);
}

TEST_F(KeyboardTest, KeysTypeIntoTheFocusedField) {
  std::vector<std::string> changes;
  field.onChange = [&](const std::string& t) { changes.push_back(t); };
  touch("NameField");
  for (const char* key : {"Key_G", "Key_O", "Key_Space", "Key_7"})
    EXPECT_TRUE(pressButton(scene, key)) << key;
  // A touch that lands on a key goes to that key, not to the backdrop or the label on it.
  touch("Key_L");
  EXPECT_EQ(field.text, "GO 7L");
  EXPECT_EQ(changes.back(), "GO 7L");
  // Touches between the keys stay on the keyboard and leave the focus where it was.
  const Vec2 gap = (centerOf("Key_Q") + centerOf("Key_W")) * 0.5f;
  router.down(2, gap);
  router.up(2, gap);
  EXPECT_EQ(router.focused(), &field);
  EXPECT_EQ(field.text, "GO 7L");
}

TEST_F(KeyboardTest, BackspaceRemovesOneCodePoint) {
  struct Case {
    const char* before;
    const char* after;
  };
  for (const Case& c : {Case{"ABC", "AB"}, Case{"Zo\xC3\xAB", "Zo"}, Case{"\xE2\x82\xAC", ""},
                        Case{"A\xF0\x9F\x98\x80", "A"}, Case{"", ""}}) {
    field.setText(c.before);
    keyboard.show(field);
    EXPECT_TRUE(pressButton(scene, OnScreenKeyboard::kBackspaceKey));
    EXPECT_EQ(field.text, c.after) << c.before;
  }
}

TEST_F(KeyboardTest, MaxLengthHolds) {
  field.maxLength = 3;
  field.setText("Zo\xC3\xAB");  // three code points, four bytes
  keyboard.show(field);
  pressButton(scene, "Key_A");
  pressButton(scene, OnScreenKeyboard::kSpaceKey);
  EXPECT_EQ(field.text, "Zo\xC3\xAB");
  pressButton(scene, OnScreenKeyboard::kBackspaceKey);
  pressButton(scene, "Key_A");
  pressButton(scene, "Key_B");
  EXPECT_EQ(field.text, "ZoA");
}

TEST_F(KeyboardTest, DoneHidesTheKeyboardAndClearsTheFocus) {
  touch("NameField");
  touch(OnScreenKeyboard::kDoneKey);
  EXPECT_FALSE(keyboard.visible());
  EXPECT_EQ(keyboard.target(), nullptr);
  EXPECT_EQ(router.focused(), nullptr);
}

TEST_F(KeyboardTest, KeysOfAHiddenKeyboardTakeNoTaps) {
  // A button under where the keys sit: with the keyboard hidden, touches there reach it.
  GameObject& under = scene.create("Under");
  under.transform().setLocalPosition(Vec3(0.0f, -160.0f, 0.0f));
  Button& below = under.addComponent<Button>();
  below.size = Vec2(kCanvasWidth, 400.0f);

  touch("NameField");
  field.setText("AB");
  pressButton(scene, OnScreenKeyboard::kDoneKey);
  ASSERT_FALSE(keyboard.visible());
  for (const char* key : {"Key_Q", "Key_5", "Key_Backspace", "Key_Space", "Key_Done"}) {
    EXPECT_FALSE(pressButton(scene, key)) << key;
    const Vec2 p = centerOf(key);
    EXPECT_EQ(hitTest(scene, p), &below) << key;
  }
  EXPECT_EQ(field.text, "AB");

  // Shown again, the keys cover the button beneath.
  keyboard.show(field);
  EXPECT_EQ(hitTest(scene, centerOf("Key_Q")), scene.find("Key_Q")->getComponent<Button>());
}

TEST_F(KeyboardTest, KeysAreFingerSizedAndSitApartAlongTheBottom) {
  keyboard.show(field);
  std::vector<CanvasRect> keys;
  for (Button* b : keyboard.panel()->getComponentsInChildren<Button>()) {
    if (&b->gameObject() == keyboard.panel()) continue;  // the backdrop
    keys.push_back(canvasRect(*b));
  }
  ASSERT_EQ(keys.size(), 36u + 3u);
  for (size_t i = 0; i < keys.size(); ++i) {
    const CanvasRect& k = keys[i];
    EXPECT_GE(k.size.x, 80.0f);
    EXPECT_GE(k.size.y, 80.0f);
    EXPECT_LE(std::abs(k.center.x) + k.size.x * 0.5f, kCanvasWidth * 0.5f);
    EXPECT_GE(k.center.y - k.size.y * 0.5f, -kCanvasHeight * 0.5f);
    EXPECT_LT(k.center.y, 0.0f);  // the lower half, leaving the field above in view
    for (size_t j = i + 1; j < keys.size(); ++j) {
      const bool apart =
          std::abs(k.center.x - keys[j].center.x) >= (k.size.x + keys[j].size.x) * 0.5f ||
          std::abs(k.center.y - keys[j].center.y) >= (k.size.y + keys[j].size.y) * 0.5f;
      EXPECT_TRUE(apart) << i << " overlaps " << j;
    }
  }
}

}  // namespace
