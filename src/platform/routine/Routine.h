#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "platform/routine/Coroutine.h"

namespace plat {

class RoutineHost;

// What a routine step waits for before the host resumes it.
struct WaitFrame {};
struct WaitSeconds {
  float seconds;  // scaled game time
};

namespace detail {
struct RoutineState;
}

// Refers to a routine started on a host; stays valid (and reports Done) after the routine ends.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<detail::RoutineState> s) : state_(std::move(s)) {}
  bool IsDone() const;
  bool IsValid() const { return state_ != nullptr; }
  bool operator==(const RoutineHandle& o) const { return state_ == o.state_; }

 private:
  friend class RoutineHost;
  std::shared_ptr<detail::RoutineState> state_;
};

namespace detail {
enum class WaitKind { None, Frame, Seconds, Routine };

struct RoutineState {
  std::coroutine_handle<> handle;
  std::string name;
  WaitKind wait = WaitKind::None;
  double resumeAt = 0;      // scaled time for WaitSeconds
  std::int64_t waitFrame = 0;      // frame in which the wait began; never resumed in that frame
  RoutineHandle waitFor;
  bool done = false;
  bool running = false;  // inside a step: stopping must not free the frame yet
  ~RoutineState() {
    if (handle) handle.destroy();
  }
};
}  // namespace detail

// A step-wise procedure written as a coroutine: `co_await WaitFrame{}`, `co_await WaitSeconds{2}`,
// or `co_await someHandle` to wait for another routine to end.
class Routine {
 public:
  struct promise_type {
    std::weak_ptr<detail::RoutineState> state;
    detail::RoutineState* pending = nullptr;  // set by the host before the first step

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }

    struct Awaiter {
      detail::RoutineState* st;
      detail::WaitKind kind;
      float seconds;
      RoutineHandle other;
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) noexcept;
      void await_resume() const noexcept {}
    };
    Awaiter await_transform(WaitFrame) { return {pending, detail::WaitKind::Frame, 0, {}}; }
    Awaiter await_transform(WaitSeconds w) { return {pending, detail::WaitKind::Seconds, w.seconds, {}}; }
    Awaiter await_transform(RoutineHandle h) { return {pending, detail::WaitKind::Routine, 0, std::move(h)}; }
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }
  bool IsValid() const { return static_cast<bool>(h_); }

 private:
  friend class RoutineHost;
  explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
  std::coroutine_handle<promise_type> Release() { return std::exchange(h_, {}); }
  std::coroutine_handle<promise_type> h_;
};

}  // namespace plat
