#pragma once
// UI widgets as scene objects with components, laid out on a virtual canvas of 1280 x 720 units
// with (0, 0) at its centre; a widget's transform holds its canvas position. These are data and
// behaviour; the window draws them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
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
// Canvas units the window shows above the canvas's top edge: 0 unless the window is taller than
// the canvas's 16:9.
float canvasTopSlack(Vec2 windowPixels);
// A window pixel (origin top left, y down) in canvas units (origin at the centre, y up).
Vec2 windowToCanvas(Vec2 pixel, Vec2 windowPixels);

// The base of every widget; a panel is the plain widget that groups others.
class Widget : public ComponentT<Widget> {
 public:
  float alpha = 1.0f;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  Vec2 size{0.0f, 0.0f};
  int depth = 0;
  // Keeps its (and its children's) distance to the window's top edge instead of the canvas's,
  // so a bar along the top stays at the top of a tall window.
  bool pinTop = false;

  // Own alpha times the alpha of every widget above it: a panel fades everything inside it.
  // The drawn opacity is this times color.a.
  float finalAlpha() const;
};

class Panel : public ComponentT<Panel, Widget> {
 public:
  // A group switch: buttons inside a non-interactable panel cannot be pressed.
  bool interactable = true;
  // A panel with a size is drawn as a filled (rounded) rectangle in its colour behind its children.
  float cornerRadius = 0.0f;
};

enum class TextAlignment { Left, Center, Right };

// A stretch of label text drawn in one colour.
struct ColoredRun {
  std::string text;
  Color color;
};

// Splits text with colour markup into runs. "[rrggbb]" switches to that colour keeping the current
// alpha, "[rrggbbaa]" to that colour and alpha, "[-]" returns to the previous colour (no further
// than the base). The rich-text form "<color=#rrggbb>" (or #rrggbbaa) ... "</color>" does the same.
// Hex digits may be of either case; any other bracket is ordinary text.
std::vector<ColoredRun> parseColorMarkup(std::string_view text, Color base);
// The text as shown, without its colour codes.
std::string stripColorMarkup(std::string_view text);

class Label : public ComponentT<Label, Widget> {
 public:
  std::string text;  // colour codes stay part of the stored text
  int fontSize = 24;
  TextAlignment alignment = TextAlignment::Center;

  bool shadow = true;  // a soft dark copy under the text keeps it readable over the pitch

  std::vector<ColoredRun> runs() const { return parseColorMarkup(text, color); }
  std::string plainText() const { return stripColorMarkup(text); }
};

// One line of laid-out label text and its width in the measure's units.
struct TextLine {
  std::vector<ColoredRun> runs;
  float width = 0.0f;
};
using MeasureText = std::function<float(std::string_view)>;
// Breaks coloured text into lines: at every "\n", and where a line would grow wider than maxWidth
// (maxWidth <= 0: no wrapping) at the last space, or inside a word that alone is too wide.
// Spaces at a wrap are dropped.
std::vector<TextLine> layoutText(const std::vector<ColoredRun>& runs, float maxWidth,
                                 const MeasureText& measure);
// Left edge of a line of that width inside a box [left, left + boxWidth].
float alignLine(TextAlignment alignment, float left, float boxWidth, float lineWidth);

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
  float cornerRadius = 22.0f;  // of the rounded rectangle drawn for it

  // Active, enabled, collider on, not faded to nothing (itself or any panel above it) and inside
  // no non-interactable panel. Touches, keys and presses by name all go through this.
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
  // Takes the keys typed while it is shown, before any touch: the one field of its screen.
  bool focusWhenShown = false;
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

// ---- Drawing order and touches ------------------------------------------------------------

// A widget's rectangle on the canvas: its world position, its size times its world scale.
struct CanvasRect {
  Vec2 center{0.0f};
  Vec2 size{0.0f};
  bool contains(Vec2 p) const;
};
CanvasRect canvasRect(const Widget& widget);
// Where a widget sits on the canvas: its world position, moved up by the scene's top slack when
// it or a widget above it is pinned to the top.
Vec2 canvasPosition(const Widget& widget);

// Active, enabled widgets in the order they are drawn: a parent before its children, siblings by
// depth and then in the order they were made. Later ones are drawn over earlier ones.
std::vector<Widget*> widgetsInDrawOrder(const Scene& scene);

// The same order kept from frame to frame: walked and sorted again only when the scene's tree or
// what takes part in it changed (Scene::structureChanges), or a widget's depth did.
class WidgetDrawOrder {
 public:
  const std::vector<Widget*>& of(const Scene& scene);

 private:
  bool stillHolds(const Scene& scene) const;
  uint64_t sceneSerial_ = 0;
  uint64_t structureChanges_ = 0;
  std::vector<Widget*> order_;
  // The depth of every widget that placed something when the order was made.
  std::vector<std::pair<const Widget*, int>> depths_;
};

// The topmost button, toggle or text field that takes a touch at that canvas point. Hidden
// objects, disabled colliders, non-interactable panels and widgets faded to nothing take none,
// and a touch there falls through to what lies beneath.
Widget* hitTest(const Scene& scene, Vec2 canvasPoint);

// Routes touches to widgets. A source is anything the caller keeps apart: a finger, the mouse, a
// key, a game controller button. A button held by several sources at once is pressed when the
// first comes down and released when the last one lifts.
class PointerRouter {
 public:
  explicit PointerRouter(Scene& scene) : scene_(scene) {}

  // A touch coming down at a canvas point; false when it met nothing that takes touches.
  bool down(int64_t source, Vec2 canvasPoint);
  // A source pressing a given button directly (keys and controller buttons).
  bool downOn(int64_t source, Button& button);
  // The touch lifting at a canvas point: releases what it holds, and clicks it when the touch
  // ends on the same widget.
  void up(int64_t source, Vec2 canvasPoint);
  // A key or controller button lifting: releases and clicks what it holds.
  void up(int64_t source);
  // Releases everything held (the window lost focus).
  void releaseAll();

  bool holding(int64_t source) const { return held_.count(source) != 0; }
  // The text field a touch went to last, if it is still there; else the topmost shown field that
  // takes the keys when shown. Typing goes to it.
  TextInput* focused() const;
  void clearFocus() { focus_ = {}; }
  // Called when a touch gives a text field the focus (an on-screen keyboard shows itself).
  std::function<void(TextInput&)> onFocus;

 private:
  struct Hold {
    Widget* widget = nullptr;
    std::weak_ptr<const void> alive;
  };
  bool begin(int64_t source, Widget& widget);
  void finish(int64_t source, bool click);
  int holdersOf(const Widget* w) const;

  Scene& scene_;
  std::map<int64_t, Hold> held_;
  Hold focus_;
};

}  // namespace tv
