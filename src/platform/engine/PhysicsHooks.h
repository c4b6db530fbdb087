#pragma once
// How the physics layer plugs into the frame.
//
// The physics layer registers one IPhysicsStep with its World (World::SetPhysicsStep). The
// World calls Step(fixedDeltaTime) inside each fixed step, after every FixedUpdate and before
// routines waiting for the fixed step. During Step the physics layer reports contacts to the
// objects involved through the Dispatch functions below; they call the matching hook of every
// component of the object (enabled or not) that overrides it, provided the object is active.
// Destroys requested by the hooks are carried out at the end of the frame.
// The physics layer clears its registration (SetPhysicsStep(nullptr)) before it goes away.

#include "platform/engine/Collision.h"

namespace engine {

class GameObject;

class IPhysicsStep {
 public:
  virtual ~IPhysicsStep() = default;
  virtual void Step(float dt) = 0;
};

void DispatchCollisionEnter(GameObject& target, const Collision& collision);
void DispatchTriggerEnter(GameObject& target, GameObject& other);
void DispatchTriggerExit(GameObject& target, GameObject& other);

}  // namespace engine
