/*
 * Connects one engine World to one PhysicsWorld: it registers as the World's physics step and, in
 * each step, carries poses between the registered Rigidbodies and Box2D.
 */
#include "platform/physics/PhysicsScene.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/World.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>

namespace physics {

PhysicsScene::PhysicsScene() : m_World(std::make_shared<PhysicsWorld>()) {
  m_EngineWorld = &engine::World::Current();
  m_EngineWorld->SetPhysicsStep(this);
  m_Bodies.reserve(64);
}

PhysicsScene::~PhysicsScene() {
  // The World may already be gone when the context shuts down; it is found, not remembered.
  if (engine::GameContext* context = engine::GameContext::Current())
    if (engine::World* world = context->Find<engine::World>())
      if (world == m_EngineWorld && world->physicsStep() == this) world->SetPhysicsStep(nullptr);
}

PhysicsScene& PhysicsScene::Current() { return engine::Context().Get<PhysicsScene>(); }

void PhysicsScene::Add(Rigidbody& body) {
  // Adding a body twice has no effect, so a single Remove is enough to take it out.
  if (std::find(m_Bodies.begin(), m_Bodies.end(), &body) == m_Bodies.end())
    m_Bodies.push_back(&body);
}

void PhysicsScene::Remove(Rigidbody& body) {
  auto it = std::find(m_Bodies.begin(), m_Bodies.end(), &body);
  if (it != m_Bodies.end()) m_Bodies.erase(it);
}

void PhysicsScene::Step(float dt) {
  for (std::size_t i = 0; i < m_Bodies.size(); ++i) m_Bodies[i]->PushPoseIfMoved();
  // Dispatch is held back until the Transforms are pulled, so hooks see poses from after the step.
  // With dt at zero, poses and queued contacts are still handled.
  if (dt > 0.0f) m_World->Step(dt, /*dispatch=*/false);
  for (std::size_t i = 0; i < m_Bodies.size(); ++i) m_Bodies[i]->PullPose();
  m_World->DispatchContacts();
}

}  // namespace physics
