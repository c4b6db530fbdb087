#pragma once
// Runs the routines of one World: keeps each started routine with its owning component and
// resumes it when its wait is over (see Routine.h for the waits, World.h for when in the frame).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Routine.h"

namespace engine {

class Component;
class TimeState;

namespace detail {

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Takes the routine and runs its first step. The handle stays valid after the routine ends
  // (IsRunning then reads false).
  RoutineHandle Start(Component& owner, Routine routine, const TimeState& time, std::string name = {});
  void Stop(RoutineHandle handle);
  void StopAll(const Component& owner);
  void StopNamed(const Component& owner, const std::string& name);
  bool AnyNamed(const Component& owner, const std::string& name) const;
  void StopAll();
  bool IsRunning(RoutineHandle handle) const;
  std::size_t RunningCount() const;

  void ResumeFrame(const TimeState& time);  // next frame, seconds, conditions
  void ResumeFixed(const TimeState& time);  // fixed-step waits

 private:
  struct Entry {
    Routine::Handle root;
    const Component* owner = nullptr;
    std::string name;
    std::uint64_t id = 0;
    bool running = false;         // being resumed, or its condition being checked
    bool stopRequested = false;   // stopped while running: ends when it returns
  };
  void Run(std::size_t index, const TimeState& time);
  void Kill(std::size_t index);
  // Kills every live routine whose entry matches, then compacts when no pass is running.
  template <class Match>
  void StopWhere(Match match);
  void CompactIfIdle();

  std::vector<Entry> m_Entries;
  std::uint64_t m_NextId = 1;
  int m_Passes = 0;
  bool m_HasHoles = false;
};

}  // namespace detail
}  // namespace engine
