#include "platform/engine/GameContext.h"

namespace engine {
namespace {
thread_local GameContext* t_Current = nullptr;
}

GameContext::~GameContext() {
  ContextScope scope(*this);  // services may reach the context while they shut down
  while (!m_Services.empty()) {
    const std::size_t slot = m_Services.size() - 1;
    m_Services.back().reset();
    m_Values[slot] = nullptr;
    for (auto it = m_Index.begin(); it != m_Index.end(); ++it) {
      if (it->second == slot) {
        m_Index.erase(it);
        break;
      }
    }
    m_Services.pop_back();
    m_Values.pop_back();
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
