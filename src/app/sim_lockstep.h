#pragma once
// A two-player match played step by step from both sides' button states, as lockstep online
// play runs it: the same build given the same input log plays the same match to the bit, on any
// processor (see platform/baseline_maths.h), which the state hash shows.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tv::sim {

// Both sides' buttons in one step: bit 0 blue held, bit 1 red held.
using StepInput = uint8_t;
inline constexpr StepInput kBlueHeld = 1;
inline constexpr StepInput kRedHeld = 2;
// One step of lockstep is one frame of one physics step (50 a second).
inline constexpr int kStepsPerSecond = 50;

// A whole match's inputs: the seed it starts from and one digit '0'..'3' per step.
struct InputLog {
  uint64_t seed = 1;
  std::string steps;
};

// "trelvado-input-log 1\nseed S\nsteps DIGITS\n"; the text and the reading of it.
std::string writeInputLog(const InputLog& log);
// Nothing for text that is not a whole log (a wrong header, a step that is not 0..3).
std::optional<InputLog> readInputLog(std::string_view text);

class LockstepMatch {
 public:
  // A two-player match from the start, with a fresh store and the default options.
  explicit LockstepMatch(uint64_t seed);
  ~LockstepMatch();
  LockstepMatch(const LockstepMatch&) = delete;
  LockstepMatch& operator=(const LockstepMatch&) = delete;

  // Plays one step with these buttons held.
  void step(StepInput input);
  // The match has ended with a winner.
  bool over() const;
  int blueScore() const;
  int redScore() const;
  long steps() const { return steps_; }
  // A hash of everything the physics holds (every body's pose and motion, bit for bit), the
  // score and the clock.
  uint64_t stateHash() const;

 private:
  struct Scene;
  std::unique_ptr<Scene> s_;
  StepInput held_ = 0;
  long steps_ = 0;
};

// A stand-in that presses at random as a hand on one button does: holds of 0.08 to 0.5 s and
// rests as long, from its own seed, so it never draws on the match's own random numbers.
class RandomPresser {
 public:
  explicit RandomPresser(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
  // Whether the button is held in the next step.
  bool next();

 private:
  uint64_t draw();
  uint64_t state_;
  bool held_ = false;
  int left_ = 0;
};

// The result of a log played through: the score, the steps, the final hash, and the hash at every
// whole second ("h" for the steps 50, 100, ...), as one JSON document.
std::string replayJson(const InputLog& log, long maxSteps);

}  // namespace tv::sim
