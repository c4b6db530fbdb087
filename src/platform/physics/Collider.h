#pragma once
// The base of the collider components: a shape on the object's body. The shape sits on the
// Rigidbody of the object or of its nearest parent that has one; a collider without any
// Rigidbody above it is static and makes its own fixed body at the object's pose.
//
// Contract:
// - The shape exists while the component is enabled on an active object; it takes the
//   object's layer then (call Refresh after changing layer or shape).
// - isTrigger makes it a trigger zone (OnTriggerEnter/OnTriggerExit, never pushes); isSurface
//   makes it a ground surface that wheels look up and that reports nothing.
// - Shapes are given in the object's local plane: x to the right, y forward (world x and z for
//   an object with no rotation), metres, offset by `center`.

#include "platform/engine/Component.h"
#include "platform/engine/Fresh.h"
#include "platform/physics/PhysicsWorld.h"

#include <memory>

namespace physics {

class Rigidbody;

class Collider : public engine::Component {
 public:
  bool isTrigger = false;
  bool isSurface = false;
  float friction = 0.3f;
  float restitution = 0.1f;
  glm::vec2 center{0.0f};

  ~Collider() override;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Builds the shape again (after a change of shape, layer or flags).
  void Refresh();
  // The Rigidbody the shape sits on, or null for a static collider.
  Rigidbody* attachedRigidbody() const { return m_Run->rigidbody; }
  bool HasShape() const { return static_cast<bool>(m_Run->shape); }

 protected:
  Collider() = default;
  Collider(const Collider&) = default;

  // False while the shape has nothing to build from (a chain without points yet).
  virtual bool Configured() const { return true; }
  // Adds the shape to a body at an offset (the collider's place on that body).
  virtual Fixtures Build(PhysicsWorld& world, Body body, glm::vec2 offset,
                                  float angle, const ColliderDesc& desc) const = 0;

 private:
  friend class Rigidbody;
  void Attach();
  void Detach();
  // The body it sits on was destroyed with its shapes.
  void LoseBody();
  ColliderDesc Desc() const;

  // Where the shape lives while the collider is enabled: a copy (Instantiate) starts without
  // one and builds its own as it is enabled.
  struct Runtime {
    std::weak_ptr<PhysicsWorld> world;
    Rigidbody* rigidbody = nullptr;
    Body ownBody;  // the fixed body of a static collider
    Fixtures shape;
    bool building = false;
  };
  engine::Fresh<Runtime> m_Run;
};

}  // namespace physics
