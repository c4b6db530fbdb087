#pragma once
// scripting::EventBus: the game's global named events ("ChangeName", "AdOpened"), which reach
// every scene script (state machine) of the game context.
//
// Contract:
// - One bus per GameContext (EventBus::Current()). BroadcastAll(name) is Current().Broadcast.
// - Broadcast delivers the name at once to every listener subscribed at the time, in
//   subscription order (engine::Event's rules: listeners may unsubscribe or broadcast during
//   a broadcast). Every live, enabled StateMachine listens; others may Subscribe too.
// - An event no listener handles does nothing.
// - Broadcasts() counts the broadcasts of each name so far, for tests and diagnostics.

#include <map>
#include <string>

#include "platform/engine/Event.h"

namespace scripting {

class EventBus {
 public:
  static EventBus& Current();

  void Broadcast(const std::string& name);
  [[nodiscard]] engine::Subscription Subscribe(std::function<void(const std::string&)> listener) {
    return m_Event.Subscribe(std::move(listener));
  }
  int Broadcasts(const std::string& name) const {
    auto it = m_Counts.find(name);
    return it == m_Counts.end() ? 0 : it->second;
  }

 private:
  engine::Event<const std::string&> m_Event;
  std::map<std::string, int> m_Counts;
};

inline void BroadcastAll(const std::string& name) { EventBus::Current().Broadcast(name); }

}  // namespace scripting
