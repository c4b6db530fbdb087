/*
 * Ages trail points by the world's game clock; new points join at the back, so expiry and the
 * point cap both drop from the front.
 */
#include "platform/engine/render/TrailRenderer.h"

#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>

namespace engine {

double TrailRenderer::Now() const { return world().time().time(); }

float TrailRenderer::AgeOf(const TrailPoint& p) const { return static_cast<float>(Now() - p.born); }

namespace {
// A life of zero or less counts as fully spent, which avoids dividing by zero.
float LifeShare(float age, float life) { return life > 0.0f ? std::clamp(age / life, 0.0f, 1.0f) : 1.0f; }
}  // namespace

float TrailRenderer::WidthOf(const TrailPoint& p) const {
  return glm::mix(startWidth, endWidth, LifeShare(AgeOf(p), time));
}

glm::vec4 TrailRenderer::ColorOf(const TrailPoint& p) const {
  return glm::mix(startColor, endColor, LifeShare(AgeOf(p), time));
}

void TrailRenderer::LateUpdate() {
  std::deque<TrailPoint>& list = *m_Points;
  const double now = Now();
  while (!list.empty() && now - list.front().born >= static_cast<double>(time)) list.pop_front();
  // Comes after the expiry loop, so a trail that stopped emitting still loses its old points.
  if (!emitting) return;
  const glm::vec3 at = transform().position();
  // Measured from the last stored point, not the last frame, so slow movement still adds up.
  if (list.empty() || glm::distance(list.back().position, at) >= minVertexDistance) {
    list.push_back({at, now});
    while (maxPoints > 0 && list.size() > static_cast<std::size_t>(maxPoints)) list.pop_front();
  }
}

}  // namespace engine
