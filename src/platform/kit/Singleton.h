#pragma once
// The generic single-instance component base: the first instance in a game wins, and every
// later one destroys its own object as it wakes.
//
// Contract:
// - Instance() is the live first instance in the current game context, or nullptr.
// - A derived class that overrides Awake calls Singleton<T>::Awake() first and stops when
//   IsDuplicate() is true (its object is already on its way out).
// - With KeepAlive set (scene data, before the object wakes), the winning instance's object
//   survives single scene loads.
// - When the instance is destroyed, the next one to wake becomes the instance.

#include "platform/engine/Component.h"
#include "platform/engine/Fresh.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"

namespace kit {

template <class T>
class Singleton : public engine::Component {
 public:
  static T* Instance() {
    Slot* slot = FindSlot(false);
    return slot ? slot->instance.Get() : nullptr;
  }

  bool KeepAlive = false;

  bool IsDuplicate() const { return *m_Duplicate; }

  void Awake() override {
    Slot* slot = FindSlot(true);
    T* self = static_cast<T*>(this);
    if (slot->instance && slot->instance.Get() != self) {
      *m_Duplicate = true;
      gameObject().world().Destroy(gameObject());
      return;
    }
    slot->instance = self;
    if (KeepAlive) engine::DontDestroyOnLoad(gameObject());
  }

  void OnDestroy() override {
    Slot* slot = FindSlot(false);
    if (slot && slot->instance.Get() == static_cast<T*>(this)) slot->instance = {};
  }

 protected:
  Singleton() = default;
  Singleton(const Singleton&) = default;

 private:
  struct Slot {
    engine::Ref<T> instance;
  };
  static Slot* FindSlot(bool create) {
    engine::GameContext* context = engine::GameContext::Current();
    if (!context) return nullptr;
    return create ? &context->Get<Slot>() : context->Find<Slot>();
  }

  engine::Fresh<bool> m_Duplicate;  // a copy has not met the instance yet
};

}  // namespace kit
