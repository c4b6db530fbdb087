#pragma once
// One Box2D world: the flat track's bodies, colliders and contacts.
//
// Contract:
// - There is no gravity: the track is the plane and weight is the car model's business.
// - Step(dt) advances the world once and then hands the contacts that began or ended during
//   the step (and any caused meanwhile by disabling or destroying bodies) to the bodies'
//   receivers, in the order they happened: each side of a contact gets its own record.
//   Box2D is not running then, so hooks may create, move, disable or destroy bodies.
// - A body's layer filter comes from the layer matrix; after changing the matrix call
//   RefreshFilters.
// - Bodies are destroyed with DestroyBody or with the world. Records queued for a body that
//   is destroyed still reach the other side, with this side read as gone (null receiver).
//   Removing a shape or disabling a body queues trigger exits for what it was in.
// - Dynamic bodies never tunnel through static ones (continuous collision); bodies marked
//   bullet don't tunnel through other moving bodies either.
// - Box2D's step profile (Raw().GetProfile()) reads all zeros: its timers cost a sixth of a
//   race's step and are taken over by no-ops (detail/Box2DTimers.cpp).

#include "platform/physics/Body.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Queries.h"
#include "platform/physics/Shapes.h"

#include <memory>
#include <optional>
#include <vector>

class b2World;

namespace physics {

namespace detail {
class ContactRecorder;
class LayerFilter;
}

struct BodyDesc {
  BodyType type = BodyType::Dynamic;
  glm::vec2 position{0.0f};
  float angle = 0.0f;          // Box2D angle (= -yaw)
  bool bullet = false;
  bool enabled = true;
  bool fixedRotation = false;
  float linearDamping = 0.0f;
  float angularDamping = 0.0f;
  ContactReceiver* receiver = nullptr;  // gets this body's contact hooks; may be null
};

// The Box2D fixtures of one shape; empty when creation failed.
struct Fixtures {
  std::vector<b2Fixture*> fixtures;  // one shape may need several (two-sided chains, triangles)
  explicit operator bool() const { return !fixtures.empty(); }
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Body CreateBody(const BodyDesc& desc);
  // Empties the handle. With forget (the default) what is queued for the body's side reads as
  // gone; a caller whose colliders stay alive (a collider disabled, not destroyed) can keep
  // them readable until the records are handed out.
  void DestroyBody(Body& body, bool forget = true);
  void SetReceiver(Body body, ContactReceiver* receiver);

  // Colliders on a body, in its local plane. Bad shapes (too few points, degenerate boxes)
  // are logged and give an empty collider.
  Fixtures AddBox(Body body, const BoxShape& shape, const ColliderDesc& desc);
  Fixtures AddCircle(Body body, const CircleShape& shape, const ColliderDesc& desc);
  Fixtures AddPolygon(Body body, const PolygonShape& shape, const ColliderDesc& desc);
  Fixtures AddChain(Body body, const ChainShape& shape, const ColliderDesc& desc);
  void RemoveShape(Body body, Fixtures& shape);
  // Queued records stop naming this collider tag: its owner is going away.
  void ForgetCollider(const void* user);
  void SetShapeLayer(const Fixtures& shape, int layer);

  // Steps and, unless told not to, hands the step's records to the receivers.
  void Step(float dt, bool dispatch = true);
  // Hands queued records to receivers now.
  void DispatchContacts();

  LayerMatrix& Layers() { return m_Layers; }
  const LayerMatrix& Layers() const { return m_Layers; }
  void RefreshFilters();

  // The nearest collider the segment from..to crosses.
  std::optional<RaycastHit> Raycast(glm::vec2 from, glm::vec2 to, QueryFilter filter = {}) const;
  // Colliders overlapping a box (plane centre, half size, Box2D angle); appends to out and
  // returns how many it found.
  int OverlapBox(glm::vec2 center, glm::vec2 halfSize, float angle, QueryFilter filter,
                 std::vector<ContactSide>& out) const;
  int OverlapPoint(glm::vec2 point, QueryFilter filter, std::vector<ContactSide>& out) const;

  // Solver passes per step. Cars on a plane touch walls and each other in small groups,
  // where six and two settle contacts cleanly at a good part of the cost of Box2D's 8 and 3.
  int VelocityIterations = 6;
  int PositionIterations = 2;

  b2World& Raw() { return *m_World; }
  int BodyCount() const;

 private:
  b2Fixture* AddFixture(Body body, const void* shape, const ColliderDesc& desc, bool sensor);
  void DeleteInfos(b2Body* body);

  LayerMatrix m_Layers;
  std::unique_ptr<b2World> m_World;
  std::unique_ptr<detail::ContactRecorder> m_Recorder;
  std::unique_ptr<detail::LayerFilter> m_Filter;
  bool m_Dispatching = false;
};

}  // namespace physics
