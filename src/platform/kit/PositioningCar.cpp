/*
 * Turns a car's position on each physics step into progress along the route, a lap count and a
 * finish. FixedUpdate binds to the current positioning system, feeds the tracker and raises an
 * event for each lap it newly reports; a local car's last lap leads into Finish, which also tells
 * the race host when the car is its player's. Awake links the car both ways: the car asks here for
 * its reset point, and its reset event moves the tracker along.
 */
#include "platform/kit/PositioningCar.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/kit/CarController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/kit/PositioningSystem.h"
#include "platform/kit/RaceHost.h"
#include "platform/kit/data/WorldLoading.h"
#include "platform/physics/Plane.h"

#include <algorithm>
#include <cmath>

namespace kit {

PositioningCar::PositioningCar() : m_LapsCount(std::max(1, WorldLoading::LapsCount())) {}

PositioningCar* PositioningCar::Of(const CarController* car) {
  if (!car) return nullptr;
  for (PositioningCar* p : engine::World::Current().FindObjectsOfType<PositioningCar>(true))
    if (p->m_Run->car == car) return p;
  return nullptr;
}

void PositioningCar::Awake() {
  if (!m_Run->car) m_Run->car = GetComponent<CarController>();
  WireCar();
}

// The car resets onto this positioning's reset point, and tells it when it did.
void PositioningCar::WireCar() {
  if (!m_Run->car) return;
  engine::Ref<PositioningCar> self(this);
  // Holds a weak handle instead of this, so a car that asks after the component is gone gets no
  // pose. The same answer comes back until Bind has found a system.
  m_Run->car->SetResetPointSource([self]() -> std::optional<CarPose> {
    const PositioningCar* positioning = self.Get();
    if (!positioning || !positioning->m_Run->system) return std::nullopt;
    const ResetPoint point = positioning->GetResetPoint();
    return CarPose{point.position, point.rotation};
  });
  CarController* car = m_Run->car;
  m_Run->resetSubscription = m_Run->car->OnResetPosition->Subscribe([this, car] {
    const physics::Rigidbody* body = car->RB();
    CarWasReset(body ? body->position() : car->transform().position());
  });
}

int PositioningCar::CurrentLap() const {
  // The cap matters for a networked copy, which counts laps without finishing: with 3 of 3 done,
  // min(3 + 1, 3) still reads 3.
  return m_Run->isFinished ? m_LapsCount : std::min(m_Run->completedLaps + 1, std::max(1, m_LapsCount));
}

void PositioningCar::SetLapsCount(int laps) { m_LapsCount = std::max(1, laps); }

// Follows the current positioning system; a new one (another race scene) starts afresh.
bool PositioningCar::Bind() {
  // The tracker points into this system's circuit, so the binding is not swapped while the system
  // lives.
  if (m_Run->system) return !m_Run->system->Circuit().Empty();  // kept until it is destroyed
  PositioningSystem* current = PositioningSystem::Current();
  if (current != m_Run->system.Get()) {
    m_Run->system = current;
    m_Run->tracker = current ? detail::ProgressTracker(&current->Circuit(), current->RouteTolerance())
                        : detail::ProgressTracker();
  }
  return m_Run->system && !m_Run->system->Circuit().Empty();
}

void PositioningCar::FixedUpdate() {
  if (!Bind() || m_Run->isFinished) return;
  const glm::vec2 here = physics::ToPlane(transform().position());
  if (!race::IsStarted()) {
    m_Run->tracker.Hold(here);  // on the grid: wherever the car has been put
    return;
  }
  m_Run->tracker.Step(here);
  // Catches up one lap at a time, so listeners see each number even if the tracker gains two in
  // one step. A finish, including one forced by a listener, ends the loop.
  while (m_Run->completedLaps < m_Run->tracker.CompletedLaps() && !m_Run->isFinished) {
    ++m_Run->completedLaps;
    OnLapCompleted->Raise(m_Run->completedLaps);
    if (m_Run->completedLaps >= m_LapsCount && m_IsLocal) Finish();
  }
}

void PositioningCar::Finish() {
  if (m_Run->isFinished) return;
  // Set before the event is raised, so a listener that calls ForceFinish returns at once instead
  // of finishing the car twice.
  m_Run->isFinished = true;
  OnFinishRaceAction->Raise();
  RaceHost* host = CurrentRaceHost();
  if (!host || !m_Run->car || host->PlayerCar() != m_Run->car) return;
  if (host->IsMultiplayer())
    host->SendFinishEvent();
  else
    host->RaiseEndGame();
}

void PositioningCar::ForceFinish() {
  if (m_Run->isFinished) return;
  if (!m_IsLocal) {
    m_Run->isFinished = true;  // a copy: its owner finishes it
    OnMarkedFinished->Raise();
    return;
  }
  OnForceFinishAction->Raise();
  Finish();
}

PositioningCar::ResetPoint PositioningCar::GetResetPoint() const {
  ResetPoint point;
  // Without a route the car's own pose is returned, so a reset leaves it where it stands.
  if (!m_Run->system || m_Run->system->Circuit().Empty()) {
    point.position = transform().position();
    point.rotation = transform().rotation();
    return point;
  }
  const auto route = m_Run->tracker.Placed() ? m_Run->tracker.ResetPoint()
                                        : m_Run->system->Circuit().GetRoutePoint(m_Run->tracker.Progress());
  point.position = route.position;
  // Yaw is measured from +z towards +x: direction (0, 0, 1) gives 0 and (1, 0, 0) gives a quarter
  // turn.
  point.rotation = physics::YawRotation(std::atan2(route.direction.x, route.direction.z));
  return point;
}

void PositioningCar::CarWasReset(const glm::vec3& position) {
  if (!m_Run->system) return;
  m_Run->tracker.Teleported(physics::ToPlane(position));
}

}  // namespace kit
