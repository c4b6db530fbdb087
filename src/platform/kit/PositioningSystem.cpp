#include "platform/kit/PositioningSystem.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/Ref.h"

namespace kit {
namespace {

struct PositioningSlot {
  engine::Ref<PositioningSystem> current;
};

PositioningSlot* Slot(bool create) {
  engine::GameContext* context = engine::GameContext::Current();
  if (!context) return nullptr;
  return create ? &context->Get<PositioningSlot>() : context->Find<PositioningSlot>();
}

}  // namespace

PositioningSystem* PositioningSystem::Current() {
  PositioningSlot* slot = Slot(false);
  return slot ? slot->current.Get() : nullptr;
}

const WaypointCircuit& PositioningSystem::PositioningAndAiPath() {
  static const WaypointCircuit kNoRoute;
  const PositioningSystem* system = Current();
  return system ? system->m_Circuit : kNoRoute;
}

void PositioningSystem::SetRoute(const std::vector<glm::vec2>& waypoints, const TrackFinishLine& finishLine,
                                 float routeTolerance) {
  m_Circuit = WaypointCircuit(waypoints);
  m_RouteTolerance = routeTolerance;
  const float finish = m_Circuit.CrossingDistance(finishLine.From, finishLine.To);
  if (finish > 0.0f) m_Circuit.SetOrigin(finish);
}

void PositioningSystem::Awake() {
  if (PositioningSlot* slot = Slot(true)) slot->current = engine::Ref<PositioningSystem>(this);
}

void PositioningSystem::OnDestroy() {
  PositioningSlot* slot = Slot(false);
  if (slot && slot->current.Get() == this) slot->current = {};
}

}  // namespace kit
