/*
 * Builds a four-row key panel out of ordinary buttons and labels, and turns the buttons' named
 * operations back into edits on one text field. The keys are made once; from then on show() and
 * hide() switch the panel active or inactive. A tap comes back to invoke() through the button's
 * binding, which finds the keyboard by its object's name, and invoke() passes the edit to whatever
 * target() returns. The field is held as a raw pointer beside a weak liveness token, so the
 * pointer is used through target() and not read directly.
 */
#include "platform/ui_keyboard.h"

#include <array>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace tv {

namespace {

constexpr std::string_view kPanelName = "Keyboard_Panel";
constexpr float kPitch = OnScreenKeyboard::kKeyWidth + OnScreenKeyboard::kKeyGap;
constexpr float kRowPitch = OnScreenKeyboard::kKeyHeight + OnScreenKeyboard::kKeyGap;
constexpr float kPadding = 12.0f;
constexpr int kRows = 4;
// Four rows with the gaps between them, plus padding above and below: 4 * 92 - 8 + 24 = 384 units.
constexpr float kPanelHeight = kRows * kRowPitch - OnScreenKeyboard::kKeyGap + 2.0f * kPadding;

constexpr Color kKeyColor{0.93f, 0.94f, 0.96f, 1.0f};
constexpr Color kSpecialKeyColor{0.66f, 0.70f, 0.76f, 1.0f};
constexpr Color kDoneKeyColor{0.25f, 0.72f, 0.38f, 1.0f};

// Width of a key spanning that many single-key places, the gaps between them included.
float keyWidth(float units) { return units * kPitch - OnScreenKeyboard::kKeyGap; }

}  // namespace

std::string OnScreenKeyboard::keyName(char c) { return std::string("Key_") + c; }

void OnScreenKeyboard::awake() { build(); }

void OnScreenKeyboard::onDestroy() {
  target_ = nullptr;
  targetAlive_.reset();
}

// Looked up by name on each call instead of cached, so a copied keyboard finds its own panel; null
// when no such child exists.
GameObject* OnScreenKeyboard::panel() const {
  Transform* t = gameObject().transform().find(kPanelName);
  return t ? &t->gameObject() : nullptr;
}

void OnScreenKeyboard::makeKey(GameObject& parent, std::string name, std::string caption,
                               std::string operation, float x, float y, float units) {
  GameObject& key = scene().create(std::move(name), &parent);
  key.transform().setLocalPosition(Vec3(x, y, 0.0f));
  Button& b = key.addComponent<Button>();
  b.size = Vec2(keyWidth(units), kKeyHeight);
  b.cornerRadius = 12.0f;
  // Taps reach invoke() through this name, so renaming the keyboard's object after the build cuts
  // the keys off.
  b.targetObject = gameObject().name();
  b.operation = std::move(operation);
  b.color = units > 1.0f ? kSpecialKeyColor : kKeyColor;
  // Has to follow the width rule, which gives the three-unit DONE key the special colour first.
  if (b.operation == "done") b.color = kDoneKeyColor;
  GameObject& text = scene().create(key.name() + "_Label", &key);
  Label& l = text.addComponent<Label>();
  l.text = std::move(caption);
  l.size = b.size;
  l.fontSize = 34;
  l.shadow = false;
  l.color = Color(0.08f, 0.09f, 0.11f, 1.0f);
}

void OnScreenKeyboard::build() {
  if (panel()) return;  // a copy of a built keyboard brings its keys along
  // A root widget carries the depth that puts the keyboard over the rest of the canvas.
  Panel* root = gameObject().getComponent<Panel>();
  if (!root) root = &gameObject().addComponent<Panel>();
  root->depth = kDepth;

  GameObject& p = scene().create(std::string(kPanelName), &gameObject());
  // Rests the panel on the canvas's bottom edge: its centre is at -360 + 384 / 2 = -168.
  p.transform().setLocalPosition(Vec3(0.0f, -kCanvasHeight * 0.5f + kPanelHeight * 0.5f, 0.0f));
  // The backdrop is a button without a binding: a touch between keys lands on it instead of
  // falling through to the screen behind and taking the focus off the field.
  Button& backdrop = p.addComponent<Button>();
  backdrop.size = Vec2(kCanvasWidth, kPanelHeight);
  backdrop.cornerRadius = 0.0f;
  backdrop.color = Color(0.12f, 0.13f, 0.16f, 0.96f);

  struct Key {
    char c;  // 0 for the special keys
    std::string_view name, caption, operation;
    float units;
  };
  std::array<std::vector<Key>, kRows> rows;
  auto letters = [](std::vector<Key>& row, std::string_view chars) {
    for (char c : chars) row.push_back({c, {}, {}, {}, 1.0f});
  };
  letters(rows[0], "1234567890");
  letters(rows[1], "QWERTYUIOP");
  rows[1].push_back({0, kBackspaceKey, "DEL", "backspace", 2.0f});
  letters(rows[2], "ASDFGHJKL");
  rows[2].push_back({0, kDoneKey, "DONE", "done", 3.0f});
  letters(rows[3], "ZXCVBNM");
  rows[3].push_back({0, kSpaceKey, "SPACE", "space", 5.0f});

  for (int r = 0; r < kRows; ++r) {
    // Key centres relative to the panel's: 192 - 12 - 42 = 138 for the top row, down to 138 - 3 *
    // 92 = -138 for the last.
    const float y =
        kPanelHeight * 0.5f - kPadding - kKeyHeight * 0.5f - static_cast<float>(r) * kRowPitch;
    float units = 0.0f;
    for (const Key& k : rows[static_cast<size_t>(r)]) units += k.units;
    // Centres each row by its own total: the digits take 10 units, 952 wide, and start at -476;
    // the other rows come to 12 units, 1144 wide, and start at -572.
    float left = -keyWidth(units) * 0.5f;
    for (const Key& k : rows[static_cast<size_t>(r)]) {
      const float x = left + keyWidth(k.units) * 0.5f;
      if (k.c) {
        makeKey(p, keyName(k.c), std::string(1, k.c), std::string("type:") + k.c, x, y, k.units);
      } else {
        makeKey(p, std::string(k.name), std::string(k.caption), std::string(k.operation), x, y,
                k.units);
      }
      left += k.units * kPitch;
    }
  }
  p.setActive(false);
}

void OnScreenKeyboard::show(TextInput& field) {
  build();
  target_ = &field;
  targetAlive_ = field.gameObject().liveness();
  if (GameObject* p = panel()) p->setActive(true);
}

void OnScreenKeyboard::hide() {
  target_ = nullptr;
  targetAlive_.reset();
  if (GameObject* p = panel()) p->setActive(false);
}

bool OnScreenKeyboard::visible() const {
  const GameObject* p = panel();
  return p && p->activeInHierarchy();
}

TextInput* OnScreenKeyboard::target() const {
  // The token is tested before the pointer is handed out, since target_ may dangle once the
  // field's object is gone.
  if (!visible() || targetAlive_.expired()) return nullptr;
  return target_;
}

void OnScreenKeyboard::update() {
  // The screen holding the field went away: nothing is left to type into.
  if (visible() && (!target() || !target()->isActiveAndEnabled())) hide();
}

bool OnScreenKeyboard::invoke(std::string_view operation) {
  if (operation == "done") {
    hide();
    if (router) router->clearFocus();
    return true;
  }
  // Null while hidden or after the field has gone; editing keys then change nothing but still
  // return true, because the operation itself was recognised.
  TextInput* field = target();
  constexpr std::string_view typePrefix = "type:";
  if (operation.starts_with(typePrefix)) {
    if (field) field->type(operation.substr(typePrefix.size()));
    return true;
  }
  if (operation == "space") {
    if (field) field->type(" ");
    return true;
  }
  if (operation == "backspace") {
    if (field) field->backspace();
    return true;
  }
  return false;
}

}  // namespace tv
