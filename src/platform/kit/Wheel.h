#pragma once
// One wheel of a car as a scene object (a child of the car, at the wheel's place): what the
// wheel is doing, for effects and sound, and the hand-over of smoke and skid trails to the
// race scene's effects (CarEffects.h).
//
// Contract:
// - The car refreshes State() every physics step.
// - Every frame, while the wheel is grounded and its slip (WheelState::CombinedSlip) is above
//   SlipThresholdForParticles, the wheel tells the effects it is slipping; in the first frame
//   it no longer is, it tells them it stopped. Trail holds the skid trail the effects gave it
//   while it slips; the effects set and clear it.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/kit/WheelState.h"

namespace kit {

class CarController;

class Wheel final : public engine::Component {
 public:
  WheelPosition Position = WheelPosition::FrontLeft;
  float SlipThresholdForParticles = 0.3f;
  glm::vec3 TrailOffset{0.0f, 0.02f, 0.0f};  // where a trail hangs, relative to the wheel
  engine::Ref<engine::GameObject> Trail;     // the skid trail this wheel draws, if any

  Wheel() = default;
  Wheel(const Wheel& other);

  const WheelState& State() const { return m_State; }
  bool IsSlipping() const {
    return m_State.Grounded && m_State.CombinedSlip() > SlipThresholdForParticles;
  }
  CarController* Car() const { return m_Car.Get(); }

  void Awake() override;
  void Update() override;
  void OnDisable() override;

  // Used by the car.
  void SetState(const WheelState& state) { m_State = state; }
  void SetCar(CarController* car) { m_Car = car; }
  // Tells the effects about the slip now (each frame, and during the car's reset).
  void ReportSlip();

 private:
  WheelState m_State;
  engine::Ref<CarController> m_Car;
  bool m_WasSlipping = false;
};

}  // namespace kit
