/*
 * Keeps a collider's fixtures in step with its enabled state. Attach picks the body, either that
 * of the nearest Rigidbody or a static one of its own, and has the subclass add the shape through
 * Build; Detach undoes this. The physics world is held weakly and locked at teardown, so a
 * collider that outlives it only drops its handles.
 */
#include "platform/physics/Collider.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/EngineDelivery.h"

namespace physics {

Collider::~Collider() = default;

void Collider::OnEnable() { Attach(); }

void Collider::OnDisable() { Detach(); }

void Collider::OnDestroy() {
  Detach();
  // Hand out what the shape's going caused (trigger exits) while this object still exists,
  // then make sure no later record names it.
  if (auto world = m_Run->world.lock()) {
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
  // The tag has to be the Collider pointer itself: Physics casts the void pointer straight back to
  // Collider.
  desc.user = const_cast<Collider*>(this);
  return desc;
}

void Collider::Attach() {
  if (m_Run->shape || m_Run->building) return;
  m_Run->building = true;
  PhysicsScene& scene = PhysicsScene::Current();
  m_Run->world = scene.SharedWorld();
  PhysicsWorld& world = scene.World();
  Rigidbody* rb = GetComponentInParent<Rigidbody>();
  if (rb && !rb->HasBody()) {  // it has not woken yet: it gathers us when it does
    m_Run->building = false;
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
    // Both poses become relative to the body: a collider at body angle 90 degrees on a body at 30
    // is built at 60.
    angle = BodyAngleFromYaw(YawOf(t.rotation())) - BodyAngleFromYaw(YawOf(bt.rotation()));
  } else {
    m_Run->ownBody = world.CreateBody({.type = BodyType::Static,
                                  .position = ToPlane(t.position()),
                                  .angle = BodyAngleFromYaw(YawOf(t.rotation())),
                                  .receiver = &detail::EngineDelivery::Instance()});
    body = m_Run->ownBody;
  }
  if (!Configured()) {  // no points yet: the shape comes with Refresh once it has some
    // DestroyBody also empties ownBody, so a later Attach starts without a stale handle.
    if (m_Run->ownBody) world.DestroyBody(m_Run->ownBody);
    m_Run->building = false;
    return;
  }
  m_Run->shape = Build(world, body, offset, angle, Desc());
  if (!m_Run->shape) {
    engine::Log::Error("Collider on {0} has no usable shape", gameObject().name());
    if (m_Run->ownBody) world.DestroyBody(m_Run->ownBody);
  } else if (rb) {
    m_Run->rigidbody = rb;
    rb->AttachCollider(*this);
  }
  m_Run->building = false;
}

void Collider::Detach() {
  auto world = m_Run->world.lock();
  if (!world) {
    m_Run->shape = {};
    m_Run->ownBody = Body();
    m_Run->rigidbody = nullptr;
    return;
  }
  if (m_Run->rigidbody) {
    Rigidbody* rb = m_Run->rigidbody;
    m_Run->rigidbody = nullptr;
    if (m_Run->shape && rb->HasBody()) world->RemoveShape(rb->body(), m_Run->shape);
    rb->DetachCollider(*this);
  }
  m_Run->shape = {};
  // With forget off, trigger exits caused by the body's going stay queued for the next dispatch.
  if (m_Run->ownBody) world->DestroyBody(m_Run->ownBody, /*forget=*/false);
}

// Drops the handles without RemoveShape, because the fixtures were already freed together with the
// body.
void Collider::LoseBody() {
  m_Run->shape = {};
  m_Run->rigidbody = nullptr;
}

}  // namespace physics
