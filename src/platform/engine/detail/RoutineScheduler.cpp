#include "platform/engine/detail/RoutineScheduler.h"

#include <algorithm>
#include <exception>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace engine::detail {
namespace {

// Clocks are doubles summed from float deltas; the slack lets a wait of exactly n frames end
// on the n-th frame.
constexpr double kSlack = 1e-7;

// Loops over the entries by index hold this, so the list is never compacted under them.
struct PassScope {
  explicit PassScope(int& passes) : m_Passes(passes) { ++m_Passes; }
  ~PassScope() { --m_Passes; }
  int& m_Passes;
};

}  // namespace

RoutineScheduler::~RoutineScheduler() { StopAll(); }

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine, const TimeState& time, std::string name) {
  if (!routine.Valid()) return {};
  const std::uint64_t id = m_NextId++;
  m_Entries.push_back(Entry{routine.Release(), &owner, std::move(name), id});
  Run(m_Entries.size() - 1, time);
  CompactIfIdle();
  return RoutineHandle{id};
}

void RoutineScheduler::Run(std::size_t index, const TimeState& time) {
  PassScope pass(m_Passes);
  const Routine::Handle root = m_Entries[index].root;
  Routine::promise_type& p = root.promise();
  m_Entries[index].running = true;
  p.wait.kind = WaitKind::None;  // the awaitable that suspends it next fills in the rest
  p.wait.fresh = false;
  p.leaf.resume();

  Entry& e = m_Entries[index];  // the list may have grown meanwhile
  e.running = false;
  if (root.done() || p.failed || e.stopRequested) {
    e.root = {};
    e.owner = nullptr;
    m_HasHoles = true;
    root.destroy();
    return;
  }
  Wait& w = p.wait;
  if (w.kind == WaitKind::None) {
    // Suspended on something that is none of our waits: treat it as a wait for the next frame.
    w.kind = WaitKind::NextFrame;
    w.fresh = true;
  }
  if (w.fresh) {
    w.fresh = false;
    w.sinceFrame = time.frameCount();
    w.sinceFixedStep = time.fixedStepCount();
    if (w.kind == WaitKind::GameSeconds) w.until = time.frameTime() + w.seconds;
    if (w.kind == WaitKind::RealSeconds) w.until = time.unscaledTime() + w.seconds;
  }
}

void RoutineScheduler::Kill(std::size_t index) {
  Entry& e = m_Entries[index];
  if (!e.root) return;
  if (e.running) {
    e.stopRequested = true;
    return;
  }
  const Routine::Handle root = e.root;
  e.root = {};
  e.owner = nullptr;
  m_HasHoles = true;
  root.destroy();  // runs the routine's local destructors; they may start or stop routines
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  if (!handle) return;
  for (std::size_t i = 0; i < m_Entries.size(); ++i) {
    if (m_Entries[i].id == handle.id) {
      {
        PassScope pass(m_Passes);
        Kill(i);
      }
      CompactIfIdle();
      return;
    }
  }
}

template <class Match>
void RoutineScheduler::StopWhere(Match match) {
  {
    PassScope pass(m_Passes);
    // By index, reading the entry afresh: a killed routine's destructors may start others.
    for (std::size_t i = 0; i < m_Entries.size(); ++i)
      if (m_Entries[i].root && match(m_Entries[i])) Kill(i);
  }
  CompactIfIdle();
}

void RoutineScheduler::StopAll(const Component& owner) {
  StopWhere([&](const Entry& e) { return e.owner == &owner; });
}

void RoutineScheduler::StopNamed(const Component& owner, const std::string& name) {
  StopWhere([&](const Entry& e) { return e.owner == &owner && e.name == name; });
}

bool RoutineScheduler::AnyNamed(const Component& owner, const std::string& name) const {
  for (const Entry& e : m_Entries)
    if (e.root && !e.stopRequested && e.owner == &owner && e.name == name) return true;
  return false;
}

void RoutineScheduler::StopAll() {
  StopWhere([](const Entry&) { return true; });
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  if (!handle) return false;
  for (const Entry& e : m_Entries)
    if (e.id == handle.id) return e.root && !e.stopRequested;
  return false;
}

std::size_t RoutineScheduler::RunningCount() const {
  return static_cast<std::size_t>(std::count_if(m_Entries.begin(), m_Entries.end(),
                                                [](const Entry& e) { return e.root && !e.stopRequested; }));
}

void RoutineScheduler::ResumeFrame(const TimeState& time) {
  {
    PassScope pass(m_Passes);
    const std::size_t count = m_Entries.size();  // routines started in this pass wait their turn
    for (std::size_t i = 0; i < count; ++i) {
      Entry& e = m_Entries[i];
      if (!e.root || e.running) continue;
      const Wait& w = e.root.promise().wait;
      if (time.frameCount() <= w.sinceFrame) continue;
      bool ready = false;
      switch (w.kind) {
        case WaitKind::NextFrame: ready = true; break;
        case WaitKind::GameSeconds: ready = time.frameTime() + kSlack >= w.until; break;
        case WaitKind::RealSeconds: ready = time.unscaledTime() + kSlack >= w.until; break;
        case WaitKind::Condition: {
          // The predicate is user code: it may stop this very routine, so mark it running.
          e.running = true;
          bool failed = false;
          try {
            ready = w.check(w.context) == w.resumeWhen;
          } catch (const std::exception& ex) {
            Log::Error("A routine's wait condition failed: {0}", ex.what());
            failed = true;
          }
          Entry& again = m_Entries[i];
          again.running = false;
          if (failed || again.stopRequested) {
            again.stopRequested = false;
            Kill(i);
            ready = false;
          }
          break;
        }
        case WaitKind::FixedStep:
        case WaitKind::None: break;
      }
      if (ready) Run(i, time);
    }
  }
  CompactIfIdle();
}

void RoutineScheduler::ResumeFixed(const TimeState& time) {
  {
    PassScope pass(m_Passes);
    const std::size_t count = m_Entries.size();
    for (std::size_t i = 0; i < count; ++i) {
      const Entry& e = m_Entries[i];
      if (!e.root || e.running) continue;
      const Wait& w = e.root.promise().wait;
      if (w.kind == WaitKind::FixedStep && time.fixedStepCount() > w.sinceFixedStep) Run(i, time);
    }
  }
  CompactIfIdle();
}

void RoutineScheduler::CompactIfIdle() {
  if (m_Passes != 0 || !m_HasHoles) return;
  std::erase_if(m_Entries, [](const Entry& e) { return !e.root; });
  m_HasHoles = false;
}

}  // namespace engine::detail
