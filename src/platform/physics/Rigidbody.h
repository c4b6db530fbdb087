#pragma once
// A rigid body on the flat track, seen by the game in 3D: world x/z move, y stays where the
// object stands, and only the rotation about world up (yaw) turns.
//
// Contract:
// - The Box2D body is made when the component wakes, at the object's pose, and gathers the
//   colliders of its object and of children without a Rigidbody of their own. It is disabled
//   while the component is disabled or its object inactive (it then touches nothing and
//   leaves the trigger zones it was in), and destroyed with the component.
// - Each physics step the object's Transform follows the body. A pose set on the Transform by
//   game code (placing a car on its start position) moves the body there before the next
//   step, keeping its velocity; SetPosition/SetRotation do the same at once.
// - Velocities are in m/s and rad/s; angularVelocity() is (0, y, 0) with y positive turning
//   from +z toward +x. Setters that take 3D values drop what a planar body cannot do.
// - Properties set before the body exists (mass, damping, type, continuous collision) are
//   applied when it is made. A copy (Instantiate) copies the properties, never the body.
// - Collisions and trigger zones reach every component of the object through the engine's
//   physics hooks, with the other object, the contact point and normal and the impact's
//   relative velocity.
// - Values that are not numbers are refused (the body keeps its state; one warning per body).

#include "platform/engine/Component.h"
#include "platform/engine/Fresh.h"
#include "platform/physics/Body.h"

#include <memory>
#include <vector>

namespace physics {

class Collider;
class PhysicsWorld;

enum class RigidbodyType { Dynamic, Kinematic, Static };

class Rigidbody final : public engine::Component {
 public:
  Rigidbody() = default;
  Rigidbody(const Rigidbody&) = default;
  ~Rigidbody() override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Properties.
  float mass() const;
  // kg; the yaw inertia follows the colliders' shape unless SetInertia is given one.
  void SetMass(float kg);
  float inertia() const;
  void SetInertia(float kgm2);
  RigidbodyType type() const { return m_Type; }
  void SetType(RigidbodyType type);
  bool isKinematic() const { return m_Type == RigidbodyType::Kinematic; }
  bool continuous() const { return m_Continuous; }
  // Continuous collision against other moving bodies too (against static ones it always is).
  void SetContinuous(bool on);
  void SetDrag(float linear, float angular);

  // 3D views.
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 velocity() const;
  glm::vec3 angularVelocity() const;
  void SetPosition(const glm::vec3& position);
  void SetRotation(const glm::quat& rotation);
  void SetVelocity(const glm::vec3& velocity);
  void SetAngularVelocity(const glm::vec3& angularVelocity);
  // Moves to a pose for the next step (here: at once, keeping the velocity).
  void MovePosition(const glm::vec3& position) { SetPosition(position); }
  void MoveRotation(const glm::quat& rotation) { SetRotation(rotation); }
  glm::vec3 GetPointVelocity(const glm::vec3& worldPoint) const;

  // Forces act over the next step; impulses at once.
  void AddForce(const glm::vec3& force);
  void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint);
  void AddTorque(float torqueAboutUp);  // N·m, positive turning from +z toward +x
  void AddImpulse(const glm::vec3& impulse, const glm::vec3& worldPoint);

  // The plane body for code that works in it (the car model). Empty before Awake.
  Body body() const { return m_Run->body; }
  bool HasBody() const;

  // Used by the physics scene around each step.
  void PushPoseIfMoved();
  void PullPose();

 private:
  friend class Collider;
  void CreateBody();
  void ApplyProperties();
  void AttachCollider(Collider& collider);
  void DetachCollider(Collider& collider);
  void RememberPose();
  bool Accept(bool finite);

  RigidbodyType m_Type = RigidbodyType::Dynamic;
  float m_Mass = 1.0f;
  float m_Inertia = 0.0f;  // 0: from the shapes
  bool m_MassSet = false;
  bool m_Continuous = false;
  float m_LinearDrag = 0.0f;
  float m_AngularDrag = 0.0f;

  // The body and what it knows while it lives: a copy (Instantiate) starts without a body and
  // makes its own as it wakes.
  struct Runtime {
    std::weak_ptr<PhysicsWorld> world;
    Body body;
    std::vector<Collider*> colliders;
    glm::vec3 lastPosition{0.0f};
    glm::quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool registered = false;
    bool warnedNonFinite = false;
  };
  engine::Fresh<Runtime> m_Run;
};

}  // namespace physics
