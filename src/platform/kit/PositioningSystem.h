#pragma once
// The track's waypoint positioning: one per race scene, holding the route that the cars'
// PositioningCar components and the computer drivers follow.
//
// Contract:
// - SetRoute gives it the track's waypoints, finish line and route tolerance; the route's
//   distance 0 is moved to where the finish line crosses it (or stays at the first waypoint
//   when the line does not cross it).
// - While it is awake it is the current context's positioning system: PositioningAndAiPath()
//   is its route. With none (or once it is destroyed) the route is empty: every route point is
//   zero and the length is 0.

#include "platform/engine/Component.h"
#include "platform/kit/TrackData.h"
#include "platform/kit/WaypointCircuit.h"

namespace kit {

class PositioningSystem : public engine::Component {
 public:
  PositioningSystem() = default;
  PositioningSystem(const PositioningSystem& other) = default;

  static PositioningSystem* Current();
  // The current race scene's route shared by positioning and AI (empty when there is none).
  static const WaypointCircuit& PositioningAndAiPath();

  void SetRoute(const std::vector<glm::vec2>& waypoints, const TrackFinishLine& finishLine, float routeTolerance);

  const WaypointCircuit& Circuit() const { return m_Circuit; }
  float RouteTolerance() const { return m_RouteTolerance; }

  void Awake() override;
  void OnDestroy() override;

 private:
  WaypointCircuit m_Circuit;
  float m_RouteTolerance = 10.0f;
};

}  // namespace kit
