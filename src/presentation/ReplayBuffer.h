#pragma once
// The last seconds of play as poses: a ring of physics steps, each with the time of the step and
// the pose of every recorded body. All of it is allocated once; recording a step only writes.
#include <cstddef>
#include <vector>

#include "platform/math.h"

namespace tv {

struct RecordedPose {
  Vec3 position{0.0f};
  Quat rotation = identityQuat();
};

class ReplayBuffer {
 public:
  // Room for `steps` steps of `bodies` poses each; what was held is dropped.
  void allocate(std::size_t bodies, std::size_t steps);

  std::size_t bodies() const { return bodies_; }
  std::size_t capacity() const { return steps_; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  void clear() { count_ = 0; }
  // Bytes held for the poses and times.
  std::size_t memoryBytes() const;

  // The slot for a new step at `time` (later than the last); once full, the oldest step makes
  // way. Null when nothing was allocated.
  RecordedPose* push(double time);

  // Step i, 0 the oldest.
  double timeAt(std::size_t i) const { return times_[slot(i)]; }
  const RecordedPose* posesAt(std::size_t i) const { return &poses_[slot(i) * bodies_]; }
  double oldestTime() const { return timeAt(0); }
  double newestTime() const { return timeAt(count_ - 1); }

  // The first step at or after `time`; size() when there is none.
  std::size_t firstAtOrAfter(double time) const;
  // The poses at `time`, blended between the two steps around it (positions straight, rotations
  // along the arc); false when the time lies outside what is held. `out` has bodies() entries.
  bool sample(double time, RecordedPose* out) const;

 private:
  std::size_t slot(std::size_t i) const { return (head_ + i) % steps_; }
  std::vector<RecordedPose> poses_;
  std::vector<double> times_;
  std::size_t bodies_ = 0;
  std::size_t steps_ = 0;
  std::size_t head_ = 0;  // slot of the oldest step
  std::size_t count_ = 0;
};

}  // namespace tv
