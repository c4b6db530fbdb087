/*
 * Wraps a Box2D world: it makes bodies and fixtures, answers ray and overlap queries and delivers
 * contacts outside the step. AddFixture hangs a heap-allocated ColliderInfo on the fixture, and
 * that info must outlive the fixture's contacts, so removal lets Box2D destroy the fixture first
 * and frees the info after. Contacts are queued by the recorder while Box2D works, and
 * DispatchContacts later hands them to the receivers stored in the bodies' user data.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/engine/Log.h"
#include "platform/physics/detail/Box2DTimers.h"
#include "platform/physics/detail/ColliderInfo.h"
#include "platform/physics/detail/ContactRecorder.h"
#include "platform/physics/detail/LayerFilter.h"
#include "platform/physics/detail/Triangulate.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace physics {
namespace {

using detail::ColliderInfo;
using detail::InfoOf;
using detail::SideOf;

// Surfaces are refused before the sensor test because most of them are sensors too and would
// otherwise turn up in queries that ask for triggers. A fixture without info counts as layer 0.
bool Sees(const b2Fixture* fixture, const QueryFilter& filter) {
  const ColliderInfo* info = InfoOf(fixture);
  if (info && info->surface) return false;
  if (fixture->IsSensor() && !filter.triggers) return false;
  return InMask(info ? info->layer : 0, filter.mask);
}

// Box2D reports fixtures in no order of distance. Returning the fraction shortens the ray, so the
// last hit stored is the nearest: after hits at 0.8 and then 0.3, nothing beyond 0.3 replaces the
// result.
class NearestRay final : public b2RayCastCallback {
 public:
  explicit NearestRay(const QueryFilter& filter) : m_Filter(filter) {}
  float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                      float fraction) override {
    if (!Sees(fixture, m_Filter)) return -1.0f;  // ignore and go on
    RaycastHit found;
    found.hit = SideOf(fixture);
    found.point = Body::From(point);
    found.normal = Body::From(normal);
    found.fraction = fraction;
    hit = found;
    return fraction;  // clip the ray: only nearer hits follow
  }
  std::optional<RaycastHit> hit;

 private:
  QueryFilter m_Filter;
};

// QueryAABB only finds candidates whose bounding boxes overlap the query's, so each one gets an
// exact shape test here.
class OverlapQuery final : public b2QueryCallback {
 public:
  OverlapQuery(const b2Shape& shape, const b2Transform& xf, const QueryFilter& filter,
               std::vector<ContactSide>& out)
      : m_Shape(shape), m_Transform(xf), m_Filter(filter), m_Out(out) {}
  bool ReportFixture(b2Fixture* fixture) override {
    if (!Sees(fixture, m_Filter)) return true;
    const b2Body* body = fixture->GetBody();
    // A chain has one child per edge; stopping at the first overlap keeps it to one entry per
    // fixture.
    for (int child = 0; child < fixture->GetShape()->GetChildCount(); ++child) {
      if (b2TestOverlap(&m_Shape, 0, fixture->GetShape(), child, m_Transform,
                        body->GetTransform())) {
        m_Out.push_back(SideOf(fixture));
        ++found;
        break;
      }
    }
    return true;
  }
  int found = 0;

 private:
  const b2Shape& m_Shape;
  b2Transform m_Transform;
  QueryFilter m_Filter;
  std::vector<ContactSide>& m_Out;
};

glm::vec3 Flip(const glm::vec3& v) { return -v; }

// Box2D merges points closer than its slop and needs a real area left over.
bool SolidEnough(const std::vector<glm::vec2>& points) {
  // Each pair is compared, not just neighbours, since Box2D can weld any two vertices that lie
  // close together.
  for (std::size_t i = 0; i < points.size(); ++i)
    for (std::size_t k = i + 1; k < points.size(); ++k)
      if (glm::distance(points[i], points[k]) < b2_linearSlop) return false;
  return std::abs(detail::SignedArea(points)) > 1e-4f;
}

}  // namespace

// There is no gravity because the plane is the level ground, and weight would act at right angles
// to it.
PhysicsWorld::PhysicsWorld()
    : m_World(std::make_unique<b2World>(b2Vec2(0.0f, 0.0f))),
      m_Recorder(std::make_unique<detail::ContactRecorder>()),
      m_Filter(std::make_unique<detail::LayerFilter>(m_Layers)) {
  detail::UseNoOpBox2DTimers();
  m_World->SetContactListener(m_Recorder.get());
  m_World->SetContactFilter(m_Filter.get());
  m_World->SetContinuousPhysics(true);
  m_Recorder->Pending().reserve(64);
}

PhysicsWorld::~PhysicsWorld() {
  m_World->SetContactListener(nullptr);
  m_World->SetContactFilter(nullptr);
  // The b2World frees its bodies and fixtures but knows nothing of the infos attached to them.
  for (b2Body* body = m_World->GetBodyList(); body; body = body->GetNext()) DeleteInfos(body);
}

Body PhysicsWorld::CreateBody(const BodyDesc& desc) {
  b2BodyDef def;
  def.type = Body::ToB2(desc.type);
  def.position = Body::To(desc.position);
  def.angle = desc.angle;
  def.bullet = desc.bullet;
  def.enabled = desc.enabled;
  def.fixedRotation = desc.fixedRotation;
  def.linearDamping = desc.linearDamping;
  def.angularDamping = desc.angularDamping;
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(desc.receiver);
  return Body(m_World->CreateBody(&def));
}

// Empties the caller's handle only; other copies of the Body, and any Fixtures made on it, still
// hold freed pointers. Pass forget as false to leave the body's queued records for the next
// dispatch.
void PhysicsWorld::DestroyBody(Body& body, bool forget) {
  if (!body) return;
  b2Body* raw = body.Raw();
  // Box2D ends the body's contacts while destroying it and the recorder reads the collider
  // infos then: free them only after, and forget the body in what was queued.
  std::vector<ColliderInfo*> infos;
  for (b2Fixture* f = raw->GetFixtureList(); f; f = f->GetNext()) infos.push_back(InfoOf(f));
  m_World->DestroyBody(raw);
  if (forget) m_Recorder->Forget(raw);
  for (ColliderInfo* info : infos) delete info;
  body = Body();
}

void PhysicsWorld::SetReceiver(Body body, ContactReceiver* receiver) {
  if (body) body.Raw()->GetUserData().pointer = reinterpret_cast<std::uintptr_t>(receiver);
}

void PhysicsWorld::DeleteInfos(b2Body* body) {
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
    delete InfoOf(f);
    f->GetUserData().pointer = 0;
  }
}

// The body must not be empty, and shape must point to a b2Shape. Box2D clones the shape, so
// callers can pass a local one. The info belongs to the fixture until RemoveShape, DestroyBody or
// the world's destructor deletes it.
b2Fixture* PhysicsWorld::AddFixture(Body body, const void* shape, const ColliderDesc& desc,
                                    bool sensor) {
  b2FixtureDef def;
  def.shape = static_cast<const b2Shape*>(shape);
  def.friction = desc.friction;
  def.restitution = desc.restitution;
  def.density = desc.density;
  def.isSensor = sensor;
  auto* info = new ColliderInfo{desc.layer, desc.isSurface, desc.user};
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(info);
  b2Fixture* fixture = body.Raw()->CreateFixture(&def);
  return fixture;
}

Fixtures PhysicsWorld::AddBox(Body body, const BoxShape& shape, const ColliderDesc& desc) {
  Fixtures collider;
  if (!body) return collider;
  // Written as a negated test so that NaN sizes are refused too.
  if (!(shape.halfSize.x > 0.0f && shape.halfSize.y > 0.0f)) {
    engine::Log::Error("Box collider needs a positive size, got {0} x {1}", shape.halfSize.x * 2,
                       shape.halfSize.y * 2);
    return collider;
  }
  b2PolygonShape box;
  box.SetAsBox(shape.halfSize.x, shape.halfSize.y, Body::To(shape.center), shape.angle);
  // A surface is a sensor like a trigger, so it never pushes; the surface flag in its info tells
  // them apart.
  collider.fixtures.push_back(AddFixture(body, &box, desc, desc.isTrigger || desc.isSurface));
  return collider;
}

Fixtures PhysicsWorld::AddCircle(Body body, const CircleShape& shape, const ColliderDesc& desc) {
  Fixtures collider;
  if (!body) return collider;
  if (!(shape.radius > 0.0f)) {
    engine::Log::Error("Circle collider needs a positive radius, got {0}", shape.radius);
    return collider;
  }
  b2CircleShape circle;
  circle.m_radius = shape.radius;
  circle.m_p = Body::To(shape.center);
  collider.fixtures.push_back(AddFixture(body, &circle, desc, desc.isTrigger || desc.isSurface));
  return collider;
}

Fixtures PhysicsWorld::AddPolygon(Body body, const PolygonShape& shape, const ColliderDesc& desc) {
  Fixtures collider;
  if (!body) return collider;
  const bool sensor = desc.isTrigger || desc.isSurface;
  std::vector<detail::Triangle> pieces;
  // A small convex outline stays one polygon. A concave one, one with more than
  // b2_maxPolygonVertices points, or one that fails SolidEnough goes on to be cut into triangles.
  if (shape.points.size() <= b2_maxPolygonVertices && detail::IsConvex(shape.points)) {
    if (SolidEnough(shape.points)) {
      b2PolygonShape polygon;
      std::vector<b2Vec2> points;
      for (glm::vec2 p : shape.points) points.push_back(Body::To(p));
      polygon.Set(points.data(), static_cast<int32>(points.size()));
      collider.fixtures.push_back(AddFixture(body, &polygon, desc, sensor));
      return collider;
    }
  }
  pieces = detail::Triangulate(shape.points);
  if (pieces.empty()) {
    engine::Log::Error("Polygon collider with {0} points is degenerate or crosses itself",
                       shape.points.size());
    return collider;
  }
  for (const detail::Triangle& t : pieces) {
    // If every piece is dropped here, the result is empty and the caller has to notice it.
    if (!SolidEnough({t[0], t[1], t[2]})) continue;  // a sliver Box2D cannot hold
    const b2Vec2 points[3] = {Body::To(t[0]), Body::To(t[1]), Body::To(t[2])};
    b2PolygonShape polygon;
    polygon.Set(points, 3);
    collider.fixtures.push_back(AddFixture(body, &polygon, desc, sensor));
  }
  return collider;
}

Fixtures PhysicsWorld::AddChain(Body body, const ChainShape& shape, const ColliderDesc& desc) {
  Fixtures collider;
  if (!body) return collider;
  const std::size_t need = shape.loop ? 3 : 2;
  if (shape.points.size() < need) {
    engine::Log::Error("Chain collider needs at least {0} points, got {1}", need,
                       shape.points.size());
    return collider;
  }
  // Box2D asserts that neighbouring chain points are farther apart than its slop, so one close
  // pair refuses the whole chain.
  for (std::size_t i = 0; i + 1 < shape.points.size(); ++i) {
    if (glm::distance(shape.points[i], shape.points[i + 1]) <= b2_linearSlop) {
      engine::Log::Error("Chain collider has two points closer than {0} m at index {1}",
                         b2_linearSlop, i);
      return collider;
    }
  }
  // May run twice; both fixtures go into the same result, so RemoveShape takes them away together.
  auto build = [&](const std::vector<glm::vec2>& pts) {
    std::vector<b2Vec2> points;
    points.reserve(pts.size());
    for (glm::vec2 p : pts) points.push_back(Body::To(p));
    b2ChainShape chain;
    if (shape.loop) {
      chain.CreateLoop(points.data(), static_cast<int32>(points.size()));
    } else {
      // Ghost vertices continue the end edges straight, so the ends collide cleanly.
      const b2Vec2 prev = points[0] + (points[0] - points[1]);
      // A chain ending in (0, 0), (3, 0) gets its ghost at (6, 0).
      const b2Vec2 next = points.back() + (points.back() - points[points.size() - 2]);
      chain.CreateChain(points.data(), static_cast<int32>(points.size()), prev, next);
    }
    collider.fixtures.push_back(AddFixture(body, &chain, desc, desc.isTrigger));
  };
  const std::vector<glm::vec2> points = detail::SimplifyLine(shape.points, shape.simplify, shape.loop);
  build(points);
  // Box2D chains push from one side only; a second chain the other way round makes the
  // border solid from both sides while keeping the smooth ride along it.
  if (!shape.oneSided) build(std::vector<glm::vec2>(points.rbegin(), points.rend()));
  return collider;
}

// The body must be the one the fixtures were added to, as Box2D requires. With an empty body the
// list is left as it is.
void PhysicsWorld::RemoveShape(Body body, Fixtures& collider) {
  if (!body) return;
  for (b2Fixture* f : collider.fixtures) {
    ColliderInfo* info = InfoOf(f);
    body.Raw()->DestroyFixture(f);  // may queue trigger exits that still name this collider
    delete info;
  }
  collider.fixtures.clear();
}

void PhysicsWorld::ForgetCollider(const void* user) { m_Recorder->ForgetCollider(user); }

// Changing the info alone would leave existing contacts as they were; Refilter makes Box2D ask the
// filter again.
void PhysicsWorld::SetShapeLayer(const Fixtures& collider, int layer) {
  for (b2Fixture* f : collider.fixtures) {
    if (ColliderInfo* info = InfoOf(f)) info->layer = layer;
    f->Refilter();
  }
}

void PhysicsWorld::RefreshFilters() {
  for (b2Body* body = m_World->GetBodyList(); body; body = body->GetNext())
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
}

void PhysicsWorld::Step(float dt, bool dispatch) {
  if (dt > 0.0f) m_World->Step(dt, VelocityIterations, PositionIterations);
  if (dispatch) DispatchContacts();
}

// Delivers records in queue order, side a before side b. The size is read anew on each turn, so
// records added by a hook are delivered in this same call.
void PhysicsWorld::DispatchContacts() {
  if (m_Dispatching) return;  // hooks that cause more records: the running loop takes them
  m_Dispatching = true;
  auto& pending = m_Recorder->Pending();
  for (std::size_t i = 0; i < pending.size(); ++i) {
    const detail::PendingContact p = pending[i];  // copy: hooks may grow the queue
    switch (p.kind) {
      case detail::ContactKind::Collision: {
        if (p.a.receiver) {
          Collision c{p.a, p.b, p.point, p.normal, p.velocityBminusA, p.contactCount};
          p.a.receiver->OnCollisionEnter(c);
        }
        const detail::PendingContact& q = pending[i];  // side b may be gone after a's hook
        if (q.b.receiver) {
          // Normal and velocity are stored as a sees them, so b gets both negated: a car as a,
          // hitting a wall at 30 m/s along x, sees (-30, 0, 0) and the wall sees (30, 0, 0).
          Collision c{q.b, q.a, q.point, Flip(q.normal), Flip(q.velocityBminusA), q.contactCount};
          q.b.receiver->OnCollisionEnter(c);
        }
        break;
      }
      case detail::ContactKind::TriggerEnter:
      case detail::ContactKind::TriggerExit: {
        const bool enter = p.kind == detail::ContactKind::TriggerEnter;
        if (p.a.receiver) {
          TriggerContact t{p.a, p.b};
          enter ? p.a.receiver->OnTriggerEnter(t) : p.a.receiver->OnTriggerExit(t);
        }
        // Read again from the queue, because p predates a's hook and could still name a receiver
        // destroyed in it.
        const detail::PendingContact& q = pending[i];
        if (q.b.receiver) {
          TriggerContact t{q.b, q.a};
          enter ? q.b.receiver->OnTriggerEnter(t) : q.b.receiver->OnTriggerExit(t);
        }
        break;
      }
    }
  }
  // Clearing waits until the loop ends; doing it earlier would break the index and lose records
  // added by hooks.
  pending.clear();
  m_Dispatching = false;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(glm::vec2 from, glm::vec2 to,
                                                QueryFilter filter) const {
  // Box2D asserts that a ray has some length.
  if (from == to) return std::nullopt;
  NearestRay ray(filter);
  m_World->RayCast(&ray, Body::To(from), Body::To(to));
  // The fraction is a share of the whole ray: 0.25 of a 40 m ray is 10 m.
  if (ray.hit) ray.hit->distance = ray.hit->fraction * glm::distance(from, to);
  return ray.hit;
}

// Appends to out without clearing it and returns the number added by this call.
int PhysicsWorld::OverlapBox(glm::vec2 center, glm::vec2 halfSize, float angle,
                             QueryFilter filter, std::vector<ContactSide>& out) const {
  b2PolygonShape box;
  // The lower bound keeps a zero or negative size from making a degenerate polygon.
  box.SetAsBox(std::max(halfSize.x, 0.001f), std::max(halfSize.y, 0.001f));
  const b2Transform xf(Body::To(center), b2Rot(angle));
  b2AABB aabb;
  box.ComputeAABB(&aabb, xf, 0);
  OverlapQuery query(box, xf, filter, out);
  m_World->QueryAABB(&query, aabb);
  return query.found;
}

int PhysicsWorld::OverlapPoint(glm::vec2 point, QueryFilter filter,
                               std::vector<ContactSide>& out) const {
  // A point is tested as a box 2 mm wide.
  return OverlapBox(point, glm::vec2(0.001f), 0.0f, filter, out);
}

int PhysicsWorld::BodyCount() const { return m_World->GetBodyCount(); }

}  // namespace physics
