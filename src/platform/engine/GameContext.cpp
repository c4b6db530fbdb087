#include "platform/engine/GameContext.h"

namespace engine {
namespace {
thread_local GameContext* t_Current = nullptr;
}

GameContext::~GameContext() {
  ContextScope scope(*this);  // services may reach the context while they shut down
  while (!m_Services.empty()) {
    // Forget the service before it dies, so what it (or a later one) looks up while shutting
    // down finds nothing instead of a dead object.
    const std::size_t slot = m_Services.size() - 1;
    for (auto it = m_Index.begin(); it != m_Index.end(); ++it) {
      if (it->second == slot) {
        m_Index.erase(it);
        break;
      }
    }
    m_Services.back().reset();
    m_Services.pop_back();
  }
  m_Index.clear();
}

GameContext* GameContext::Current() { return t_Current; }

ContextScope::ContextScope(GameContext& context) : m_Previous(t_Current) { t_Current = &context; }

ContextScope::~ContextScope() { t_Current = m_Previous; }

GameContext& Context() {
  assert(t_Current && "no GameContext is current: create one and hold a ContextScope");
  return *t_Current;
}

}  // namespace engine
