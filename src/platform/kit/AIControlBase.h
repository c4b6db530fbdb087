#pragma once
// The component base of computer drivers: the inputs a driver hands to its car and the speed
// limit of the LimitSpeedTriggerZone the car is in.
//
// Contract:
// - Vertical is the throttle (+1 full .. -1 full brake or reverse), Horizontal the steering
//   (-1 full left .. +1 full right); the derived driver sets them and sends them to the car.
// - Entering a LimitSpeedTriggerZone sets SpeedLimit (km/h) and NeedBrake from it; leaving that
//   zone clears them (0 and false). Of overlapping zones the last one entered counts, and only
//   leaving it clears the limit. HasLimit is true while the car is inside such a zone.
// - A derived class that overrides the trigger hooks calls these first.

#include "platform/engine/Component.h"
#include "platform/engine/Fresh.h"
#include "platform/engine/Ref.h"

namespace kit {

class LimitSpeedTriggerZone;

class AIControlBase : public engine::Component {
 public:
  float Vertical = 0.0f;
  float Horizontal = 0.0f;
  float SpeedLimit = 0.0f;  // km/h
  bool NeedBrake = false;
  bool HasLimit() const { return static_cast<bool>(*m_Zone); }

  void OnTriggerEnter(engine::GameObject& other) override;
  void OnTriggerExit(engine::GameObject& other) override;

 protected:
  AIControlBase() = default;
  AIControlBase(const AIControlBase&) = default;

 private:
  engine::Fresh<engine::Ref<LimitSpeedTriggerZone>> m_Zone;  // the zone the car is in now
};

}  // namespace kit
