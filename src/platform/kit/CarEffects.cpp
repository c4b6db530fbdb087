#include "platform/kit/CarEffects.h"

#include "platform/engine/GameContext.h"

namespace kit {
namespace {

struct EffectsSlot {
  ICarEffects* effects = nullptr;
};

}  // namespace

ICarEffects* CurrentCarEffects() {
  engine::GameContext* context = engine::GameContext::Current();
  if (!context) return nullptr;
  const EffectsSlot* slot = context->Find<EffectsSlot>();
  return slot ? slot->effects : nullptr;
}

CarEffectsRegistration::CarEffectsRegistration(ICarEffects& effects) : m_Effects(&effects) {
  engine::Context().Get<EffectsSlot>().effects = &effects;
}

CarEffectsRegistration::~CarEffectsRegistration() {
  engine::GameContext* context = engine::GameContext::Current();
  if (!context) return;
  if (EffectsSlot* slot = context->Find<EffectsSlot>())
    if (slot->effects == m_Effects) slot->effects = nullptr;
}

}  // namespace kit
