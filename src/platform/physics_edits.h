#pragma once
// What a physics world must look at again before a step: a collider's setting given a new value,
// an object with a body or collider on it moved by code (or below one that was), a body or
// collider joining or leaving a world. Each counts one edit; a world whose last full sync saw the
// same count has nothing of that kind to read again.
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

// A collider's setting: reads as its value; assigning a different value counts as an edit.
template <class T>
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
      notePhysicsEdit();
    }
    return *this;
  }
  ~PhysicsSetting() = default;

  operator const T&() const { return value_; }
  const T& get() const { return value_; }

 private:
  T value_{};
};

}  // namespace tv
