#pragma once
// Timed routines: C++20 coroutines run by the engine on a component.
//
//   engine::Routine Blink(Light& light) {
//     for (int i = 0; i < 3; ++i) {
//       light.on = !light.on;
//       co_await engine::WaitForSeconds(0.5f);
//     }
//   }
//   auto handle = StartRoutine(Blink(light));   // inside a component
//
// Contract:
// - StartRoutine runs the routine's first step at once, up to its first wait.
// - Waits (each resumes at the earliest in the frame after the one it began in):
//     co_await engine::NextFrame()               the next frame, after Update
//     co_await engine::WaitForSeconds(s)         s seconds of game time (stops while the time
//                                                scale is 0)
//     co_await engine::WaitForSecondsRealtime(s) s seconds of real time (ignores the time scale)
//     co_await engine::WaitForFixedUpdate()      the next fixed step, after the physics step
//                                                (none run while the time scale is 0)
//     co_await engine::WaitUntil(pred) / WaitWhile(pred)
//                                                checked once a frame after Update, from the
//                                                next frame on, also while paused; the wait
//                                                keeps the predicate, what it refers to must
//                                                outlive the wait
//     co_await OtherRoutine()                    runs the nested routine to its end first
// - A routine stops when it returns, when stopped by its handle, by StopAllRoutines, when its
//   component is destroyed or its object deactivated. A stopped routine's frame is destroyed
//   (its locals' destructors run); it never resumes again.
// - An exception escaping a routine is logged as an error and ends that routine.
// - Write routines as functions or member functions. Their parameters live in the routine's
//   frame; a reference parameter must outlive the routine. A capturing lambda written as a
//   coroutine keeps its captures in the lambda object, not in the frame, so it must outlive
//   the routine too: prefer a function.
// - A game-time wait has its deadline on the game clock: changing the time scale midway
//   speeds it up or slows it down.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

namespace detail {

enum class WaitKind : std::uint8_t { None, NextFrame, GameSeconds, RealSeconds, FixedStep, Condition };

struct Wait {
  WaitKind kind = WaitKind::None;
  bool fresh = false;         // set by the awaitable; the scheduler stamps it with its clocks
  bool resumeWhen = true;     // Condition: resume when check() gives this value
  double seconds = 0.0;       // requested duration
  double until = 0.0;         // stamped deadline on the clock of the kind
  std::int64_t sinceFrame = 0;
  std::int64_t sinceFixedStep = 0;
  bool (*check)(const void*) = nullptr;
  const void* context = nullptr;
};

}  // namespace detail

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle self) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    promise_type* root = this;  // the outermost routine of a nest
    Handle parent;              // the routine awaiting this one, if nested
    Handle leaf;                // root only: the innermost routine, the one to resume
    detail::Wait wait;          // root only: what the nest waits for
    bool failed = false;        // root only: an exception ended the nest

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine() = default;
  explicit Routine(Handle handle) : m_Handle(handle) {
    if (m_Handle) m_Handle.promise().leaf = m_Handle;
  }
  Routine(Routine&& other) noexcept : m_Handle(std::exchange(other.m_Handle, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Destroy();
      m_Handle = std::exchange(other.m_Handle, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Destroy(); }

  bool Valid() const { return static_cast<bool>(m_Handle); }
  Handle Release() { return std::exchange(m_Handle, {}); }

  // Awaiting a routine runs it nested, to its end.
  struct NestedAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}
  };
  NestedAwaiter operator co_await() && noexcept { return NestedAwaiter{m_Handle}; }

 private:
  void Destroy() {
    if (m_Handle) m_Handle.destroy();
    m_Handle = {};
  }
  Handle m_Handle;
};

// Names a started routine. An empty handle names none. Handles are never reused in a World.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
// The simple waits: tells the scheduler what the routine waits for, then suspends.
struct WaitAwaiter {
  WaitKind kind;
  float seconds = 0.0f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept {
    Wait& w = h.promise().root->wait;
    w.kind = kind;
    w.seconds = seconds;
    w.fresh = true;
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter NextFrame() { return {detail::WaitKind::NextFrame}; }
inline detail::WaitAwaiter WaitForFixedUpdate() { return {detail::WaitKind::FixedStep}; }
inline detail::WaitAwaiter WaitForSeconds(float seconds) { return {detail::WaitKind::GameSeconds, seconds}; }
inline detail::WaitAwaiter WaitForSecondsRealtime(float seconds) {
  return {detail::WaitKind::RealSeconds, seconds};
}

namespace detail {
template <class Pred>
struct ConditionAwaiter {
  Pred pred;
  bool resumeWhen;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept {
    Wait& w = h.promise().root->wait;
    w.kind = WaitKind::Condition;
    w.fresh = true;
    w.resumeWhen = resumeWhen;
    w.context = &pred;
    w.check = [](const void* p) -> bool { return static_cast<bool>((*static_cast<const Pred*>(p))()); };
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

template <class Pred>
detail::ConditionAwaiter<Pred> WaitUntil(Pred pred) {
  return {std::move(pred), true};
}
template <class Pred>
detail::ConditionAwaiter<Pred> WaitWhile(Pred pred) {
  return {std::move(pred), false};
}

}  // namespace engine
