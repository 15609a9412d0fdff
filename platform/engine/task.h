#pragma once
// Frame tasks: C++20 coroutines that the engine resumes once per frame or after a wait.
//
//   Task Blink() {
//     for (;;) { light->SetEnabled(!light->enabled()); co_await WaitForSeconds{0.5f}; }
//   }
//   StartTask(Blink());
//
// A Task does nothing until started with Component::StartTask (which runs it up to its first
// wait at once) or awaited from another task (which runs it as a subtask and resumes the
// caller when it returns).

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace kestrova {

using TaskId = std::uint64_t;

class Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    std::coroutine_handle<> continuation;
    Task get_return_object() { return Task(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept;
  };

  Task() = default;
  Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  // Gives up ownership of the coroutine frame (the scheduler then owns it).
  Handle Release() { return std::exchange(handle_, {}); }

  // Awaiting a task runs it as a subtask of the awaiting one.
  bool await_ready() const noexcept { return done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept {
    handle_.promise().continuation = caller;
    return handle_;
  }
  void await_resume() const noexcept {}

 private:
  explicit Task(Handle h) : handle_(h) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Resumes at the next frame, after Update.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Resumes once this much game time has passed (stopped by a time scale of 0).
struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Resumes once this much real time has passed, whatever the time scale.
struct WaitForSecondsRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Checks the condition once per frame, after Update, from the next frame on.
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Resumes at the end of this frame, after drawing.
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Resumes in the next fixed step, after FixedUpdate and before the physics step.
struct NextFixedStep {
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

}  // namespace kestrova
