#pragma once
// One clock for the whole game: game time runs at real time times the global time scale;
// physics steps are a fixed 50 Hz of game time.
#include <cstdint>

namespace tv {

class Clock {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;

  double time() const { return inFixedStep_ ? fixedTime_ : time_; }
  double realTime() const { return realTime_; }
  // Game seconds of this frame; inside a physics step, the step's length.
  float deltaTime() const { return inFixedStep_ ? kFixedDeltaTime : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float fixedDeltaTime() const { return kFixedDeltaTime; }
  double fixedTime() const { return fixedTime_; }
  uint64_t frameCount() const { return frameCount_; }
  bool inFixedStep() const { return inFixedStep_; }
  // How far game time has run past the last physics step, as a share of a step: drawing blends
  // the last two physics poses by it.
  float interpolationAlpha() const {
    return static_cast<float>(fixedAccumulator_ / kFixedDeltaTime);
  }

  float timeScale() const { return timeScale_; }
  void setTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }

  // Driven by the engine's frame loop.
  void beginFrame(double realDt);
  // Physics steps owed by the game time that has passed, at most maxSteps.
  int takeFixedSteps(int maxSteps);
  void enterFixedStep() { inFixedStep_ = true; }
  void leaveFixedStep() {
    inFixedStep_ = false;
    fixedTime_ += kFixedDeltaTime;
  }

 private:
  double time_ = 0.0;
  double realTime_ = 0.0;
  double fixedTime_ = 0.0;
  double fixedAccumulator_ = 0.0;
  float deltaTime_ = 0.0f;
  float unscaledDeltaTime_ = 0.0f;
  float timeScale_ = 1.0f;
  uint64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace tv
