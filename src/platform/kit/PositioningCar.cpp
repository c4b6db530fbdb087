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

PositioningCar::PositioningCar(const PositioningCar& other)
    : engine::Component(other), m_LapsCount(other.m_LapsCount), m_IsLocal(other.m_IsLocal) {}

PositioningCar* PositioningCar::Of(const CarController* car) {
  if (!car) return nullptr;
  for (PositioningCar* p : engine::World::Current().FindObjectsOfType<PositioningCar>(true))
    if (p->m_Car == car) return p;
  return nullptr;
}

void PositioningCar::Awake() {
  if (!m_Car) m_Car = GetComponent<CarController>();
  WireCar();
}

// The car resets onto this positioning's reset point, and tells it when it did.
void PositioningCar::WireCar() {
  if (!m_Car) return;
  engine::Ref<PositioningCar> self(this);
  m_Car->SetResetPointSource([self]() -> std::optional<CarPose> {
    const PositioningCar* positioning = self.Get();
    if (!positioning || !positioning->m_System) return std::nullopt;
    const ResetPoint point = positioning->GetResetPoint();
    return CarPose{point.position, point.rotation};
  });
  CarController* car = m_Car;
  m_ResetSubscription = m_Car->OnResetPosition->Subscribe([this, car] {
    const physics::Rigidbody* body = car->RB();
    CarWasReset(body ? body->position() : car->transform().position());
  });
}

int PositioningCar::CurrentLap() const {
  return m_IsFinished ? m_LapsCount : std::min(m_CompletedLaps + 1, std::max(1, m_LapsCount));
}

void PositioningCar::SetLapsCount(int laps) { m_LapsCount = std::max(1, laps); }

// Follows the current positioning system; a new one (another race scene) starts afresh.
bool PositioningCar::Bind() {
  if (m_System) return !m_System->Circuit().Empty();  // kept until it is destroyed
  PositioningSystem* current = PositioningSystem::Current();
  if (current != m_System.Get()) {
    m_System = current;
    m_Tracker = current ? detail::ProgressTracker(&current->Circuit(), current->RouteTolerance())
                        : detail::ProgressTracker();
  }
  return m_System && !m_System->Circuit().Empty();
}

void PositioningCar::FixedUpdate() {
  if (!Bind() || m_IsFinished) return;
  const glm::vec2 here = physics::ToPlane(transform().position());
  if (!race::IsStarted()) {
    m_Tracker.Place(here);  // on the grid: wherever the car has been put
    return;
  }
  m_Tracker.Step(here);
  while (m_CompletedLaps < m_Tracker.CompletedLaps() && !m_IsFinished) {
    ++m_CompletedLaps;
    OnLapCompleted.Raise(m_CompletedLaps);
    if (m_CompletedLaps >= m_LapsCount && m_IsLocal) Finish();
  }
}

void PositioningCar::Finish() {
  if (m_IsFinished) return;
  m_IsFinished = true;
  OnFinishRaceAction.Raise();
  RaceHost* host = CurrentRaceHost();
  if (!host || !m_Car || host->PlayerCar() != m_Car) return;
  if (host->IsMultiplayer())
    host->SendFinishEvent();
  else
    host->RaiseEndGame();
}

void PositioningCar::ForceFinish() {
  if (m_IsFinished) return;
  if (!m_IsLocal) {
    m_IsFinished = true;  // a copy: its owner finishes it
    return;
  }
  OnForceFinishAction.Raise();
  Finish();
}

PositioningCar::ResetPoint PositioningCar::GetResetPoint() const {
  ResetPoint point;
  if (!m_System || m_System->Circuit().Empty()) {
    point.position = transform().position();
    point.rotation = transform().rotation();
    return point;
  }
  const auto route = m_Tracker.Placed() ? m_Tracker.ResetPoint()
                                        : m_System->Circuit().GetRoutePoint(m_Tracker.Progress());
  point.position = route.position;
  point.rotation = physics::YawRotation(std::atan2(route.direction.x, route.direction.z));
  return point;
}

void PositioningCar::CarWasReset(const glm::vec3& position) {
  if (!m_System) return;
  m_Tracker.Teleported(physics::ToPlane(position));
}

}  // namespace kit
