#include "platform/scripting/GlobalEvents.h"

#include "platform/engine/GameContext.h"

namespace scripting {

GlobalEvents::State& GlobalEvents::Current() { return engine::Context().Get<State>(); }

void GlobalEvents::Broadcast(const std::string& name) {
  State& state = Current();
  ++state.counts[name];
  state.events[name].Raise();
}

engine::Subscription GlobalEvents::Listen(const std::string& name, std::function<void()> listener) {
  return Current().events[name].Subscribe(std::move(listener));
}

int GlobalEvents::Count(const std::string& name) {
  const State& state = Current();
  const auto it = state.counts.find(name);
  return it == state.counts.end() ? 0 : it->second;
}

}  // namespace scripting
