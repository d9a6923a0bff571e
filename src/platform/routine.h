#pragma once
// Timed routines on C++20 coroutines. A routine waits for game seconds, real seconds, the next
// frame or the end of the frame, and may await another routine. It is owned by a component and
// started by name; stopping a name stops every instance started under it.
#include <coroutine>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class Clock;
class Component;
class RoutineScheduler;
struct RoutineTask;

// Awaitables.
struct WaitSeconds {
  double seconds;
};  // game time: stretches with the time scale, stops at 0
struct WaitRealSeconds {
  double seconds;
};                     // real time: goes on while the game is paused
struct NextFrame {};   // resumes in the routine phase of the next frame
struct EndOfFrame {};  // resumes after this frame has been drawn

enum class WaitKind { None, GameTime, RealTime, NextFrame, EndOfFrame };

class Routine {
 public:
  struct promise_type {
    RoutineTask* task = nullptr;
    std::coroutine_handle<promise_type> parent;
    WaitKind wait = WaitKind::None;
    double deadline = 0.0;
    uint64_t suspendedFrame = 0;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    struct WaitAwaiter {
      promise_type* p;
      WaitKind kind;
      double seconds;
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<promise_type>) noexcept;
      void await_resume() const noexcept {}
    };
    WaitAwaiter await_transform(WaitSeconds w) { return {this, WaitKind::GameTime, w.seconds}; }
    WaitAwaiter await_transform(WaitRealSeconds w) { return {this, WaitKind::RealTime, w.seconds}; }
    WaitAwaiter await_transform(NextFrame) { return {this, WaitKind::NextFrame, 0}; }
    WaitAwaiter await_transform(EndOfFrame) { return {this, WaitKind::EndOfFrame, 0}; }
    Routine&& await_transform(Routine&& r) { return std::move(r); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Awaiting a routine runs it inside the caller until it ends.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

  Handle handle() const { return h_; }
  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

 private:
  Handle h_;
};

// Identifies one started routine; stays valid (and harmless) after the routine ended.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

struct RoutineTask {
  uint64_t id = 0;
  std::string name;
  Component* owner = nullptr;
  Routine::Handle root;
  Routine::Handle leaf;  // innermost routine being awaited
  RoutineScheduler* scheduler = nullptr;
  bool stopped = false;
  bool running = false;
};

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  RoutineHandle start(Component* owner, std::string name, Routine routine);
  void stop(Component* owner, std::string_view name);
  void stop(RoutineHandle handle);
  void stopAll(Component* owner);
  // Every routine of these owners, in one pass: a whole scene going.
  void stopAll(std::vector<const Component*> owners);
  bool isRunning(const Component* owner, std::string_view name) const;
  bool isRunning(RoutineHandle handle) const;
  size_t runningCount() const;

  // Frame phases.
  void resumeFramePhase();
  void resumeEndOfFramePhase();

  const Clock& clock() const { return clock_; }

  // The first routine that stopped on an error: its name and the error's text; empty before.
  struct Failure {
    std::string routine, what;
  };
  const std::optional<Failure>& firstFailure() const { return firstFailure_; }
  void noteFailure(const std::string& routine, const std::string& what);

 private:
  void resume(RoutineTask& task);
  void sweep();
  const Clock& clock_;
  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  uint64_t nextId_ = 1;
  int phaseDepth_ = 0;
  std::optional<Failure> firstFailure_;
};

// A flag lock: clears the flag, waits, sets it again. Callers test the flag before acting.
Routine flagLock(bool& flag, double seconds);
Routine flagLockReal(bool& flag, double seconds);

}  // namespace tv
