#pragma once
// Receives the contact hooks of one body. The physics world calls these after each step, in
// the order the contacts happened, never while Box2D is stepping, so a receiver may create,
// move, disable or destroy bodies from inside a hook.

#include "platform/physics/Collision.h"

namespace physics {

class ContactReceiver {
 public:
  virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
  virtual void OnTriggerEnter(const TriggerContact& trigger) { (void)trigger; }
  virtual void OnTriggerExit(const TriggerContact& trigger) { (void)trigger; }

 protected:
  ContactReceiver() = default;
  ContactReceiver(const ContactReceiver&) = default;
  ContactReceiver& operator=(const ContactReceiver&) = default;
  ~ContactReceiver() = default;
};

}  // namespace physics
