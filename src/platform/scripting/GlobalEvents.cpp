/*
 * Passes named events to and from the current context's EventBus. Each listener is subscribed to
 * all broadcasts and compares the name itself, so names need no registration.
 */
#include "platform/scripting/GlobalEvents.h"

#include "platform/scripting/EventBus.h"

namespace scripting {

void GlobalEvents::Broadcast(const std::string& name) { EventBus::Current().Broadcast(name); }

engine::Subscription GlobalEvents::Listen(const std::string& name, std::function<void()> listener) {
  return EventBus::Current().Subscribe([name, listener = std::move(listener)](const std::string& event) {
    if (event == name) listener();
  });
}

int GlobalEvents::Count(const std::string& name) { return EventBus::Current().Broadcasts(name); }

}  // namespace scripting
