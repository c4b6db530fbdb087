#include "platform/physics/Collider.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/EngineDelivery.h"

namespace physics {

Collider::Collider(const Collider& other)
    : engine::Component(other),
      isTrigger(other.isTrigger),
      isSurface(other.isSurface),
      friction(other.friction),
      restitution(other.restitution),
      center(other.center) {}

Collider::~Collider() = default;

void Collider::OnEnable() { Attach(); }

void Collider::OnDisable() { Detach(); }

void Collider::OnDestroy() {
  Detach();
  // Hand out what the shape's going caused (trigger exits) while this object still exists,
  // then make sure no later record names it.
  if (auto world = m_World.lock()) {
    world->DispatchContacts();
    world->ForgetCollider(this);
  }
}

void Collider::Refresh() {
  Detach();
  if (isActiveAndEnabled()) Attach();
}

ColliderDesc Collider::Desc() const {
  ColliderDesc desc;
  desc.layer = gameObject().layer();
  desc.isTrigger = isTrigger;
  desc.isSurface = isSurface;
  desc.friction = friction;
  desc.restitution = restitution;
  desc.user = const_cast<Collider*>(this);
  return desc;
}

void Collider::Attach() {
  if (m_Shape || m_Building) return;
  m_Building = true;
  PhysicsScene& scene = PhysicsScene::Current();
  m_World = scene.SharedWorld();
  PhysicsWorld& world = scene.World();
  Rigidbody* rb = GetComponentInParent<Rigidbody>();
  if (rb && !rb->HasBody()) {  // it has not woken yet: it gathers us when it does
    m_Building = false;
    return;
  }
  Body body;
  glm::vec2 offset(0.0f);
  float angle = 0.0f;
  const engine::Transform& t = transform();
  if (rb) {
    body = rb->body();
    const engine::Transform& bt = rb->transform();
    offset = ToPlane(bt.InverseTransformPoint(t.position()));
    angle = BodyAngleFromYaw(YawOf(t.rotation())) - BodyAngleFromYaw(YawOf(bt.rotation()));
  } else {
    m_OwnBody = world.CreateBody({.type = BodyType::Static,
                                  .position = ToPlane(t.position()),
                                  .angle = BodyAngleFromYaw(YawOf(t.rotation())),
                                  .receiver = &detail::EngineDelivery::Instance()});
    body = m_OwnBody;
  }
  if (!Configured()) {  // no points yet: the shape comes with Refresh once it has some
    if (m_OwnBody) world.DestroyBody(m_OwnBody);
    m_Building = false;
    return;
  }
  m_Shape = Build(world, body, offset, angle, Desc());
  if (!m_Shape) {
    engine::Log::Error("Collider on {0} has no usable shape", gameObject().name());
    if (m_OwnBody) world.DestroyBody(m_OwnBody);
  } else if (rb) {
    m_Rigidbody = rb;
    rb->AttachCollider(*this);
  }
  m_Building = false;
}

void Collider::Detach() {
  auto world = m_World.lock();
  if (!world) {
    m_Shape = {};
    m_OwnBody = Body();
    m_Rigidbody = nullptr;
    return;
  }
  if (m_Rigidbody) {
    Rigidbody* rb = m_Rigidbody;
    m_Rigidbody = nullptr;
    if (m_Shape && rb->HasBody()) world->RemoveShape(rb->body(), m_Shape);
    rb->DetachCollider(*this);
  }
  m_Shape = {};
  if (m_OwnBody) world->DestroyBody(m_OwnBody, /*forget=*/false);
}

void Collider::LoseBody() {
  m_Shape = {};
  m_Rigidbody = nullptr;
}

}  // namespace physics
