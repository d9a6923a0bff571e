/*
 * Turns the text of a walk into a list of steps and plays them against an engine. parseWalk checks
 * the text line by line and hands over the list only when every line is good. After that step(),
 * called before each frame, moves next_ through the list: it leaves immediate steps to run() and
 * counts a wait down in waitLeft_ over later calls. The first step to fail stores its message in
 * error_ and ends the walk. runWalk supplies the loop that alternates step() with engine frames.
 */
#include "platform/script_walk.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tv {

std::optional<Key> keyByName(const std::string& name) {
  std::string n;
  // tolower is undefined for negative values other than EOF, and a plain char above 127 may be
  // negative, hence the cast through unsigned char.
  for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const std::pair<const char*, Key> kNames[] = {
      {"escape", Key::Escape}, {"esc", Key::Escape},   {"back", Key::Escape},
      {"space", Key::Space},   {"enter", Key::Return}, {"return", Key::Return},
      {"up", Key::Up},         {"down", Key::Down},    {"left", Key::Left},
      {"right", Key::Right},   {"y", Key::Y},          {"q", Key::Q},
      {"w", Key::W},           {"a", Key::A},          {"d", Key::D},
      {"j", Key::J},           {"l", Key::L},          {"s", Key::S},
      {"k", Key::K},           {"m", Key::M},          {"r", Key::R},
      {"t", Key::T},           {"1", Key::Num1},       {"2", Key::Num2},
      {"3", Key::Num3},        {"4", Key::Num4},       {"5", Key::Num5}};
  for (const auto& [text, key] : kNames)
    if (n == text) return key;
  return std::nullopt;
}

namespace {

// A message of several pieces, joined once.
std::string says(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (std::string_view p : pieces) out += p;
  return out;
}

}  // namespace

// Steps gather in a local list that is moved out at the end, so a bad line leaves *steps as it
// was. On success *error is not touched.
bool parseWalk(const std::string& text, std::vector<WalkStep>* steps, std::string* error) {
  std::istringstream in(text);
  std::string raw;
  std::vector<WalkStep> out;
  // Blank and comment lines count too, so the number in a message matches the line in the text.
  for (int lineNo = 1; std::getline(in, raw); ++lineNo) {
    // The cut comes at the first "#" anywhere in the line, so no name can contain one.
    if (const auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    std::istringstream words(raw);
    std::string verb, arg, extra;
    if (!(words >> verb)) continue;
    const std::string where = "line " + std::to_string(lineNo) + ": ";
    if (!(words >> arg)) {
      *error = says({where, "\"", verb, "\" needs an argument"});
      return false;
    }
    // "until NAME SECONDS" alone takes two.
    std::string limit;
    if (verb == "until" && !(words >> limit)) {
      *error = says({where, "until wants a name and seconds"});
      return false;
    }
    // Words split at whitespace, so an object or file name with a space in it ends up here as an
    // error.
    if (words >> extra) {
      *error = says({where, "one argument after \"", verb, "\", not \"", extra, "\" as well"});
      return false;
    }
    WalkStep s;
    s.line = lineNo;
    s.name = arg;
    if (verb == "press") {
      s.kind = WalkStep::Kind::Press;
    } else if (verb == "expect") {
      s.kind = WalkStep::Kind::Expect;
    } else if (verb == "absent") {
      s.kind = WalkStep::Kind::Absent;
    } else if (verb == "shot") {
      s.kind = WalkStep::Kind::Shot;
    } else if (verb == "key" || verb == "down" || verb == "up") {
      s.kind = verb == "key"    ? WalkStep::Kind::Key
               : verb == "down" ? WalkStep::Kind::KeyDown
                                : WalkStep::Kind::KeyUp;
      const std::optional<Key> k = keyByName(arg);
      if (!k) {
        *error = says({where, "no key called \"", arg, "\""});
        return false;
      }
      s.key = *k;
    } else if (verb == "wait" || verb == "until") {
      s.kind = verb == "wait" ? WalkStep::Kind::Wait : WalkStep::Kind::Until;
      const std::string& secs = verb == "wait" ? arg : limit;
      char* end = nullptr;
      s.seconds = std::strtod(secs.c_str(), &end);
      // A nonzero *end means text was left over, as in "2s" or "abc". The negated comparison also
      // turns away NaN, for which every ordering test is false; infinity fails the upper bound.
      if (!end || *end || !(s.seconds >= 0.0) || s.seconds > 3600.0) {
        *error = says({where, verb, " wants seconds from 0 to 3600, not \"", secs, "\""});
        return false;
      }
    } else {
      *error = says({where, "unknown step \"", verb,
                     "\" (press, key, down, up, wait, until, shot, expect, absent)"});
      return false;
    }
    out.push_back(std::move(s));
  }
  *steps = std::move(out);
  return true;
}

ScriptWalker::ScriptWalker(std::vector<WalkStep> steps, Shooter shoot)
    : steps_(std::move(steps)), shoot_(std::move(shoot)) {}

namespace {

// Shown: active with every parent, and not faded to nothing by itself or a panel above it.
bool shown(const Scene& scene, const std::string& name) {
  const GameObject* o = scene.find(name);
  if (!o || !o->activeInHierarchy()) return false;
  const Widget* w = o->getComponent<Widget>();
  if (!w) {
    // An object without a widget of its own is judged by the nearest ancestor that has one; if
    // none does, being active is enough.
    for (const GameObject* p = o->parent(); p && !w; p = p->parent()) w = p->getComponent<Widget>();
  }
  return !w || w->finalAlpha() > 0.001f;
}

}  // namespace

bool ScriptWalker::run(Engine& engine, const WalkStep& s) {
  const std::string where = "line " + std::to_string(s.line) + ": ";
  switch (s.kind) {
    case WalkStep::Kind::Press:
      if (!pressButton(engine.scene(), s.name)) {
        error_ = says({where, "no button \"", s.name, "\" that can be pressed"});
        return false;
      }
      log_.push_back(where + "pressed " + s.name);
      return true;
    case WalkStep::Kind::Key:
      engine.input().tap(s.key);
      log_.push_back(where + "key " + s.name);
      return true;
    case WalkStep::Kind::KeyDown:
      engine.input().press(s.key);
      log_.push_back(where + "down " + s.name);
      return true;
    case WalkStep::Kind::KeyUp:
      engine.input().release(s.key);
      log_.push_back(where + "up " + s.name);
      return true;
    case WalkStep::Kind::Expect:
      if (!shown(engine.scene(), s.name)) {
        error_ = says({where, "expected \"", s.name, "\" on screen, but it is not shown"});
        return false;
      }
      log_.push_back(where + s.name + " is shown");
      return true;
    case WalkStep::Kind::Absent:
      if (shown(engine.scene(), s.name)) {
        error_ = says({where, "\"", s.name, "\" is on screen, but it should not be"});
        return false;
      }
      log_.push_back(where + s.name + " is not shown");
      return true;
    case WalkStep::Kind::Shot:
      // An empty std::function throws when called, so it is tested first; a walker built without a
      // shooter fails at its first shot.
      if (!shoot_ || !shoot_(s.name)) {
        error_ = where + "cannot write " + s.name;
        return false;
      }
      log_.push_back(where + "wrote " + s.name);
      return true;
    case WalkStep::Kind::Wait:
    case WalkStep::Kind::Until:
      return true;  // handled by step()
  }
  return true;
}

ScriptWalker::State ScriptWalker::step(Engine& engine, double frameSeconds) {
  // Done and Failed are final: further calls change nothing.
  if (state_ != State::Running) return state_;
  if (waitLeft_ >= 0.0) {
    // next_ moved past the wait when it began, so the step being waited on is the one before it.
    const WalkStep& w = steps_[next_ - 1];
    const bool arrived = w.kind == WalkStep::Kind::Until && shown(engine.scene(), w.name);
    // Game time, so a wait matches the game's own timings; while paused, real time moves on.
    const float scale = engine.clock().timeScale();
    // At time scale 0.5 a frame of 1/60 s takes 1/120 s off, so "wait 1" lasts 120 frames.
    if (!arrived) waitLeft_ -= scale > 0.0f ? frameSeconds * scale : frameSeconds;
    // Repeated subtraction can leave a tiny remainder instead of zero; the tolerance keeps that
    // from costing an extra frame.
    if (!arrived && waitLeft_ > 1e-9) return state_;
    // With the wait cleared, control falls through to the loop below, so the steps after it run in
    // this same call.
    waitLeft_ = -1.0;
    if (w.kind == WalkStep::Kind::Until) {
      const std::string where = "line " + std::to_string(w.line) + ": ";
      // The object is looked for before time is judged, so one that shows up on the very last
      // check still counts.
      if (!arrived) {
        error_ = says({where, "\"", w.name, "\" did not show within the time given"});
        return state_ = State::Failed;
      }
      log_.push_back(where + w.name + " is shown");
    }
  }
  while (next_ < steps_.size()) {
    const WalkStep& s = steps_[next_++];
    if (s.kind == WalkStep::Kind::Wait || s.kind == WalkStep::Kind::Until) {
      // Counting starts with the next call, after a frame has run: with frames of 1/60 s, "wait
      // 0.05" lets three pass, and "wait 0" still lets one.
      waitLeft_ = s.seconds;
      log_.push_back("line " + std::to_string(s.line) + ": " +
                     (s.kind == WalkStep::Kind::Wait ? "wait " : "until ") + s.name);
      return state_;
    }
    if (!run(engine, s)) return state_ = State::Failed;
    // A key or a press acts in the frame to come: the next step sees its outcome.
    if (s.kind == WalkStep::Kind::Key || s.kind == WalkStep::Kind::KeyDown ||
        s.kind == WalkStep::Kind::KeyUp || s.kind == WalkStep::Kind::Press)
      return state_;
  }
  // Reached only once no step is left. A walk ending in a key or press is still Running after it,
  // so that input gets its frame before the walk is done.
  return state_ = State::Done;
}

ScriptWalker::State runWalk(Engine& engine, ScriptWalker& walker, double maxSeconds) {
  double elapsed = 0.0;
  while (walker.step(engine, Engine::kHeadlessFrame) == ScriptWalker::State::Running) {
    // The limit counts frame time regardless of the time scale. A walk cut off here is returned as
    // Running, which tells it apart from Done and Failed.
    if (elapsed > maxSeconds) break;
    engine.frame(Engine::kHeadlessFrame);
    elapsed += Engine::kHeadlessFrame;
  }
  return walker.state();
}

}  // namespace tv
