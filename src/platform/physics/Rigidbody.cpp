/*
 * Keeps an object's 3D Transform and its body in the physics plane in agreement. The body is made
 * disabled as the component wakes, switched on when it is enabled, and given back when it is
 * destroyed. Around a step, PushPoseIfMoved carries a pose set by game code into the body and
 * PullPose brings the result back; the last pose in m_Run tells a move by game code from one by
 * the body. Property setters store their value first, so one set before there is a body is applied
 * when it is made.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/detail/EngineDelivery.h"

#include <algorithm>
#include <cmath>

namespace physics {
namespace {

// Infinities fail this as well as NaN.
bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const glm::quat& q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

BodyType ToBodyType(RigidbodyType type) {
  switch (type) {
    case RigidbodyType::Static: return BodyType::Static;
    case RigidbodyType::Kinematic: return BodyType::Kinematic;
    case RigidbodyType::Dynamic: break;
  }
  return BodyType::Dynamic;
}

}  // namespace

Rigidbody::~Rigidbody() = default;

// The handle alone is not enough: bodies die with their world, and the weak pointer shows whether
// that has happened.
bool Rigidbody::HasBody() const { return m_Run->body && !m_Run->world.expired(); }

void Rigidbody::Awake() { CreateBody(); }

void Rigidbody::CreateBody() {
  // A second call keeps the body there is.
  if (m_Run->body) return;
  PhysicsScene& scene = PhysicsScene::Current();
  if (scene.EngineWorld() != &gameObject().world()) {
    engine::Log::Error("Rigidbody on {0} is not in the current game's world; it gets no body",
                       gameObject().name());
    return;
  }
  m_Run->world = scene.SharedWorld();
  BodyDesc desc;
  desc.type = ToBodyType(m_Type);
  const engine::Transform& t = transform();
  desc.position = ToPlane(t.position());
  // An object turned to face +x has forward (1, 0, 0), so its yaw is atan2(1, 0) = 1.571 and the
  // body angle is -1.571. Any tilt is lost here.
  desc.angle = BodyAngleFromYaw(YawOf(t.rotation()));
  desc.bullet = m_Continuous;
  desc.enabled = false;  // OnEnable turns it on
  desc.linearDamping = m_LinearDrag;
  desc.angularDamping = m_AngularDrag;
  desc.receiver = &detail::EngineDelivery::Instance();
  m_Run->body = scene.World().CreateBody(desc);
  // Body and Transform agree now, so the next push finds no difference and leaves the body alone.
  RememberPose();
  scene.Add(*this);
  m_Run->registered = true;
  // Colliders that woke before this body sit on their own static bodies: bring them over.
  for (Collider* c : gameObject().GetComponentsInChildren<Collider>(true))
    if (c->m_Run->rigidbody != this && c->GetComponentInParent<Rigidbody>() == this) c->Refresh();
  // Comes after the colliders have been brought over, so that the mass is worked out with their
  // shapes.
  ApplyProperties();
}

void Rigidbody::OnEnable() {
  if (!HasBody()) return;
  // PullPose skips disabled bodies, so the object may have been moved meanwhile. The body goes to
  // the new place before it can touch anything at the old one.
  PushPoseIfMoved();
  m_Run->body.SetEnabled(true);
}

void Rigidbody::OnDisable() {
  if (HasBody()) m_Run->body.SetEnabled(false);
}

void Rigidbody::OnDestroy() {
  // Holding the lock keeps the world alive to the end of this function. A null result means the
  // bodies are already gone with it, and only the handle is emptied below.
  auto world = m_Run->world.lock();
  if (m_Run->registered) {
    if (world) PhysicsScene::Current().Remove(*this);
    m_Run->registered = false;
  }
  // Hand out what disabling the body caused (trigger exits) while the object still exists.
  if (world) world->DispatchContacts();
  // The colliders lose their shapes with the body.
  std::vector<Collider*> colliders;
  // The list is taken out first, so a DetachCollider during the loop would not change the vector
  // being walked.
  colliders.swap(m_Run->colliders);
  for (Collider* c : colliders) c->LoseBody();
  if (world && m_Run->body) world->DestroyBody(m_Run->body);
  m_Run->body = Body();
}

void Rigidbody::AttachCollider(Collider& collider) {
  // Attaching twice keeps one entry, but the properties are applied again because the collider's
  // shapes may have changed the mass.
  if (std::find(m_Run->colliders.begin(), m_Run->colliders.end(), &collider) == m_Run->colliders.end())
    m_Run->colliders.push_back(&collider);
  ApplyProperties();
}

void Rigidbody::DetachCollider(Collider& collider) {
  m_Run->colliders.erase(std::remove(m_Run->colliders.begin(), m_Run->colliders.end(), &collider),
                    m_Run->colliders.end());
  if (HasBody()) ApplyProperties();
}

void Rigidbody::ApplyProperties() {
  if (!HasBody()) return;
  b2Body* raw = m_Run->body.Raw();
  // The type goes first because Box2D recomputes the mass when it changes, which would undo a mass
  // set earlier.
  raw->SetType(Body::ToB2(ToBodyType(m_Type)));
  raw->SetBullet(m_Continuous);
  raw->SetLinearDamping(m_LinearDrag);
  raw->SetAngularDamping(m_AngularDrag);
  if (m_Type != RigidbodyType::Dynamic) return;
  // Also clears what an earlier call set. Otherwise the readings below would be that override
  // instead of the shapes' own mass, and the inertia would be scaled from it.
  raw->ResetMassData();  // from the shapes' densities
  if (!m_MassSet && m_Inertia <= 0.0f) return;
  const float shapeMass = raw->GetMass();
  const float shapeInertia = raw->GetInertia();
  const float mass = m_MassSet ? m_Mass : shapeMass;
  float inertia = m_Inertia;
  // Inertia grows in proportion to mass for the same shape: shapes of 800 kg and 1200 kg·m² with a
  // set mass of 1000 kg give 1200 * 1000 / 800 = 1500. With no shape mass to scale from, half the
  // mass is used, here 500.
  if (inertia <= 0.0f)
    inertia = shapeMass > 0.0f ? shapeInertia * (mass / shapeMass) : mass * 0.5f;
  m_Run->body.SetMass(mass, inertia);
}

float Rigidbody::mass() const { return HasBody() ? m_Run->body.Mass() : m_Mass; }

void Rigidbody::SetMass(float kg) {
  // Written as a negated test so that NaN is refused too.
  if (!(kg > 0.0f)) {
    engine::Log::Error("Rigidbody mass must be above 0, got {0}", kg);
    return;
  }
  m_Mass = kg;
  m_MassSet = true;
  ApplyProperties();
}

float Rigidbody::inertia() const { return HasBody() ? m_Run->body.Inertia() : m_Inertia; }

void Rigidbody::SetInertia(float kgm2) {
  // With 0 as the first argument, std::max returns 0 for NaN as well as for negatives, and 0 means
  // the shapes decide.
  m_Inertia = std::max(0.0f, kgm2);
  ApplyProperties();
}

void Rigidbody::SetType(RigidbodyType type) {
  m_Type = type;
  ApplyProperties();
}

void Rigidbody::SetContinuous(bool on) {
  m_Continuous = on;
  // The bullet flag has no effect on mass, so the rest need not be applied again.
  if (HasBody()) m_Run->body.SetBullet(on);
}

void Rigidbody::SetDrag(float linear, float angular) {
  m_LinearDrag = std::max(0.0f, linear);
  m_AngularDrag = std::max(0.0f, angular);
  ApplyProperties();
}

glm::vec3 Rigidbody::position() const {
  if (!HasBody()) return transform().position();
  // The plane has no height, so y comes from the Transform.
  return ToWorld(m_Run->body.Position(), transform().position().y);
}

glm::quat Rigidbody::rotation() const {
  return HasBody() ? m_Run->body.Rotation3() : transform().rotation();
}

glm::vec3 Rigidbody::velocity() const { return HasBody() ? m_Run->body.Velocity3() : glm::vec3(0.0f); }

glm::vec3 Rigidbody::angularVelocity() const {
  return HasBody() ? m_Run->body.AngularVelocity3() : glm::vec3(0.0f);
}

void Rigidbody::SetPosition(const glm::vec3& p) {
  if (!Accept(Finite(p))) return;
  transform().SetPosition(p);
  if (HasBody()) {
    m_Run->body.SetPosition3(p);
    RememberPose();
  }
}

void Rigidbody::SetRotation(const glm::quat& q) {
  if (!Accept(Finite(q))) return;
  if (HasBody()) {
    m_Run->body.SetRotation3(q);
    // Reads the rotation back from the body, so that the Transform keeps only the yaw the body can
    // hold.
    transform().SetRotation(m_Run->body.Rotation3());
    RememberPose();
  } else {
    transform().SetRotation(q);
  }
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
  if (!Accept(Finite(v))) return;
  if (HasBody()) m_Run->body.SetVelocity3(v);
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
  if (!Accept(Finite(w))) return;
  if (HasBody()) m_Run->body.SetAngularVelocity3(w);
}

glm::vec3 Rigidbody::GetPointVelocity(const glm::vec3& worldPoint) const {
  return HasBody() ? ToWorld(m_Run->body.PointVelocity(ToPlane(worldPoint))) : glm::vec3(0.0f);
}

void Rigidbody::AddForce(const glm::vec3& force) {
  if (HasBody()) m_Run->body.ApplyForceToCenter(ToPlane(force));
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint) {
  if (HasBody()) m_Run->body.ApplyForce(ToPlane(force), ToPlane(worldPoint));
}

void Rigidbody::AddTorque(float torqueAboutUp) {
  // The plane swaps handedness: 100 N·m about world up is -100 in Box2D.
  if (HasBody()) m_Run->body.ApplyTorque(-torqueAboutUp);
}

void Rigidbody::AddImpulse(const glm::vec3& impulse, const glm::vec3& worldPoint) {
  if (HasBody()) m_Run->body.ApplyLinearImpulse(ToPlane(impulse), ToPlane(worldPoint));
}

bool Rigidbody::Accept(bool finite) {
  if (finite) return true;
  // A pose or velocity that is not a number (a corrupt network state, say) would poison the
  // whole physics world: it is refused, and said once per body.
  if (!m_Run->warnedNonFinite) {
    engine::Log::Warning("Rigidbody on {0} refused a value that is not a number", gameObject().name());
    m_Run->warnedNonFinite = true;
  }
  return false;
}

// Call this only when body and Transform agree; a difference remembered here would never be
// pushed.
void Rigidbody::RememberPose() {
  m_Run->lastPosition = transform().position();
  m_Run->lastRotation = transform().rotation();
}

void Rigidbody::PushPoseIfMoved() {
  if (!HasBody()) return;
  engine::Transform& t = transform();
  // A root object that nothing touched since the last step has not moved: skip the reads.
  if (!t.hasChanged() && !t.parent()) return;
  // A child gets this far even when unchanged itself, since its world pose also follows its
  // parent.
  t.SetHasChanged(false);
  const glm::vec3 p = t.position();
  const glm::quat q = t.rotation();
  if (p == m_Run->lastPosition && q == m_Run->lastRotation) return;
  // A change of height alone comes here too. The body stays where it is, but the new y must be
  // remembered because PullPose puts the object back at that height.
  m_Run->body.SetTransform(ToPlane(p), BodyAngleFromYaw(YawOf(q)));
  m_Run->lastPosition = p;
  m_Run->lastRotation = q;
}

void Rigidbody::PullPose() {
  if (!HasBody() || !m_Run->body.Enabled() || m_Type == RigidbodyType::Static) return;
  engine::Transform& t = transform();
  const glm::vec3 p = ToWorld(m_Run->body.Position(), m_Run->lastPosition.y);
  t.SetPositionAndRotation(p, m_Run->body.Rotation3());
  t.SetHasChanged(false);  // the body moved it, not game code
  // Remembers what the Transform reads back, not what was written, so rounding through a parent
  // does not look like a move by game code.
  RememberPose();
}

}  // namespace physics
