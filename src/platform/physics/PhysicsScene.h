#pragma once
// The physics of one running game: one Box2D world per engine World, kept as a service of the
// game context and stepped by the World inside each fixed step.
//
// Contract:
// - Made on first use (Rigidbody and colliders ask for it); it registers itself as its
//   World's physics step and leaves that registration when it goes.
// - Step(dt), once per fixed step: bodies whose Transform game code moved since the last step
//   jump there; Box2D steps; every Transform follows its body; then the collision and trigger
//   hooks of the step go to the objects involved (PhysicsHooks.h), in the order they happened.
// - The PhysicsWorld is shared with the components that own bodies in it, so a component that
//   outlives this service (while the context shuts down) finds the world gone, not dangling.

#include "platform/engine/PhysicsHooks.h"
#include "platform/physics/PhysicsWorld.h"

#include <memory>
#include <vector>

namespace engine {
class World;
}

namespace physics {

class Rigidbody;

class PhysicsScene final : public engine::IPhysicsStep {
 public:
  PhysicsScene();
  ~PhysicsScene() override;
  PhysicsScene(const PhysicsScene&) = delete;
  PhysicsScene& operator=(const PhysicsScene&) = delete;

  // The current context's scene (made on first use).
  static PhysicsScene& Current();

  void Step(float dt) override;

  PhysicsWorld& World() { return *m_World; }
  const std::shared_ptr<PhysicsWorld>& SharedWorld() const { return m_World; }
  engine::World* EngineWorld() const { return m_EngineWorld; }

  // Rigidbodies register while they own a body, so their Transforms can be kept in step.
  void Add(Rigidbody& body);
  void Remove(Rigidbody& body);

 private:
  std::shared_ptr<PhysicsWorld> m_World;
  engine::World* m_EngineWorld = nullptr;
  std::vector<Rigidbody*> m_Bodies;
};

}  // namespace physics
