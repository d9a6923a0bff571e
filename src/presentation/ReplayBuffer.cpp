/*
 * Keeps recorded steps in a ring and reads them back by time. push hands out a slot for the caller
 * to fill, and sample finds the two neighbouring steps by binary search, which relies on times
 * being pushed in rising order.
 */
#include "presentation/ReplayBuffer.h"

#include <algorithm>

namespace tv {

void ReplayBuffer::allocate(std::size_t bodies, std::size_t steps) {
  bodies_ = bodies;
  steps_ = steps;
  poses_.assign(bodies * steps, RecordedPose{});
  times_.assign(steps, 0.0);
  head_ = count_ = 0;
}

std::size_t ReplayBuffer::memoryBytes() const {
  return poses_.capacity() * sizeof(RecordedPose) + times_.capacity() * sizeof(double);
}

RecordedPose* ReplayBuffer::push(double time) {
  if (steps_ == 0) return nullptr;
  std::size_t s = 0;
  if (count_ < steps_) {
    s = slot(count_++);
  } else {
    // When full, the oldest slot is reused and head_ moves on: with 3 steps and head_ 0, slot 0 is
    // overwritten and slot 1 becomes the oldest.
    s = head_;
    head_ = (head_ + 1) % steps_;
  }
  times_[s] = time;
  return &poses_[s * bodies_];
}

std::size_t ReplayBuffer::firstAtOrAfter(double time) const {
  std::size_t lo = 0, hi = count_;
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (timeAt(mid) < time)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

bool ReplayBuffer::sample(double time, RecordedPose* out) const {
  if (count_ == 0 || time < oldestTime() || time > newestTime()) return false;
  const std::size_t after = firstAtOrAfter(time);
  // An exact hit uses one step twice, giving span 0 and k 0. Between steps at 2.0 and 4.0, time
  // 3.0 gives k 0.5.
  const std::size_t before = after > 0 && timeAt(after) > time ? after - 1 : after;
  const RecordedPose* a = posesAt(before);
  const RecordedPose* b = posesAt(after);
  const double span = timeAt(after) - timeAt(before);
  const float k = span > 0.0 ? static_cast<float>((time - timeAt(before)) / span) : 0.0f;
  for (std::size_t i = 0; i < bodies_; ++i) {
    out[i].position = glm::mix(a[i].position, b[i].position, k);
    out[i].rotation = glm::slerp(a[i].rotation, b[i].rotation, k);
  }
  return true;
}

}  // namespace tv
