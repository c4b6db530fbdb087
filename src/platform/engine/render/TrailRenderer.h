#pragma once
// engine::TrailRenderer: a ribbon left behind by a moving object (a skid mark behind a wheel).
// Headless it is state; a front end draws every trail with two points or more
// as a triangle strip lying flat on the ground (normal up), `WidthOf` wide and `ColorOf`
// coloured at each point; that is every trail on an active object, enabled or not (below).
//
// Contract:
// - While the object is active and `emitting` is set, each frame (LateUpdate, after whatever
//   moved the object) the trail adds its world position as a new point once it has moved
//   `minVertexDistance` from the last point (the first point at once).
// - A point lives `time` seconds of game time and is then dropped, oldest first, whether the
//   trail still moves or lies still (a released skid mark fades out where it was drawn).
// - Over a point's life t = age / time (0..1) its width goes from startWidth to endWidth and
//   its colour from startColor to endColor (alpha too).
// - Clear() drops every point at once. A copy (Instantiate) starts with none.
// - A disabled trail on an active object neither adds nor drops points and is still drawn (a
//   point past its time is drawn fully faded): a mark left to fade where it lies costs nothing
//   per frame.

#include "platform/engine/Component.h"
#include "platform/engine/Fresh.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <deque>

namespace engine {

struct TrailPoint {
  glm::vec3 position{0.0f};
  double born = 0.0;  // game time (TimeState::time) when it was added
};

class TrailRenderer final : public Component {
 public:
  float time = 5.0f;               // seconds a point lives
  float startWidth = 0.22f;        // metres
  float endWidth = 0.22f;
  glm::vec4 startColor{0.06f, 0.06f, 0.06f, 0.75f};
  glm::vec4 endColor{0.06f, 0.06f, 0.06f, 0.0f};
  float minVertexDistance = 0.15f;  // metres
  bool emitting = true;
  int maxPoints = 2000;            // a trail held for minutes drops its oldest points first

  TrailRenderer() = default;
  TrailRenderer(const TrailRenderer&) = default;

  void Clear() { m_Points->clear(); }
  std::size_t positionCount() const { return m_Points->size(); }
  const std::deque<TrailPoint>& points() const { return *m_Points; }
  float AgeOf(const TrailPoint& p) const;
  float WidthOf(const TrailPoint& p) const;
  glm::vec4 ColorOf(const TrailPoint& p) const;

  void LateUpdate() override;

 private:
  double Now() const;

  Fresh<std::deque<TrailPoint>> m_Points;
};

}  // namespace engine
