#pragma once
// A scripted walk through the screens, one step per line, run a frame at a time:
//   press NAME      tap the button (or toggle) of that object name, as a touch would
//   key KEY         tap a key: Escape, Enter, Space, Up, Down, Left, Right, a letter or a digit
//   down KEY        press a key and keep it held; up KEY lets it go (a held control button)
//   wait SECONDS    let that much game time pass (real time while the game is paused)
//   until NAME S    wait until that object is shown, at most S seconds as a wait counts them
//   shot FILE.png   write the picture on screen to that file
//   expect NAME     fail unless that object is shown: active, and not faded out by any panel
//   absent NAME     fail if that object is shown
// "#" starts a comment; blank lines are skipped. A press that meets no pressable button fails
// the walk too, naming the line.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"

namespace tv {

class Engine;

struct WalkStep {
  enum class Kind {
    Press,
    Key,
    KeyDown,
    KeyUp,
    Wait,
    Until,
    Shot,
    Expect,
    Absent
  } kind = Kind::Wait;
  std::string name;  // object name, key name or file
  Key key = Key::Escape;
  double seconds = 0.0;  // a wait's, or the most an until waits
  int line = 0;
};

// The key of a name as walks write it; none for an unknown name.
std::optional<Key> keyByName(const std::string& name);

// Parses a walk; on a bad line returns false with "line N: what is wrong" in error.
bool parseWalk(const std::string& text, std::vector<WalkStep>* steps, std::string* error);

class ScriptWalker {
 public:
  enum class State { Running, Done, Failed };
  // Writes the picture on screen; false when the file cannot be written.
  using Shooter = std::function<bool(const std::string& file)>;

  ScriptWalker(std::vector<WalkStep> steps, Shooter shoot = {});

  // Runs the steps due before this frame: every step up to the next wait, or the rest of a wait.
  // Call once per frame, before the frame runs.
  State step(Engine& engine, double frameSeconds);
  State state() const { return state_; }
  // "line N: ..." of a failed step.
  const std::string& error() const { return error_; }
  // Lines of what the walk did, one per step, for the terminal.
  const std::vector<std::string>& log() const { return log_; }

 private:
  bool run(Engine& engine, const WalkStep& s);
  std::vector<WalkStep> steps_;
  Shooter shoot_;
  std::size_t next_ = 0;
  double waitLeft_ = -1.0;  // below 0: no wait in progress
  State state_ = State::Running;
  std::string error_;
  std::vector<std::string> log_;
};

// Runs a whole walk on an engine without a window, a frame of 1/60 s at a time: the tests' road.
// Returns the walker's end state; maxSeconds bounds a walk that never ends.
ScriptWalker::State runWalk(Engine& engine, ScriptWalker& walker, double maxSeconds = 600.0);

}  // namespace tv
