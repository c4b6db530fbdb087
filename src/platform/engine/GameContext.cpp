#include "platform/engine/GameContext.h"

#include <atomic>

namespace engine {
namespace {
thread_local GameContext* t_Current = nullptr;
}

GameContext::~GameContext() {
  ContextScope scope(*this);  // services may reach the context while they shut down
  while (!m_Services.empty()) {
    // Take the last one out before destroying it: services it creates while it goes are
    // appended, and destroyed by the following rounds.
    Slot last = std::move(m_Services.back());
    m_Services.pop_back();
    if (!last.holder) continue;  // removed earlier
    void* const value = m_ByType[last.typeId];
    last.holder.reset();  // it can still find itself meanwhile
    if (m_ByType[last.typeId] == value) m_ByType[last.typeId] = nullptr;
  }
}

std::size_t GameContext::NextTypeId() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

GameContext* GameContext::Current() { return t_Current; }

ContextScope::ContextScope(GameContext& context) : m_Previous(t_Current) { t_Current = &context; }

ContextScope::~ContextScope() { t_Current = m_Previous; }

GameContext& Context() {
  assert(t_Current && "no GameContext is current: create one and hold a ContextScope");
  return *t_Current;
}

}  // namespace engine
