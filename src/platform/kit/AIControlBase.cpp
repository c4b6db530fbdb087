/*
 * Takes the speed limit and brake flag from a zone as its trigger is entered, and remembers the
 * zone so that only its own exit clears them.
 */
#include "platform/kit/AIControlBase.h"

#include "platform/engine/GameObject.h"
#include "platform/kit/LimitSpeedTriggerZone.h"

namespace kit {

void AIControlBase::OnTriggerEnter(engine::GameObject& other) {
  LimitSpeedTriggerZone* zone = other.GetComponent<LimitSpeedTriggerZone>();
  if (!zone) return;
  *m_Zone = zone;
  SpeedLimit = zone->SpeedLimit();
  NeedBrake = zone->NeedBrake();
}

void AIControlBase::OnTriggerExit(engine::GameObject& other) {
  LimitSpeedTriggerZone* zone = other.GetComponent<LimitSpeedTriggerZone>();
  // Entering A, then B, then leaving A changes nothing here, because B is remembered.
  if (!zone || zone != m_Zone->Get()) return;
  *m_Zone = {};
  SpeedLimit = 0.0f;
  NeedBrake = false;
}

}  // namespace kit
