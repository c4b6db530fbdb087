#include "platform/kit/Wheel.h"

#include "platform/engine/GameObject.h"
#include "platform/kit/CarController.h"
#include "platform/kit/CarEffects.h"

namespace kit {

Wheel::Wheel(const Wheel& other)
    : engine::Component(other),
      Position(other.Position),
      SlipThresholdForParticles(other.SlipThresholdForParticles),
      TrailOffset(other.TrailOffset) {}

void Wheel::Awake() {
  if (!m_Car) m_Car = GetComponentInParent<CarController>();
}

void Wheel::Update() { ReportSlip(); }

void Wheel::ReportSlip() {
  CarController* car = m_Car.Get();
  ICarEffects* effects = CurrentCarEffects();
  const bool slipping = IsSlipping();
  if (car && effects) {
    if (slipping) effects->WheelSlipping(*car, *this);
    else if (m_WasSlipping) effects->WheelStoppedSlipping(*car, *this);
  } else if (car && slipping) {
    NoteNoCarEffects();
  }
  m_WasSlipping = slipping;
}

void Wheel::OnDisable() {
  if (m_WasSlipping)
    if (CarController* car = m_Car.Get())
      if (ICarEffects* effects = CurrentCarEffects()) effects->WheelStoppedSlipping(*car, *this);
  m_WasSlipping = false;
}

}  // namespace kit
