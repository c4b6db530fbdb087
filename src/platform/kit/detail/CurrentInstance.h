#pragma once
// The component of a kind that the current game context knows as its own (the race scene's
// positioning system and its track scene), held by a weak handle: it reads as none once that
// component is destroyed, and as none with no current context.
//
// Set makes a component the current one; Leave gives the place up only if it still holds that
// component (a newer one that took it stays).

#include "platform/engine/GameContext.h"
#include "platform/engine/Ref.h"

namespace kit::detail {

template <class T>
class CurrentInstance {
 public:
  static T* Get() {
    const Slot* slot = Find();
    return slot ? slot->current.Get() : nullptr;
  }

  static void Set(T* instance) {
    if (engine::GameContext* context = engine::GameContext::Current()) context->Get<Slot>().current = instance;
  }

  static void Leave(const T* instance) {
    Slot* slot = Find();
    if (slot && slot->current.Get() == instance) slot->current = {};
  }

 private:
  struct Slot {
    engine::Ref<T> current;
  };

  static Slot* Find() {
    engine::GameContext* context = engine::GameContext::Current();
    return context ? context->Find<Slot>() : nullptr;
  }
};

}  // namespace kit::detail
