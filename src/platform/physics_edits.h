#pragma once
// What a physics world must look at again before a step: a collider's setting given a new value,
// an object with a body or collider on it moved by code (or below one that was), a body or
// collider joining or leaving a world. Each counts one edit; a world whose last full sync saw the
// same count has nothing of that kind to read again. A joint's limits count apart, as joint
// edits: a kick moves them often, and that need not make the colliders be read again.
//
// One count per thread: a thread runs its own engines (the simulator's jobs each run theirs), and
// an edit in one engine costs another on the same thread one full sync, nothing more.
#include <cstdint>

namespace tv {

inline uint64_t& physicsEdits() {
  thread_local uint64_t count = 0;
  return count;
}

inline void notePhysicsEdit() { ++physicsEdits(); }

inline uint64_t& jointEdits() {
  thread_local uint64_t count = 0;
  return count;
}

// A setting the physics reads: reads as its value; assigning a different value counts one edit
// on Edits.
template <class T, uint64_t& (*Edits)() = physicsEdits>
class PhysicsSetting {
 public:
  PhysicsSetting() = default;
  // Implicit both ways, so a setting is written and read as the plain value it holds.
  PhysicsSetting(const T& value) : value_(value) {}
  PhysicsSetting(const PhysicsSetting&) = default;
  PhysicsSetting& operator=(const PhysicsSetting& other) { return *this = other.value_; }
  PhysicsSetting& operator=(const T& value) {
    if (!(value == value_)) {
      value_ = value;
      ++Edits();
    }
    return *this;
  }
  ~PhysicsSetting() = default;

  operator const T&() const { return value_; }
  const T& get() const { return value_; }

 private:
  T value_{};
};

using JointSetting = PhysicsSetting<float, jointEdits>;

}  // namespace tv
