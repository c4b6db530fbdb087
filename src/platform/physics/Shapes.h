#pragma once
// Plain descriptions of colliders, in the body's local plane (x right, y forward, metres).
// Filled with defaults and handed to PhysicsWorld::Add*.

#include <glm/glm.hpp>

#include <vector>

namespace physics {

struct ColliderDesc {
  int layer = 0;             // the engine layer of the collider's object
  bool isTrigger = false;    // a sensor: reports enter/exit, never pushes
  // A ground surface (grass, sand): a sensor that reports nothing, found by wheels that
  // ask which ground they stand on (Body::SurfaceLayerAt).
  bool isSurface = false;
  float friction = 0.3f;
  float restitution = 0.1f;
  float density = 1.0f;      // kg/m²; the body's mass follows unless set explicitly
  void* user = nullptr;      // handed back in contact records as ContactSide::collider
};

struct BoxShape {
  glm::vec2 halfSize{0.5f, 0.5f};
  glm::vec2 center{0.0f};
  float angle = 0.0f;  // radians, Box2D sense
};

struct CircleShape {
  float radius = 0.5f;
  glm::vec2 center{0.0f};
};

// A convex polygon of 3..8 points, or any simple polygon (it is split into triangles).
struct PolygonShape {
  std::vector<glm::vec2> points;
};

// A border line. Loops close themselves. Both sides collide unless oneSided is set, in which
// case only Box2D's front side collides: the side to the right of each edge in plane
// coordinates (outward for a counter-clockwise loop).
struct ChainShape {
  std::vector<glm::vec2> points;
  bool loop = false;
  bool oneSided = false;
  // Points that lie within this many metres of the line through the points kept around them
  // are dropped: finely sampled curves become fewer, longer edges, which Box2D collides far
  // more cheaply, while the wall moves by no more than this. 0 keeps every point.
  float simplify = 0.03f;
};

}  // namespace physics
