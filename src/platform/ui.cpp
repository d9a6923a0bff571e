/*
 * Turns widget data into screen results: it maps window pixels to canvas units, splits and wraps
 * coloured text, fires button and toggle bindings, and decides which widget a touch reaches.
 * Fading, panel switches and activity are read again at the moment of use, so drawing code and
 * touches judge the same live fields. A touch goes from PointerRouter through hitTest, which walks
 * the draw order backwards, and then into the widget's press, release and click steps. Callbacks
 * and bindings run in the middle of these steps, so state is generally updated before they are
 * called, and stored widgets are checked for liveness before they are touched again.
 */
#include "platform/ui.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "platform/log.h"
#include "platform/scene.h"

namespace tv {

// ---- Canvas ------------------------------------------------------------------------------

float canvasScale(Vec2 windowPixels) {
  // A window without area gives scale 0, which the other canvas functions test before dividing by
  // it.
  if (windowPixels.x <= 0.0f || windowPixels.y <= 0.0f) return 0.0f;
  // The smaller ratio makes both axes fit: a 1920 x 1440 window gives min(1.5, 2.0) = 1.5 pixels
  // per canvas unit, leaving spare height.
  return std::min(windowPixels.x / kCanvasWidth, windowPixels.y / kCanvasHeight);
}

float canvasTopSlack(Vec2 windowPixels) {
  const float s = canvasScale(windowPixels);
  if (s <= 0.0f) return 0.0f;
  // A 1280 x 960 window has scale 1 and shows 960 units of height, so 120 lie above the canvas and
  // 120 below. In a wide window the height is the tight side, and the max keeps rounding from
  // giving a tiny negative slack.
  return std::max(0.0f, (windowPixels.y / s - kCanvasHeight) * 0.5f);
}

Vec2 windowToCanvas(Vec2 pixel, Vec2 windowPixels) {
  const float s = canvasScale(windowPixels);
  if (s <= 0.0f) return Vec2(0.0f);
  // Subtracting in opposite order on y flips the axis. In a 1920 x 1080 window (scale 1.5) pixel
  // (0, 0) becomes (-640, 360).
  return Vec2((pixel.x - windowPixels.x * 0.5f) / s, (windowPixels.y * 0.5f - pixel.y) / s);
}

// ---- Widget ------------------------------------------------------------------------------

float Widget::finalAlpha() const {
  // The walk starts at the parent because the widget's own alpha is already in the product. An
  // alpha of 0.5 under panels of 0.5 and 0.4 gives 0.1. Objects without a widget leave the product
  // unchanged.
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
  // There is no bounds check here: the caller must know that 2 * count characters exist from `at`
  // on. With three pairs the fourth entry stays 0, so callers supply the alpha themselves.
  std::array<float, 4> out{};
  for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
    const int hi = hexDigit(text[at + 2 * i]);
    const int lo = hexDigit(text[at + 2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return out;
}

// What a markup code at text[i] does.
struct MarkupCode {
  // For None the length is 0 and the character is ordinary text; otherwise length is the number of
  // bytes the caller must skip, and color matters only for Push.
  enum class Kind { None, Pop, Push } kind = Kind::None;
  size_t length = 0;
  Color color{};
};

// The rich-text form: "<color=#rrggbb>", "<color=#rrggbbaa>" and "</color>".
MarkupCode readRichCode(std::string_view text, size_t i, const Color& current) {
  MarkupCode code;
  const std::string_view rest = text.substr(i);
  if (rest.starts_with("</color>")) {
    code.kind = MarkupCode::Kind::Pop;
    code.length = 8;
    return code;
  }
  constexpr std::string_view open = "<color=#";
  if (!rest.starts_with(open)) return code;
  // The position of '>' tells the two forms apart. The opening is 8 bytes, so six digits put it at
  // offset 14 and eight digits at 16; the code's length is one more than that.
  for (int pairs : {3, 4}) {
    const size_t close = open.size() + static_cast<size_t>(pairs) * 2;
    if (rest.size() <= close || rest[close] != '>') continue;
    if (auto ch = parseHexChannels(text, i + open.size(), pairs)) {
      code.kind = MarkupCode::Kind::Push;
      code.length = close + 1;
      code.color = Color((*ch)[0], (*ch)[1], (*ch)[2], pairs == 4 ? (*ch)[3] : current.a);
      return code;
    }
  }
  return code;
}

// Needs i < text.size(). Anything that does not match a whole code comes back as None, so a stray
// bracket is shown as typed.
MarkupCode readCode(std::string_view text, size_t i, const Color& current) {
  MarkupCode code;
  if (text[i] == '<') return readRichCode(text, i, current);
  if (text[i] != '[') return code;
  const size_t rest = text.size() - i;
  if (rest >= 3 && text[i + 1] == '-' && text[i + 2] == ']') {
    code.kind = MarkupCode::Kind::Pop;
    code.length = 3;
    return code;
  }
  // The size test comes first so that neither the bracket nor the six digits are read past the
  // end. "[ff8000]" is 8 bytes with its ']' at offset 7; a match there with a non-hex digit still
  // falls through to the longer form.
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

// Keeps a stack of colours with base at the bottom, which is never popped, so stack.back() is
// valid throughout. Both markup forms share this stack, and "[-]" can therefore end a colour
// opened by "<color=#...>".
std::vector<ColoredRun> parseColorMarkup(std::string_view text, Color base) {
  std::vector<ColoredRun> runs;
  std::vector<Color> stack{base};
  std::string pending;
  auto flush = [&]() {
    if (pending.empty()) return;
    // Joining equal neighbours keeps codes that change nothing from splitting text: "a[-]b" yields
    // the single run "ab".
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
    // Pending text belongs to the colour in force before this code, so it must be flushed before
    // the stack changes.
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
  // The base colour is arbitrary, since only the text of the runs is used.
  for (const ColoredRun& r : parseColorMarkup(text, Color(1.0f))) out += r.text;
  return out;
}

// ---- Text layout -------------------------------------------------------------------------

namespace {

bool isUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The text of a paragraph with the colour of each byte.
struct Paragraph {
  // Both members have the same length, counted in bytes, so one index serves text and colours
  // alike.
  std::string text;
  std::vector<Color> colors;
};

std::vector<ColoredRun> runsOf(const Paragraph& p, size_t begin, size_t end) {
  std::vector<ColoredRun> out;
  for (size_t i = begin; i < end; ++i) {
    if (out.empty() || out.back().color != p.colors[i]) out.push_back({"", p.colors[i]});
    out.back().text += p.text[i];
  }
  return out;
}

// Fills lines greedily. Each candidate is measured as a whole stretch from the line's start rather
// than by adding up character widths.
void wrapParagraph(const Paragraph& p, float maxWidth, const MeasureText& measure,
                   std::vector<TextLine>& lines) {
  const std::string_view text(p.text);
  // Trailing spaces are cut before measuring, so they do not shift centred or right-aligned lines.
  // An empty range still adds a line without runs, which is how a blank paragraph keeps its
  // height.
  auto emit = [&](size_t begin, size_t end) {
    while (end > begin && text[end - 1] == ' ') --end;
    lines.push_back({runsOf(p, begin, end), measure(text.substr(begin, end - begin))});
  };
  if (maxWidth <= 0.0f || measure(text) <= maxWidth) {
    emit(0, text.size());
    return;
  }
  size_t start = 0;
  while (start < text.size()) {
    while (start < text.size() && text[start] == ' ') ++start;
    if (start >= text.size()) break;
    // The longest stretch from start that fits, ending at a space if there is one.
    size_t lastSpace = std::string_view::npos, fit = start, i = start;
    while (i < text.size()) {
      size_t next = i + 1;
      while (next < text.size() && isUtf8Continuation(text[next])) ++next;
      // The i > start test accepts the first character even when it alone is too wide. Without it
      // the line would be empty and the outer loop would never advance.
      if (measure(text.substr(start, next - start)) > maxWidth && i > start) break;
      if (text[i] == ' ') lastSpace = i;
      fit = next;
      i = next;
    }
    if (fit >= text.size()) {
      emit(start, text.size());
      break;
    }
    // A whole word that fits ends the line right there; otherwise back to the last space.
    const bool atWordEnd = text[fit] == ' ';
    // With one unit per byte and maxWidth 5, "ab cdef" fits up to "ab cd", stops inside a word and
    // goes back to the space at 2, giving "ab" and "cdef". "hello you" stops exactly at a space
    // and keeps "hello" whole.
    const size_t end =
        (!atWordEnd && lastSpace != std::string_view::npos && lastSpace > start) ? lastSpace : fit;
    emit(start, end);
    // The line may end at a space; the skip at the top of the loop drops it before the next line
    // begins.
    start = end;
  }
}

}  // namespace

std::vector<TextLine> layoutText(const std::vector<ColoredRun>& runs, float maxWidth,
                                 const MeasureText& measure) {
  std::vector<TextLine> lines;
  Paragraph p;
  auto endParagraph = [&]() {
    wrapParagraph(p, maxWidth, measure, lines);
    p = {};
  };
  for (const ColoredRun& r : runs) {
    for (char c : r.text) {
      if (c == '\n') {
        endParagraph();
        continue;
      }
      // Dropping '\r' makes "\r\n" count as one line break.
      if (c == '\r') continue;
      p.text += c;
      p.colors.push_back(r.color);
    }
  }
  // The last paragraph has no newline to end it, so it is closed here. Text ending in "\n"
  // therefore gets one more, empty paragraph.
  endParagraph();
  return lines;
}

// For left -100, a box of 200 and a line of 120, the results are -100 for Left, -20 for Right and
// -60 for Center. A line wider than the box sticks out equally on both sides when centred.
float alignLine(TextAlignment alignment, float left, float boxWidth, float lineWidth) {
  switch (alignment) {
    case TextAlignment::Left:
      return left;
    case TextAlignment::Right:
      return left + boxWidth - lineWidth;
    default:
      return left + (boxWidth - lineWidth) * 0.5f;
  }
}

// ---- Bindings and buttons ----------------------------------------------------------------

bool invokeBinding(Scene& scene, std::string_view targetObject, std::string_view operation) {
  // An empty operation means nothing is bound, so it fails without a log line.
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

// A widget faded to nothing (itself or through a panel above it) is not on screen.
bool shownOnScreen(const Widget& w) { return w.finalAlpha() > 0.001f; }

// Starts at the component's own object and goes to the root; a single non-interactable panel on
// the way is enough to refuse.
bool insideInteractablePanels(const Component& c) {
  for (const GameObject* o = &c.gameObject(); o; o = o->parent()) {
    for (const Panel* p : o->getComponents<Panel>())
      if (!p->interactable) return false;
  }
  return true;
}

}  // namespace

bool Button::canPress() const {
  return colliderEnabled && isActiveAndEnabled() && shownOnScreen(*this) &&
         insideInteractablePanels(*this);
}

// The flag is set before the callbacks, so they see the button as pressed. The result says that
// the press happened, not that its binding succeeded.
bool Button::press() {
  if (!canPress()) return false;
  pressed_ = true;
  if (onPress) onPress();
  if (!pressOperation.empty()) invokeBinding(scene(), targetObject, pressOperation);
  return true;
}

// Deliberately independent of canPress, so a press can be completed. Clearing the flag first makes
// a second release, even from inside onRelease, do nothing.
bool Button::release() {
  if (!pressed_) return false;
  pressed_ = false;
  if (onRelease) onRelease();
  if (!releaseOperation.empty()) invokeBinding(scene(), targetObject, releaseOperation);
  return true;
}

// Does not look at the pressed state or change it. Without an operation it returns false.
bool Button::click() {
  if (!canPress()) return false;
  return invokeBinding(scene(), targetObject, operation);
}

// The operation is invoked directly because click() would ask canPress again, and the press or
// release may have changed that answer.
bool Button::tap() {
  if (!press()) return false;
  release();
  // The click belongs to the same touch, so it lands even if the release switched the collider off.
  if (!operation.empty()) invokeBinding(scene(), targetObject, operation);
  return true;
}

// Forgets the press without running the release callback or binding; a later release() then
// returns false.
void Button::onDisable() { pressed_ = false; }

bool Toggle::canPress() const {
  return colliderEnabled && isActiveAndEnabled() && shownOnScreen(*this) &&
         insideInteractablePanels(*this);
}

// Works without canPress, so code can set a toggle no finger could reach. The value is stored
// before the binding runs, so the operation reads the new one, and setting the same value again
// from there ends at the first line.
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

// Each character has exactly one byte that is not a continuation, so counting those counts
// characters: the two bytes of "é" count as 1.
size_t codePoints(std::string_view s) {
  return static_cast<size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return !isContinuationByte(c); }));
}

// The longest prefix of s with at most n code points, never cutting a character in two.
std::string_view prefixOfCodePoints(std::string_view s, size_t n) {
  size_t seen = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (isContinuationByte(s[i])) continue;
    // The cut waits for the first byte of character n + 1, so the trailing bytes of character n
    // stay in. For "aéb" and n = 2 it falls at byte 3 and returns "aé".
    if (seen == n) return s.substr(0, i);
    ++seen;
  }
  return s;
}

}  // namespace

size_t TextInput::length() const { return codePoints(text); }

// Builds its own copy before assigning, because value may be a view into text itself, as it is
// when backspace calls this. onChange runs only after a real change, with the new text already
// stored.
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
  // The field is public and may already be over the limit; this test also keeps the unsigned
  // subtraction below from wrapping around.
  if (have >= maxLength) return;
  // With a limit of 5 and 3 characters present, typing "abc" appends only "ab".
  setText(text + std::string(prefixOfCodePoints(typed, maxLength - have)));
}

void TextInput::backspace() {
  if (text.empty()) return;
  // Steps back over continuation bytes to the start of the last character, so "aé" loses both
  // bytes of "é" and becomes "a".
  size_t end = text.size() - 1;
  while (end > 0 && isContinuationByte(text[end])) --end;
  setText(std::string_view(text).substr(0, end));
}

bool pressButton(Scene& scene, std::string_view objectName) {
  GameObject* o = scene.find(objectName);
  if (!o) return false;
  // When an object carries both, the button is tapped and the toggle is left alone.
  if (Button* b = o->getComponent<Button>()) return b->tap();
  if (Toggle* t = o->getComponent<Toggle>()) return t->click();
  return false;
}

// ---- Drawing order and touches ------------------------------------------------------------

bool CanvasRect::contains(Vec2 p) const {
  // Edges count as inside, so two touching rectangles both contain a point on their shared border
  // and draw order decides between them.
  return std::abs(p.x - center.x) <= size.x * 0.5f && std::abs(p.y - center.y) <= size.y * 0.5f;
}

Vec2 canvasPosition(const Widget& widget) {
  const Vec3 p = widget.gameObject().transform().position();
  Vec2 at(p.x, p.y);
  for (const GameObject* o = &widget.gameObject(); o; o = o->parent()) {
    const Widget* w = o->getComponent<Widget>();
    if (w && w->pinTop) {
      at.y += o->scene().uiTopSlack;
      // Stopping at the nearest pinned widget adds the slack once, even when a pinned bar holds
      // another pinned widget. With a slack of 120, y = 300 becomes 420.
      break;
    }
  }
  return at;
}

CanvasRect canvasRect(const Widget& widget) {
  const Vec3 s = widget.gameObject().transform().lossyScale();
  // A mirrored widget has a negative scale; without abs its size would be negative and no point
  // could lie inside.
  return {canvasPosition(widget),
          Vec2(widget.size.x * std::abs(s.x), widget.size.y * std::abs(s.y))};
}

namespace {

using WidgetDepths = std::vector<std::pair<const Widget*, int>>;

// Objects in drawing order: by their widget's depth (none counts as 0), then as they came. Each
// depth is read once and, when depths is given, kept there.
void sortByDepth(std::vector<const GameObject*>& objects, WidgetDepths* depths) {
  std::vector<std::pair<int, const GameObject*>> keyed;
  keyed.reserve(objects.size());
  for (const GameObject* g : objects) {
    const Widget* w = g->getComponent<Widget>();
    if (w && depths) depths->emplace_back(w, w->depth);
    keyed.emplace_back(w ? w->depth : 0, g);
  }
  // The sort must be stable, since objects of equal depth keep their incoming order and that
  // decides which is drawn on top.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i) objects[i] = keyed[i].second;
}

// An inactive object removes its whole subtree, while a disabled widget only leaves itself out and
// its children are still visited. Depth orders siblings only: a child cannot be drawn before its
// parent, whatever its depth.
void collectWidgets(const GameObject& o, std::vector<Widget*>& out, WidgetDepths* depths) {
  if (!o.activeInHierarchy() || o.destroyed()) return;
  for (const auto& c : o.components()) {
    if (auto* w = dynamic_cast<Widget*>(c.get()); w && w->enabled()) out.push_back(w);
  }
  std::vector<const GameObject*> kids;
  for (const Transform* t : o.transform().children()) kids.push_back(&t->gameObject());
  sortByDepth(kids, depths);
  for (const GameObject* k : kids) collectWidgets(*k, out, depths);
}

std::vector<Widget*> drawOrder(const Scene& scene, WidgetDepths* depths) {
  std::vector<Widget*> out;
  const std::vector<GameObject*> all = scene.roots();
  std::vector<const GameObject*> roots(all.begin(), all.end());
  sortByDepth(roots, depths);
  for (const GameObject* r : roots) collectWidgets(*r, out, depths);
  return out;
}

// Labels, sprites and plain panels fall through to false, so a label lying over a button does not
// block it.
bool takesTouches(const Widget& w) {
  if (!shownOnScreen(w)) return false;  // a faded-out layout is not there for the fingers
  if (const auto* b = dynamic_cast<const Button*>(&w)) return b->canPress();
  if (const auto* t = dynamic_cast<const Toggle*>(&w)) return t->canPress();
  if (dynamic_cast<const TextInput*>(&w))
    return w.isActiveAndEnabled() && insideInteractablePanels(w);
  return false;
}

}  // namespace

std::vector<Widget*> widgetsInDrawOrder(const Scene& scene) { return drawOrder(scene, nullptr); }

bool WidgetDrawOrder::stillHolds(const Scene& scene) const {
  // These comparisons must come before the depth check: the stored pointers may be followed only
  // while the scene and its structure are unchanged.
  if (scene.serial() != sceneSerial_ || scene.structureChanges() != structureChanges_) return false;
  return std::all_of(depths_.begin(), depths_.end(),
                     [](const auto& d) { return d.first->depth == d.second; });
}

const std::vector<Widget*>& WidgetDrawOrder::of(const Scene& scene) {
  if (stillHolds(scene)) return order_;
  // Sorting appends to this list, so entries from the previous order have to go first. The
  // returned reference stays with this object, and its contents are replaced at the next rebuild.
  depths_.clear();
  order_ = drawOrder(scene, &depths_);
  sceneSerial_ = scene.serial();
  structureChanges_ = scene.structureChanges();
  return order_;
}

Widget* hitTest(const Scene& scene, Vec2 canvasPoint) {
  const std::vector<Widget*> order = widgetsInDrawOrder(scene);
  // Going backwards meets the topmost widget first, so the first match is the answer.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Widget* w = *it;
    if (!takesTouches(*w)) continue;
    if (canvasRect(*w).contains(canvasPoint)) return w;
  }
  return nullptr;
}

int PointerRouter::holdersOf(const Widget* w) const {
  int n = 0;
  for (const auto& [source, hold] : held_)
    if (hold.widget == w && !hold.alive.expired()) ++n;
  return n;
}

// Text fields take the focus and return true without an entry in held_, so lifting that source
// later does nothing to them. Buttons and toggles are recorded as held.
bool PointerRouter::begin(int64_t source, Widget& widget) {
  if (held_.count(source)) finish(source, false);  // a source holds one thing at a time
  if (auto* input = dynamic_cast<TextInput*>(&widget)) {
    focus_ = {input, input->gameObject().liveness()};
    if (onFocus) onFocus(*input);
    return true;
  }
  // Holders are counted before this source is entered, so 0 means it is the first. A refused press
  // leaves no hold behind.
  if (auto* b = dynamic_cast<Button*>(&widget)) {
    // The first holder presses; later ones only keep it held.
    if (holdersOf(b) == 0 && !b->press()) return false;
  } else if (!dynamic_cast<Toggle*>(&widget)) {
    return false;
  }
  held_[source] = {&widget, widget.gameObject().liveness()};
  return true;
}

// A touch that meets nothing drops the text focus, while one on a button or toggle leaves it where
// it was.
bool PointerRouter::down(int64_t source, Vec2 canvasPoint) {
  Widget* w = hitTest(scene_, canvasPoint);
  if (!w) {
    focus_ = {};
    return false;
  }
  return begin(source, *w);
}

bool PointerRouter::downOn(int64_t source, Button& button) {
  // A second source joins a held button without going through press(), so the fade test is made
  // here; down() gets it from hitTest.
  if (!shownOnScreen(button)) return false;
  return begin(source, button);
}

void PointerRouter::finish(int64_t source, bool click) {
  auto it = held_.find(source);
  if (it == held_.end()) return;
  // Copied and erased before any callback runs, so holdersOf no longer counts this source and a
  // callback that finishes it again finds nothing.
  const Hold hold = it->second;
  held_.erase(it);
  if (hold.alive.expired()) return;
  if (auto* b = dynamic_cast<Button*>(hold.widget)) {
    // Only the last source to lift decides about the click; what earlier ones asked for is
    // dropped.
    if (holdersOf(b) > 0) return;  // still held by another finger or key
    b->release();
    // Like a tap, the click belongs to the touch even if the release switched the collider off.
    if (click && !b->operation.empty() && b->isActiveAndEnabled())
      invokeBinding(b->scene(), b->targetObject, b->operation);
  } else if (auto* t = dynamic_cast<Toggle*>(hold.widget)) {
    // A toggle has no pressed state to undo, so lifting without a click leaves its value alone.
    if (click) t->click();
  }
}

void PointerRouter::up(int64_t source, Vec2 canvasPoint) {
  auto it = held_.find(source);
  if (it == held_.end()) return;
  // Liveness is tested before the pointer is followed. Only the held widget's own rectangle
  // matters here, so one that has since been covered still gets its click. A dead widget gives
  // false, and finish then just removes the entry.
  const bool over =
      !it->second.alive.expired() && canvasRect(*it->second.widget).contains(canvasPoint);
  finish(source, over);
}

// Keys have no position to compare, so lifting one counts as ending on the widget.
void PointerRouter::up(int64_t source) { finish(source, true); }

void PointerRouter::releaseAll() {
  while (!held_.empty()) finish(held_.begin()->first, false);
}

TextInput* PointerRouter::focused() const {
  // A cleared focus holds an empty weak pointer, which counts as expired, so it goes straight to
  // the search below.
  if (!focus_.alive.expired())
    if (auto* input = dynamic_cast<TextInput*>(focus_.widget); input && input->isActiveAndEnabled())
      return input;
  TextInput* shown = nullptr;
  for (Widget* w : widgetsInDrawOrder(scene_))
    if (auto* input = dynamic_cast<TextInput*>(w);
        input && input->focusWhenShown && input->finalAlpha() > 0.001f)
      shown = input;  // later ones are drawn over earlier ones
  return shown;
}

}  // namespace tv
