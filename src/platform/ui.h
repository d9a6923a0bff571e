#pragma once
// UI widgets as scene objects with components, laid out on a virtual canvas of 1280 x 720 units
// with (0, 0) at its centre; a widget's transform holds its canvas position. These are data and
// behaviour; the window draws them.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace tv {

class Scene;

using Color = Vec4;  // r, g, b, a in [0, 1]

inline constexpr float kCanvasWidth = 1280.0f;
inline constexpr float kCanvasHeight = 720.0f;

// Canvas units per window pixel fit the whole canvas into the window, centred.
float canvasScale(Vec2 windowPixels);
// A window pixel (origin top left, y down) in canvas units (origin at the centre, y up).
Vec2 windowToCanvas(Vec2 pixel, Vec2 windowPixels);

// The base of every widget; a panel is the plain widget that groups others.
class Widget : public ComponentT<Widget> {
 public:
  float alpha = 1.0f;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  Vec2 size{0.0f, 0.0f};
  int depth = 0;

  // Own alpha times the alpha of every widget above it: a panel fades everything inside it.
  // The drawn opacity is this times color.a.
  float finalAlpha() const;
};

class Panel : public ComponentT<Panel, Widget> {
 public:
  // A group switch: buttons inside a non-interactable panel cannot be pressed.
  bool interactable = true;
};

enum class TextAlignment { Left, Center, Right };

// A stretch of label text drawn in one colour.
struct ColoredRun {
  std::string text;
  Color color;
};

// Splits text with colour markup into runs. "[rrggbb]" switches to that colour keeping the current
// alpha, "[rrggbbaa]" to that colour and alpha, "[-]" returns to the previous colour (no further
// than the base). Hex digits may be of either case; any other bracket is ordinary text.
std::vector<ColoredRun> parseColorMarkup(std::string_view text, Color base);
// The text as shown, without its colour codes.
std::string stripColorMarkup(std::string_view text);

class Label : public ComponentT<Label, Widget> {
 public:
  std::string text;  // colour codes stay part of the stored text
  int fontSize = 24;
  TextAlignment alignment = TextAlignment::Center;

  std::vector<ColoredRun> runs() const { return parseColorMarkup(text, color); }
  std::string plainText() const { return stripColorMarkup(text); }
};

class Sprite : public ComponentT<Sprite, Widget> {
 public:
  std::string spriteName;
};

// Calls a named operation on the scene object of that name, the way the scene binds buttons.
// False, with a log line, when the object or the operation is missing.
bool invokeBinding(Scene& scene, std::string_view targetObject, std::string_view operation);

class Button : public ComponentT<Button, Widget> {
 public:
  std::string targetObject;
  std::string operation;         // on click
  std::string pressOperation;    // on press, for hold-type buttons
  std::string releaseOperation;  // on release
  std::function<void()> onPress;
  std::function<void()> onRelease;
  bool colliderEnabled = true;

  // Active, enabled, collider on and inside no non-interactable panel.
  bool canPress() const;
  bool isPressed() const { return pressed_; }

  // A touch coming down: false and nothing happens when it cannot be pressed.
  bool press();
  // The touch lifting; reaches a pressed button even if its collider went off meanwhile.
  bool release();
  // Runs the click binding; false when it cannot be pressed or the binding fails.
  bool click();
  // A whole tap: press, release, click.
  bool tap();

  void onDisable() override;

 private:
  bool pressed_ = false;
};

// An on/off switch; its binding is called whenever the value changes.
class Toggle : public ComponentT<Toggle, Widget> {
 public:
  bool value = false;
  std::string targetObject;
  std::string operation;
  bool colliderEnabled = true;

  bool canPress() const;
  void setValue(bool on);
  // A tap flips the value; false when it cannot be pressed.
  bool click();
};

// A text field; maxLength counts characters (UTF-8 code points), 0 for no limit.
class TextInput : public ComponentT<TextInput, Widget> {
 public:
  std::string text;
  std::size_t maxLength = 0;
  std::function<void(const std::string&)> onChange;

  void setText(std::string_view value);
  // Typed text is appended up to the length limit.
  void type(std::string_view typed);
  void backspace();
  std::size_t length() const;
};

// Taps the button (or toggle) on the active object of that name; false when there is none or it
// cannot be pressed.
bool pressButton(Scene& scene, std::string_view objectName);

}  // namespace tv
