#include "platform/clock.h"

namespace tv {

void Clock::beginFrame(double realDt) {
  if (realDt < 0.0) realDt = 0.0;
  ++frameCount_;
  unscaledDeltaTime_ = static_cast<float>(realDt);
  realTime_ += realDt;
  const double gameDt = realDt * timeScale_;
  deltaTime_ = static_cast<float>(gameDt);
  time_ += gameDt;
  fixedAccumulator_ += gameDt;
}

int Clock::takeFixedSteps(int maxSteps) {
  int steps = 0;
  // A small tolerance keeps 1/60 s frames from drifting a step late through rounding.
  while (fixedAccumulator_ + 1e-9 >= kFixedDeltaTime && steps < maxSteps) {
    fixedAccumulator_ -= kFixedDeltaTime;
    ++steps;
  }
  if (steps == maxSteps && fixedAccumulator_ > kFixedDeltaTime) {
    fixedAccumulator_ = 0.0;  // a long hitch: drop the backlog rather than spiral
  }
  return steps;
}

}  // namespace tv
