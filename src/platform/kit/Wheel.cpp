/*
 * Turns the wheel's slip state into calls on the current effects. wasSlipping carries the last
 * result between reports, so slipping is repeated on each report but its end is told once.
 */
#include "platform/kit/Wheel.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/render/Drawing.h"
#include "platform/kit/CarController.h"
#include "platform/kit/CarEffects.h"

namespace kit {

Wheel::Wheel() = default;
Wheel::Wheel(const Wheel&) = default;

void Wheel::Awake() {
  // A car already given through SetCar is kept.
  if (!m_Run->car) m_Run->car = GetComponentInParent<CarController>();
}

void Wheel::Update() {
  if (engine::Drawing::Here()) ReportSlip();  // smoke and trails nobody would see: none asked for
}

void Wheel::ReportSlip() {
  CarController* car = m_Run->car.Get();
  ICarEffects* effects = CurrentCarEffects();
  const bool slipping = IsSlipping();
  if (car && effects) {
    if (slipping) effects->WheelSlipping(*car, *this);
    else if (m_Run->wasSlipping) effects->WheelStoppedSlipping(*car, *this);
  } else if (car && slipping) {
    NoteNoCarEffects();
  }
  m_Run->wasSlipping = slipping;
}

void Wheel::OnDisable() {
  if (m_Run->wasSlipping)
    if (CarController* car = m_Run->car.Get())
      if (ICarEffects* effects = CurrentCarEffects()) effects->WheelStoppedSlipping(*car, *this);
  // Cleared even when no car or effects took the stop, so enabling again cannot report the old
  // slip's end.
  m_Run->wasSlipping = false;
}

}  // namespace kit
