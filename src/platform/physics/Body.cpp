/*
 * Sets a body's mass, maps body types to and from Box2D's, and finds the layer of the surface
 * under a world point from the body's contacts.
 */
#include "platform/physics/Body.h"

#include "platform/physics/detail/ColliderInfo.h"

#include <box2d/b2_contact.h>

namespace physics {

// The centre of mass goes to the body's origin, and the inertia is taken about it. Box2D ignores
// this unless the body is dynamic.
void Body::SetMass(float mass, float inertia) {
  b2MassData data;
  data.mass = mass;
  data.center = b2Vec2(0.0f, 0.0f);
  data.I = inertia;
  m_Body->SetMassData(&data);
}

b2BodyType Body::ToB2(BodyType type) {
  switch (type) {
    case BodyType::Static: return b2_staticBody;
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Dynamic: break;
  }
  return b2_dynamicBody;
}

BodyType Body::Type() const {
  switch (m_Body->GetType()) {
    case b2_staticBody: return BodyType::Static;
    case b2_kinematicBody: return BodyType::Kinematic;
    case b2_dynamicBody: break;
  }
  return BodyType::Dynamic;
}

int Body::SurfaceLayerAt(glm::vec2 worldPoint, int fallback) const {
  const b2Vec2 p = To(worldPoint);
  for (const b2ContactEdge* edge = m_Body->GetContactList(); edge; edge = edge->next) {
    const b2Contact* contact = edge->contact;
    if (!contact->IsTouching()) continue;
    const b2Fixture* fa = contact->GetFixtureA();
    const b2Fixture* fb = contact->GetFixtureB();
    const b2Fixture* other = fa->GetBody() == m_Body ? fb : fa;
    const detail::ColliderInfo* info = detail::InfoOf(other);
    if (!info || !info->surface) continue;
    // Touching shapes may meet elsewhere, so the point itself is tested; where surfaces overlap,
    // the first in the contact list wins.
    if (other->TestPoint(p)) return info->layer;
  }
  return fallback;
}

}  // namespace physics
