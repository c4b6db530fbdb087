/*
 * Counts each name before raising it, so a listener that reads Broadcasts sees the current one.
 */
#include "platform/scripting/EventBus.h"

#include "platform/engine/GameContext.h"

namespace scripting {

EventBus& EventBus::Current() { return engine::Context().Get<EventBus>(); }

void EventBus::Broadcast(const std::string& name) {
  ++m_Counts[name];
  m_Event.Raise(name);
}

}  // namespace scripting
