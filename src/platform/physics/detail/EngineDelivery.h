#pragma once
// Hands the physics world's contact records to the engine's physics hooks: to the object of
// the receiving collider and, when that collider sits on a child, to the Rigidbody's object
// too. The other object is the one whose collider was hit. Records whose other side is gone
// (destroyed meanwhile) are not delivered.

#include "platform/physics/ContactReceiver.h"

namespace physics::detail {

class EngineDelivery final : public ContactReceiver {
 public:
  void OnCollisionEnter(const Collision& collision) override;
  void OnTriggerEnter(const TriggerContact& trigger) override;
  void OnTriggerExit(const TriggerContact& trigger) override;

  static EngineDelivery& Instance();
};

}  // namespace physics::detail
