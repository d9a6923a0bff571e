#pragma once
// The run-time state a physics world keeps for one of its components. A copy of the component
// starts with none and builds its own when it is enabled, so copying never shares a world entry.

namespace tv {

template <class T>
class RuntimeSlot {
 public:
  RuntimeSlot() = default;
  RuntimeSlot(const RuntimeSlot&) {}
  // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): assignment keeps this slot, by design
  RuntimeSlot& operator=(const RuntimeSlot&) { return *this; }
  T* get() const { return ptr_; }
  void set(T* p) { ptr_ = p; }

 private:
  T* ptr_ = nullptr;
};

}  // namespace tv
