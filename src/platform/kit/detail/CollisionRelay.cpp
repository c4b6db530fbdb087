/*
 * Looks the relay up before adding one, so callers for the same object share one relay and its
 * listeners.
 */
#include "platform/kit/detail/CollisionRelay.h"

#include "platform/engine/GameObject.h"

namespace kit::detail {

CollisionRelay& CollisionRelay::On(engine::GameObject& object) {
  if (CollisionRelay* relay = object.GetComponent<CollisionRelay>()) return *relay;
  return object.AddComponent<CollisionRelay>();
}

}  // namespace kit::detail
