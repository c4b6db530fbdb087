#pragma once
// A handle to one Box2D body, with plane accessors for the car model and 3D views for the
// game (see Plane.h for the mapping). Copyable and cheap; it does not own the body: the
// PhysicsWorld that made it does, and DestroyBody ends it. A default handle is empty.

#include "platform/physics/Plane.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

namespace physics {

enum class BodyType { Static, Kinematic, Dynamic };

class Body {
 public:
  Body() = default;
  explicit Body(b2Body* body) : m_Body(body) {}

  explicit operator bool() const { return m_Body != nullptr; }
  b2Body* Raw() const { return m_Body; }

  // Plane views.
  glm::vec2 Position() const { return From(m_Body->GetPosition()); }
  float Angle() const { return m_Body->GetAngle(); }
  glm::vec2 Velocity() const { return From(m_Body->GetLinearVelocity()); }
  float AngularVelocity() const { return m_Body->GetAngularVelocity(); }
  // From the body's rotation, which Box2D keeps as a cosine and sine: no trigonometry here.
  glm::vec2 Forward() const {
    const b2Rot& q = m_Body->GetTransform().q;
    return {-q.s, q.c};
  }
  glm::vec2 Right() const {
    const b2Rot& q = m_Body->GetTransform().q;
    return {q.c, q.s};
  }
  glm::vec2 WorldPoint(glm::vec2 local) const { return From(m_Body->GetWorldPoint(To(local))); }
  glm::vec2 WorldVector(glm::vec2 local) const { return From(m_Body->GetWorldVector(To(local))); }
  glm::vec2 PointVelocity(glm::vec2 world) const {
    return From(m_Body->GetLinearVelocityFromWorldPoint(To(world)));
  }
  float Mass() const { return m_Body->GetMass(); }
  float Inertia() const { return m_Body->GetInertia(); }  // about the centre of mass

  void SetTransform(glm::vec2 position, float angle) { m_Body->SetTransform(To(position), angle); }
  void SetVelocity(glm::vec2 v) { m_Body->SetLinearVelocity(To(v)); }
  void SetAngularVelocity(float w) { m_Body->SetAngularVelocity(w); }
  // Mass in kg and yaw inertia about the body origin, which becomes the centre of mass.
  void SetMass(float mass, float inertia);

  void ApplyForce(glm::vec2 force, glm::vec2 worldPoint) {
    m_Body->ApplyForce(To(force), To(worldPoint), true);
  }
  void ApplyForceToCenter(glm::vec2 force) { m_Body->ApplyForceToCenter(To(force), true); }
  void ApplyTorque(float torque) { m_Body->ApplyTorque(torque, true); }
  void ApplyAngularImpulse(float impulse) { m_Body->ApplyAngularImpulse(impulse, true); }
  void ApplyLinearImpulse(glm::vec2 impulse, glm::vec2 worldPoint) {
    m_Body->ApplyLinearImpulse(To(impulse), To(worldPoint), true);
  }

  bool Enabled() const { return m_Body->IsEnabled(); }
  // Box2D lets a body that has come to rest sleep (it costs nothing then); forces wake it.
  bool IsAwake() const { return m_Body->IsAwake(); }
  void SetEnabled(bool on) { m_Body->SetEnabled(on); }
  // Continuous collision against other moving bodies too (static ones always are).
  void SetBullet(bool on) { m_Body->SetBullet(on); }
  bool IsBullet() const { return m_Body->IsBullet(); }
  BodyType Type() const;

  // The layer of the ground surface under a world point among the surfaces this body is
  // touching, or fallback when it stands on none. Looks only at existing contacts, so it
  // costs next to nothing while the body touches no surface.
  int SurfaceLayerAt(glm::vec2 worldPoint, int fallback) const;

  // 3D views: world position (y = 0), rotation about world up, velocity and angular velocity.
  glm::vec3 Position3() const { return ToWorld(Position()); }
  glm::quat Rotation3() const { return YawRotation(YawFromBodyAngle(Angle())); }
  glm::vec3 Velocity3() const { return ToWorld(Velocity()); }
  glm::vec3 AngularVelocity3() const { return {0.0f, -AngularVelocity(), 0.0f}; }
  void SetPosition3(const glm::vec3& p) { SetTransform(ToPlane(p), Angle()); }
  void SetRotation3(const glm::quat& q) { SetTransform(Position(), BodyAngleFromYaw(YawOf(q))); }
  void SetVelocity3(const glm::vec3& v) { SetVelocity(ToPlane(v)); }
  // Only the y part moves a planar body; x and z are dropped.
  void SetAngularVelocity3(const glm::vec3& w) { SetAngularVelocity(-w.y); }

  static b2Vec2 To(glm::vec2 v) { return {v.x, v.y}; }
  static glm::vec2 From(const b2Vec2& v) { return {v.x, v.y}; }
  static b2BodyType ToB2(BodyType type);

 private:
  b2Body* m_Body = nullptr;
};

}  // namespace physics
