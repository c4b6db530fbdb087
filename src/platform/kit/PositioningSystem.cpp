/*
 * Holds the track's route and publishes the awake instance as the current one, which cars and
 * drivers look up through the static accessors.
 */
#include "platform/kit/PositioningSystem.h"

#include "platform/kit/detail/CurrentInstance.h"

namespace kit {

PositioningSystem* PositioningSystem::Current() { return detail::CurrentInstance<PositioningSystem>::Get(); }

const WaypointCircuit& PositioningSystem::PositioningAndAiPath() {
  // An empty route that lives as long as the program, so a reference can be returned even with no
  // system.
  static const WaypointCircuit kNoRoute;
  const PositioningSystem* system = Current();
  return system ? system->m_Circuit : kNoRoute;
}

void PositioningSystem::SetRoute(const std::vector<glm::vec2>& waypoints, const TrackFinishLine& finishLine,
                                 float routeTolerance) {
  m_Circuit = WaypointCircuit(waypoints);
  m_RouteTolerance = routeTolerance;
  const float finish = m_Circuit.CrossingDistance(finishLine.From, finishLine.To);
  // A crossing at 0 is already the origin, so only a positive distance shifts it.
  if (finish > 0.0f) m_Circuit.SetOrigin(finish);
}

void PositioningSystem::Awake() { detail::CurrentInstance<PositioningSystem>::Set(this); }

void PositioningSystem::OnDestroy() { detail::CurrentInstance<PositioningSystem>::Leave(this); }

}  // namespace kit
