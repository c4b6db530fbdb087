#pragma once
// An interface that a higher layer implements and registers in the current game context, so a
// lower layer can reach it without naming it (the race host, the car effects, ...).
//
// Contract:
// - ContextRegistration<I> registers its implementation in the context current at its creation,
//   for its lifetime. A later registration replaces an earlier one; the earlier one's end then
//   leaves the later one in place.
// - Registered<I>() is the implementation registered in the current context, or nullptr (also
//   with no current context).

#include "platform/engine/GameContext.h"

namespace engine {

namespace detail {
template <class I>
struct RegisteredSlot {
  I* value = nullptr;
};
}  // namespace detail

template <class I>
I* Registered() {
  GameContext* context = GameContext::Current();
  if (!context) return nullptr;
  const auto* slot = context->Find<detail::RegisteredSlot<I>>();
  return slot ? slot->value : nullptr;
}

template <class I>
class ContextRegistration {
 public:
  explicit ContextRegistration(I& value) : m_Value(&value) {
    if (GameContext* context = GameContext::Current()) context->Get<detail::RegisteredSlot<I>>().value = &value;
  }
  ~ContextRegistration() {
    GameContext* context = GameContext::Current();
    if (!context) return;
    if (auto* slot = context->Find<detail::RegisteredSlot<I>>())
      if (slot->value == m_Value) slot->value = nullptr;
  }
  ContextRegistration(const ContextRegistration&) = delete;
  ContextRegistration& operator=(const ContextRegistration&) = delete;

 private:
  I* m_Value;
};

}  // namespace engine
