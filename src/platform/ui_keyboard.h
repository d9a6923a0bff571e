#pragma once
// A keyboard drawn on the canvas for devices without a physical one: it appears when a text field
// takes focus and types into that field through the same buttons every other screen uses.
#include <memory>
#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/ui.h"

namespace tv {

class OnScreenKeyboard : public ComponentT<OnScreenKeyboard> {
 public:
  // Size of one key in canvas units; wide keys span several of these plus the gaps between.
  static constexpr float kKeyWidth = 88.0f;
  static constexpr float kKeyHeight = 84.0f;
  static constexpr float kKeyGap = 8.0f;
  // Drawn over every other widget.
  static constexpr int kDepth = 1000;

  // DONE hides the keyboard and drops this router's focus, when one is set.
  PointerRouter* router = nullptr;

  // Builds the keys under this object the first time; hidden until shown.
  void awake() override;
  void onDestroy() override;
  // Hides itself once the field it types into is gone or hidden.
  void update() override;

  // Shows the keys and sends them to that field.
  void show(TextInput& target);
  void hide();
  bool visible() const;
  // The field the keys type into; null when hidden or when the field is gone.
  TextInput* target() const;

  // The object holding every key; inactive while hidden.
  GameObject* panel() const;
  // The key's object name for a typed character ("Key_Q", "Key_7") and the special keys.
  static std::string keyName(char c);
  static constexpr std::string_view kBackspaceKey = "Key_Backspace";
  static constexpr std::string_view kSpaceKey = "Key_Space";
  static constexpr std::string_view kDoneKey = "Key_Done";

  // Key bindings: "type:X" types X, "backspace", "space", "done".
  bool invoke(std::string_view operation) override;

 private:
  void build();
  void makeKey(GameObject& parent, std::string name, std::string caption, std::string operation,
               float x, float y, float units);

  TextInput* target_ = nullptr;
  std::weak_ptr<const void> targetAlive_;
};

}  // namespace tv
