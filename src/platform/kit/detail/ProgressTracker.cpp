#include "platform/kit/detail/ProgressTracker.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace kit::detail {
namespace {
// Route distance around the last progress searched each step, beyond twice the step's travel.
// It is also the most a car can gain by rejoining the route after leaving it.
constexpr float kWindow = 4.0f;
}  // namespace

ProgressTracker::ProgressTracker(const WaypointCircuit* circuit, float tolerance)
    : m_Circuit(circuit), m_Tolerance(tolerance) {}

void ProgressTracker::Hold(glm::vec2 p) {
  if (m_JustPlaced && p == m_Last) return;
  Place(p);
}

void ProgressTracker::Place(glm::vec2 p) {
  m_Last = p;
  m_Placed = true;
  m_JustPlaced = true;
  m_OnRoute = true;
  m_OffRouteTravel = 0.0f;
  m_Laps = 0;
  if (!m_Circuit || m_Circuit->Empty()) {
    m_Progress = m_Best = 0.0f;
    return;
  }
  float d = m_Circuit->Project(p).distance;
  if (d > m_Circuit->Length() * 0.5f) d -= m_Circuit->Length();
  m_Progress = m_Best = d;
}

void ProgressTracker::Step(glm::vec2 p) {
  if (!m_Placed) {
    Place(p);
    return;
  }
  m_JustPlaced = false;
  const float travel = glm::length(p - m_Last);
  m_Last = p;
  if (!m_Circuit || m_Circuit->Empty()) return;

  const auto local = m_Circuit->ProjectNear(p, m_Progress, kWindow + 2.0f * travel);
  if (local.offset <= m_Tolerance) {
    m_Progress = local.distance;
    m_OnRoute = true;
    m_OffRouteTravel = 0.0f;
  } else {
    m_OnRoute = false;
    m_OffRouteTravel += travel;
    const auto rejoin = m_Circuit->ProjectWithin(p, m_Progress, m_Tolerance);
    if (rejoin.offset >= 0.0f) {
      const float gain = rejoin.distance - m_Progress;
      // Back on the route somewhere else: never ahead of what was driven to get there.
      m_Progress = gain <= m_OffRouteTravel + kWindow ? rejoin.distance : m_Progress + m_OffRouteTravel;
      m_OffRouteTravel = 0.0f;
    }
  }
  CountLaps();
}

void ProgressTracker::Teleported(glm::vec2 p) {
  m_JustPlaced = false;
  m_Last = p;
  m_OffRouteTravel = 0.0f;
  if (!m_Circuit || m_Circuit->Empty()) return;
  const auto local = m_Circuit->ProjectNear(p, m_Progress, kWindow);
  m_OnRoute = local.offset <= m_Tolerance;
  // A reset may move the car back, never forward.
  if (m_OnRoute) m_Progress = std::min(m_Progress, local.distance);
}

void ProgressTracker::CountLaps() {
  m_Best = std::max(m_Best, m_Progress);
  const float length = m_Circuit->Length();
  while (m_Best >= length * float(m_Laps + 1)) ++m_Laps;
}

WaypointCircuit::RoutePoint ProgressTracker::ResetPoint() const {
  if (!m_Circuit) return {};
  return m_Circuit->GetRoutePoint(m_Progress);
}

}  // namespace kit::detail
