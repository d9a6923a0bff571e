#include "platform/ui.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "platform/log.h"
#include "platform/scene.h"

namespace tv {

// ---- Canvas ------------------------------------------------------------------------------

float canvasScale(Vec2 windowPixels) {
  if (windowPixels.x <= 0.0f || windowPixels.y <= 0.0f) return 0.0f;
  return std::min(windowPixels.x / kCanvasWidth, windowPixels.y / kCanvasHeight);
}

Vec2 windowToCanvas(Vec2 pixel, Vec2 windowPixels) {
  const float s = canvasScale(windowPixels);
  if (s <= 0.0f) return Vec2(0.0f);
  return Vec2((pixel.x - windowPixels.x * 0.5f) / s, (windowPixels.y * 0.5f - pixel.y) / s);
}

// ---- Widget ------------------------------------------------------------------------------

float Widget::finalAlpha() const {
  float a = alpha;
  for (const GameObject* o = gameObject().parent(); o; o = o->parent()) {
    if (const Widget* w = o->getComponent<Widget>()) a *= w->alpha;
  }
  return a;
}

// ---- Colour markup -----------------------------------------------------------------------

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Channels of `count` hex pairs starting at text[at]; nothing when any digit is not hex.
std::optional<std::array<float, 4>> parseHexChannels(std::string_view text, size_t at, int count) {
  std::array<float, 4> out{};
  for (int i = 0; i < count; ++i) {
    const int hi = hexDigit(text[at + 2 * i]);
    const int lo = hexDigit(text[at + 2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out[static_cast<size_t>(i)] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return out;
}

// What a markup code at text[i] does.
struct MarkupCode {
  enum class Kind { None, Pop, Push } kind = Kind::None;
  size_t length = 0;
  Color color{};
};

MarkupCode readCode(std::string_view text, size_t i, const Color& current) {
  MarkupCode code;
  if (text[i] != '[') return code;
  const size_t rest = text.size() - i;
  if (rest >= 3 && text[i + 1] == '-' && text[i + 2] == ']') {
    code.kind = MarkupCode::Kind::Pop;
    code.length = 3;
    return code;
  }
  if (rest >= 8 && text[i + 7] == ']') {
    if (auto ch = parseHexChannels(text, i + 1, 3)) {
      code.kind = MarkupCode::Kind::Push;
      code.length = 8;
      code.color = Color((*ch)[0], (*ch)[1], (*ch)[2], current.a);
      return code;
    }
  }
  if (rest >= 10 && text[i + 9] == ']') {
    if (auto ch = parseHexChannels(text, i + 1, 4)) {
      code.kind = MarkupCode::Kind::Push;
      code.length = 10;
      code.color = Color((*ch)[0], (*ch)[1], (*ch)[2], (*ch)[3]);
      return code;
    }
  }
  return code;
}

}  // namespace

std::vector<ColoredRun> parseColorMarkup(std::string_view text, Color base) {
  std::vector<ColoredRun> runs;
  std::vector<Color> stack{base};
  std::string pending;
  auto flush = [&]() {
    if (pending.empty()) return;
    if (!runs.empty() && runs.back().color == stack.back()) {
      runs.back().text += pending;
    } else {
      runs.push_back({pending, stack.back()});
    }
    pending.clear();
  };
  for (size_t i = 0; i < text.size();) {
    const MarkupCode code = readCode(text, i, stack.back());
    if (code.kind == MarkupCode::Kind::None) {
      pending += text[i];
      ++i;
      continue;
    }
    flush();
    if (code.kind == MarkupCode::Kind::Push) {
      stack.push_back(code.color);
    } else if (stack.size() > 1) {
      stack.pop_back();  // a "[-]" with nothing to undo is still a code and shows nothing
    }
    i += code.length;
  }
  flush();
  return runs;
}

std::string stripColorMarkup(std::string_view text) {
  std::string out;
  for (const ColoredRun& r : parseColorMarkup(text, Color(1.0f))) out += r.text;
  return out;
}

// ---- Bindings and buttons ----------------------------------------------------------------

bool invokeBinding(Scene& scene, std::string_view targetObject, std::string_view operation) {
  if (operation.empty()) return false;
  // A binding reaches its object even while that object is hidden, as a direct reference would.
  GameObject* target = scene.find(targetObject);
  if (!target) target = scene.findIncludingInactive(targetObject);
  if (!target) {
    logLine("UI binding: no object \"" + std::string(targetObject) + "\" for " +
            std::string(operation));
    return false;
  }
  if (!target->invoke(operation)) {
    logLine("UI binding: \"" + std::string(targetObject) + "\" has no operation " +
            std::string(operation));
    return false;
  }
  return true;
}

namespace {

bool insideInteractablePanels(const Component& c) {
  for (const GameObject* o = &c.gameObject(); o; o = o->parent()) {
    for (const Panel* p : o->getComponents<Panel>())
      if (!p->interactable) return false;
  }
  return true;
}

}  // namespace

bool Button::canPress() const {
  return colliderEnabled && isActiveAndEnabled() && insideInteractablePanels(*this);
}

bool Button::press() {
  if (!canPress()) return false;
  pressed_ = true;
  if (onPress) onPress();
  if (!pressOperation.empty()) invokeBinding(scene(), targetObject, pressOperation);
  return true;
}

bool Button::release() {
  if (!pressed_) return false;
  pressed_ = false;
  if (onRelease) onRelease();
  if (!releaseOperation.empty()) invokeBinding(scene(), targetObject, releaseOperation);
  return true;
}

bool Button::click() {
  if (!canPress()) return false;
  return invokeBinding(scene(), targetObject, operation);
}

bool Button::tap() {
  if (!press()) return false;
  release();
  // The click belongs to the same touch, so it lands even if the release switched the collider off.
  if (!operation.empty()) invokeBinding(scene(), targetObject, operation);
  return true;
}

void Button::onDisable() { pressed_ = false; }

bool Toggle::canPress() const {
  return colliderEnabled && isActiveAndEnabled() && insideInteractablePanels(*this);
}

void Toggle::setValue(bool on) {
  if (value == on) return;
  value = on;
  if (!operation.empty()) invokeBinding(scene(), targetObject, operation);
}

bool Toggle::click() {
  if (!canPress()) return false;
  setValue(!value);
  return true;
}

// ---- Text input --------------------------------------------------------------------------

namespace {

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t codePoints(std::string_view s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return !isContinuationByte(c); }));
}

// The longest prefix of s with at most n code points, never cutting a character in two.
std::string_view prefixOfCodePoints(std::string_view s, size_t n) {
  size_t seen = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (isContinuationByte(s[i])) continue;
    if (seen == n) return s.substr(0, i);
    ++seen;
  }
  return s;
}

}  // namespace

size_t TextInput::length() const { return codePoints(text); }

void TextInput::setText(std::string_view value) {
  std::string next(maxLength > 0 ? prefixOfCodePoints(value, maxLength) : value);
  if (next == text) return;
  text = std::move(next);
  if (onChange) onChange(text);
}

void TextInput::type(std::string_view typed) {
  if (maxLength == 0) {
    setText(text + std::string(typed));
    return;
  }
  const size_t have = length();
  if (have >= maxLength) return;
  setText(text + std::string(prefixOfCodePoints(typed, maxLength - have)));
}

void TextInput::backspace() {
  if (text.empty()) return;
  size_t end = text.size() - 1;
  while (end > 0 && isContinuationByte(text[end])) --end;
  setText(std::string_view(text).substr(0, end));
}

bool pressButton(Scene& scene, std::string_view objectName) {
  GameObject* o = scene.find(objectName);
  if (!o) return false;
  if (Button* b = o->getComponent<Button>()) return b->tap();
  if (Toggle* t = o->getComponent<Toggle>()) return t->click();
  return false;
}

}  // namespace tv
