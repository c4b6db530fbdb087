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
//   while it slips; the effects set and clear it. Where no front end draws the game
//   (engine::Drawing) the frames tell the effects nothing.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Fresh.h"
#include "platform/kit/WheelState.h"

namespace kit {

class CarController;

class Wheel final : public engine::Component {
 public:
  WheelPosition Position = WheelPosition::FrontLeft;
  float SlipThresholdForParticles = 0.3f;
  glm::vec3 TrailOffset{0.0f, 0.02f, 0.0f};  // where a trail hangs, relative to the wheel
  // The skid trail this wheel draws, if any; set at run time, so a copy starts without one.
  engine::Fresh<engine::Ref<engine::GameObject>> Trail;

  Wheel();
  Wheel(const Wheel&);  // the compiler's, defined where CarController is complete

  const WheelState& State() const { return m_Run->state; }
  bool IsSlipping() const {
    return m_Run->state.Grounded && m_Run->state.CombinedSlip() > SlipThresholdForParticles;
  }
  CarController* Car() const { return m_Run->car.Get(); }

  void Awake() override;
  void Update() override;
  void OnDisable() override;

  // Used by the car.
  void SetState(const WheelState& state) { m_Run->state = state; }
  void SetCar(CarController* car) { m_Run->car = car; }
  // Tells the effects about the slip now (each frame, and during the car's reset).
  void ReportSlip();

 private:
  // What the wheel learns while it runs: a copy (Instantiate) starts afresh and finds its car
  // as it wakes.
  struct Runtime {
    WheelState state;
    engine::Ref<CarController> car;
    bool wasSlipping = false;
  };
  engine::Fresh<Runtime> m_Run;
};

}  // namespace kit
