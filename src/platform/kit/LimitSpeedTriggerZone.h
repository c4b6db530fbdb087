#pragma once
// A trigger zone where computer drivers keep to a speed limit: the zone of the track before a
// hairpin, a pit lane. Its limit is in km/h; NeedBrake says whether drivers may brake to keep
// it (without it they only lift off). Read by AIControlBase when a car enters the zone.

#include "platform/engine/Component.h"

namespace kit {

class LimitSpeedTriggerZone : public engine::Component {
 public:
  LimitSpeedTriggerZone() = default;
  LimitSpeedTriggerZone(float speedLimit, bool needBrake) : m_SpeedLimit(speedLimit), m_NeedBrake(needBrake) {}
  LimitSpeedTriggerZone(const LimitSpeedTriggerZone&) = default;

  float SpeedLimit() const { return m_SpeedLimit; }
  bool NeedBrake() const { return m_NeedBrake; }

  float m_SpeedLimit = 60.0f;  // km/h
  bool m_NeedBrake = false;
};

}  // namespace kit
