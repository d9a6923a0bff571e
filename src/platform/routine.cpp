/*
 * Runs coroutines as named tasks that belong to components, resuming each when its wait is over. A
 * task's root is the outermost frame, the one destroyed at the end; its leaf is the innermost
 * awaited routine, the one resumed. Starting a task runs its first step at once, and the two
 * phases carry it on from there. Stopping marks a task, and sweep() frees it once no phase or
 * first step is under way.
 */
#include "platform/routine.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/clock.h"
#include "platform/log.h"

namespace tv {

// ---- Routine -----------------------------------------------------------------------------

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    // Without the self-assignment test this would destroy the very frame being kept; clearing o.h_
    // below leaves the frame a single owner.
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  promise_type& child = h_.promise();
  child.parent = parent;
  child.task = parent.promise().task;
  // The phases read the wait from the leaf's promise, so the leaf must move to the child before
  // the child runs and suspends.
  if (child.task) child.task->leaf = h_;
  return h_;  // run the awaited routine's first step at once
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  if (p.parent) {
    // The leaf goes back to the parent before it runs, or its next wait would be looked up in the
    // finished child.
    if (p.task) p.task->leaf = p.parent;
    return p.parent;  // the awaiting routine goes on in the same step
  }
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  std::string what = "unknown error";
  try {
    // Rethrows the exception being handled to get at its message; one not derived from
    // std::exception keeps the default text.
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  const std::string name = task ? task->name : std::string("?");
  logLine("routine " + name + " stopped: " + what);
  if (task) task->stopped = true;
  if (task && task->scheduler) task->scheduler->noteFailure(name, what);
}

void Routine::promise_type::WaitAwaiter::await_suspend(
    std::coroutine_handle<promise_type>) noexcept {
  p->wait = kind;
  p->deadline = 0.0;
  if (p->task && p->task->scheduler) {
    const Clock& c = p->task->scheduler->clock();
    p->suspendedFrame = c.frameCount();
    // With 0.5 seconds asked at game time 10.0 the deadline is 10.5; pausing or scaling either
    // clock shows up through the time it reports.
    if (kind == WaitKind::GameTime) p->deadline = c.time() + seconds;
    if (kind == WaitKind::RealTime) p->deadline = c.realTime() + seconds;
  }
}

// The frame holds a reference, so flag must outlive the routine. Stopping the task during the wait
// leaves flag false.
Routine flagLock(bool& flag, double seconds) {
  flag = false;
  co_await WaitSeconds{seconds};
  flag = true;
}

Routine flagLockReal(bool& flag, double seconds) {
  flag = false;
  co_await WaitRealSeconds{seconds};
  flag = true;
}

// ---- Scheduler ---------------------------------------------------------------------------

void RoutineScheduler::noteFailure(const std::string& routine, const std::string& what) {
  if (!firstFailure_) firstFailure_ = Failure{routine, what};
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& t : tasks_) {
    if (t->root) t->root.destroy();
  }
}

RoutineHandle RoutineScheduler::start(Component* owner, std::string name, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return {};
  auto task = std::make_unique<RoutineTask>();
  task->id = nextId_++;
  task->name = std::move(name);
  task->owner = owner;
  task->root = h;
  task->leaf = h;
  task->scheduler = this;
  // Set before the first step, because awaiters and the exception handler reach the scheduler
  // through this pointer.
  h.promise().task = task.get();
  RoutineTask& ref = *task;
  tasks_.push_back(std::move(task));
  const RoutineHandle handle{ref.id};
  // The raised depth keeps a stop() or nested start() inside the first step from freeing this
  // task; the sweep below may, which is why the handle was copied beforehand.
  ++phaseDepth_;
  resume(ref);  // the first step runs at once
  --phaseDepth_;
  sweep();
  return handle;
}

void RoutineScheduler::resume(RoutineTask& task) {
  if (task.stopped || !task.root || task.root.done()) return;
  task.running = true;
  Routine::Handle leaf = task.leaf;
  // Clears the old wait so that a phase cannot take it for a current one.
  leaf.promise().wait = WaitKind::None;
  leaf.resume();
  task.running = false;
}

void RoutineScheduler::stop(Component* owner, std::string_view name) {
  for (auto& t : tasks_) {
    // A routine may stop itself: it runs on to its next suspension, and running keeps its frame
    // from being freed until then.
    if (t->owner == owner && t->name == name) t->stopped = true;
  }
  sweep();
}

void RoutineScheduler::stop(RoutineHandle handle) {
  for (auto& t : tasks_) {
    if (t->id == handle.id) t->stopped = true;
  }
  sweep();
}

void RoutineScheduler::stopAll(Component* owner) {
  for (auto& t : tasks_) {
    if (t->owner == owner) t->stopped = true;
  }
  sweep();
}

void RoutineScheduler::stopAll(std::vector<const Component*> owners) {
  std::sort(owners.begin(), owners.end());
  for (auto& t : tasks_) {
    if (std::binary_search(owners.begin(), owners.end(), t->owner)) t->stopped = true;
  }
  sweep();
}

bool RoutineScheduler::isRunning(const Component* owner, std::string_view name) const {
  return std::any_of(tasks_.begin(), tasks_.end(), [&](const auto& t) {
    return !t->stopped && t->owner == owner && t->name == name && !t->root.done();
  });
}

bool RoutineScheduler::isRunning(RoutineHandle handle) const {
  return std::any_of(tasks_.begin(), tasks_.end(), [&](const auto& t) {
    return t->id == handle.id && !t->stopped && !t->root.done();
  });
}

size_t RoutineScheduler::runningCount() const {
  return static_cast<size_t>(std::count_if(
      tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->stopped && !t->root.done(); }));
}

void RoutineScheduler::resumeFramePhase() {
  ++phaseDepth_;
  const uint64_t frame = clock_.frameCount();
  // Routines started during this phase join from the next frame on.
  const size_t n = tasks_.size();
  // Indexing survives growth of tasks_ when a resumed routine starts another, and the raised depth
  // means nothing is erased midway.
  for (size_t i = 0; i < n; ++i) {
    RoutineTask& t = *tasks_[i];
    if (t.stopped || t.running || t.root.done()) continue;
    const auto& p = t.leaf.promise();
    bool ready = false;
    switch (p.wait) {
      case WaitKind::GameTime:
        // The frame test makes even a zero-second wait last until a later frame: suspended in
        // frame 100, it resumes in 101 at the earliest.
        ready = p.suspendedFrame < frame && clock_.time() >= p.deadline;
        break;
      case WaitKind::RealTime:
        ready = p.suspendedFrame < frame && clock_.realTime() >= p.deadline;
        break;
      case WaitKind::NextFrame:
        ready = p.suspendedFrame < frame;
        break;
      default:
        break;
    }
    if (ready) resume(t);
  }
  --phaseDepth_;
  sweep();
}

void RoutineScheduler::resumeEndOfFramePhase() {
  ++phaseDepth_;
  const size_t n = tasks_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineTask& t = *tasks_[i];
    if (t.stopped || t.running || t.root.done()) continue;
    // No frame test is needed: each task is visited once per pass, so one that waits for the end
    // of frame again goes on in the next pass.
    if (t.leaf.promise().wait == WaitKind::EndOfFrame) resume(t);
  }
  --phaseDepth_;
  sweep();
}

void RoutineScheduler::sweep() {
  if (phaseDepth_ > 0) return;  // never free a frame while a phase may still touch it
  auto dead = [](const std::unique_ptr<RoutineTask>& t) {
    return !t->running && (t->stopped || t->root.done());
  };
  // The handles are copied out because erasing frees the tasks, and the frames must still exist
  // then, as dead() asks root.done() again.
  std::vector<Routine::Handle> toDestroy;
  for (auto& t : tasks_) {
    if (dead(t)) toDestroy.push_back(t->root);
  }
  if (toDestroy.empty()) return;
  // Detach first: destroying a frame runs destructors that may start or stop routines.
  std::erase_if(tasks_, dead);
  // A destructor that stops routines now just marks them; a later sweep frees them, so sweeps do
  // not nest.
  ++phaseDepth_;
  for (auto h : toDestroy) h.destroy();
  --phaseDepth_;
}

}  // namespace tv
