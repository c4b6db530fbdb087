/*
 * Passes a component's identity queries on to its owning object and its routine requests on to the
 * world's routine list. The calls that start or stop routines open a World::HookScope before they
 * touch m_Routines, and the component itself tells the list whose routine it is. Invoke and
 * InvokeRepeating keep no timers: they wrap the function in a coroutine started under one shared
 * name, by which CancelInvoke and IsInvoking find it.
 */
#include "platform/engine/Component.h"

#include <atomic>
#include <typeinfo>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/engine/detail/HookCall.h"
#include "platform/engine/detail/TypeName.h"

namespace engine {

namespace detail {
std::uint32_t NextComponentTypeId() {
  // Relaxed order is enough, as only the uniqueness of each number matters and no other data is
  // published through it.
  static std::atomic<std::uint32_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

Component::~Component() = default;

Transform& Component::transform() const { return m_GameObject->transform(); }
World& Component::world() const { return m_GameObject->world(); }
const std::string& Component::name() const { return m_GameObject->name(); }
const std::string& Component::tag() const { return m_GameObject->tag(); }
bool Component::CompareTag(const std::string& tag) const { return m_GameObject->CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
  if (m_Enabled == enabled) return;
  m_Enabled = enabled;
  // Not attached yet: only the flag changes, and no hook scope can be opened without an owner.
  if (!m_GameObject) return;
  World::HookScope scope(world());
  m_GameObject->RefreshComponent(*this);
}

namespace {
// Invoke and InvokeRepeating run under this name; no routine name a game gives starts with \x01.
const std::string kInvokeName = "\x01Invoke";
}  // namespace

RoutineHandle Component::StartRoutine(Routine routine) { return StartRoutine(std::string(), std::move(routine)); }

RoutineHandle Component::StartRoutine(std::string routineName, Routine routine) {
  if (!routine.Valid()) return {};
  if (!m_GameObject->activeInHierarchy()) {
    Log::Error("A routine cannot start on '{0}': the object is inactive", name());
    return {};
  }
  World& w = world();
  World::HookScope scope(w);
  return w.m_Routines.Start(*this, std::move(routine), w.m_Time, std::move(routineName));
}

void Component::StopRoutine(const std::string& routineName) {
  World& w = world();
  World::HookScope scope(w);
  w.m_Routines.StopNamed(*this, routineName);
}

void Component::CancelInvoke() { StopRoutine(kInvokeName); }

bool Component::IsInvoking() const { return world().m_Routines.AnyNamed(*this, kInvokeName); }

void Component::StopRoutine(RoutineHandle& handle) {
  World& w = world();
  World::HookScope scope(w);
  w.m_Routines.Stop(handle);
  // Cleared even if the routine had already ended.
  handle = {};
}

void Component::StopAllRoutines() {
  World& w = world();
  World::HookScope scope(w);
  w.m_Routines.StopAll(*this);
}

bool Component::IsRunning(const RoutineHandle& handle) const { return world().m_Routines.IsRunning(handle); }

namespace {

// fn is taken by value so that it lives in the coroutine frame; a reference could dangle once the
// wait suspends.
Routine CallAfter(std::function<void()> fn, float delaySeconds) {
  co_await WaitForSeconds(delaySeconds);
  fn();
}

// With a delay of 2 and a repeat of 0.5, fn runs at about 2, 2.5 and 3 seconds. The loop has no
// exit of its own, so it runs until stopped.
Routine CallEvery(std::function<void()> fn, float delaySeconds, float repeatSeconds) {
  co_await WaitForSeconds(delaySeconds);
  for (;;) {
    fn();
    co_await WaitForSeconds(repeatSeconds);
  }
}

}  // namespace

RoutineHandle Component::Invoke(std::function<void()> fn, float delaySeconds) {
  if (!fn) return {};
  return StartRoutine(kInvokeName, CallAfter(std::move(fn), delaySeconds));
}

RoutineHandle Component::InvokeRepeating(std::function<void()> fn, float delaySeconds, float repeatSeconds) {
  if (!fn) return {};
  // Written as a negated comparison so that NaN is refused along with 0 and negative values.
  if (!(repeatSeconds > 0.0f)) {
    Log::Error("InvokeRepeating on '{0}' needs a repeat time above 0, got {1}; nothing was started", name(),
               repeatSeconds);
    return {};
  }
  return StartRoutine(kInvokeName, CallEvery(std::move(fn), delaySeconds, repeatSeconds));
}

void detail::LogHookFailure(const Component& c, const char* hook, const char* what) {
  // typeid on the reference gives the component's actual derived type, not Component.
  Log::Error("{0} of {1} on '{2}' failed: {3}", hook, detail::TypeName(typeid(c)), c.name(), what);
}

}  // namespace engine
