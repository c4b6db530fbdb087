#pragma once
// Hands an object's collisions to plain (non-component) listeners such as the drift
// statistics: added to the object on first use, it raises Collided for every collision the
// physics reports to that object.

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Fresh.h"

namespace kit::detail {

class CollisionRelay : public engine::Component {
 public:
  // The relay on the object, added when there is none.
  static CollisionRelay& On(engine::GameObject& object);

  // The listeners stay with the original: a copy starts with none.
  engine::Fresh<engine::Event<const engine::Collision&>> Collided;

  void OnCollisionEnter(const engine::Collision& collision) override { Collided->Raise(collision); }
};

}  // namespace kit::detail
