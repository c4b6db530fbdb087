/*
 * Builds a car's shell and its details by extruding side outlines across the car's width, and
 * shares the results between cars. Both builders and the cache key take their numbers from Of, so
 * two bodies that clamp to the same dimensions get the same mesh. A builder that read another
 * CarBody field directly would break that, since the key would not tell the two bodies apart.
 */
#include "platform/kit/CarBodyMesh.h"

#include "platform/engine/render/MeshBuilder.h"
#include "settings/CarBody.h"

#include <glm/trigonometric.hpp>

#include <algorithm>
#include <array>
#include <map>
#include <mutex>

namespace kit {
namespace {

struct Dimensions {
  float length, width, wheelBase, trackWidth, wheelRadius;
  auto operator<=>(const Dimensions&) const = default;
};

Dimensions Of(const ::CarBody& b) {
  return {std::max(1.0f, b.Length), std::max(0.6f, b.Width), std::clamp(b.WheelBase, 0.5f, b.Length),
          std::clamp(b.TrackWidth, 0.4f, b.Width), std::clamp(b.WheelRadius, 0.15f, 0.6f)};
}

// Side profiles as (z, y), convex.
std::vector<glm::vec2> LowerBody(const Dimensions& d) {
  const float h = d.length / 2.0f, bottom = d.wheelRadius * 0.6f;
  return {{-h, bottom}, {h, bottom}, {h, 0.58f}, {h - 0.9f, 0.8f}, {-h, 0.84f}, {-h - 0.05f, 0.5f}};
}

std::vector<glm::vec2> Cabin(const Dimensions& d) {
  const float L = d.length;
  // The base corners lie just under the lower body's top edge: at length 4 they are at 0.82 and
  // 0.8, where that edge is at about 0.836 and 0.806, so no gap shows.
  return {{-0.42f * L, 0.82f}, {0.16f * L, 0.8f}, {-0.02f * L, 1.3f}, {-0.3f * L, 1.32f}};
}

std::vector<glm::vec2> Octagon(float z, float y, float r) {
  std::vector<glm::vec2> out;
  for (int i = 0; i < 8; ++i) {
    // Starting at 22.5 degrees turns a flat side to the ground instead of a corner.
    const float a = glm::radians(22.5f + 45.0f * static_cast<float>(i));
    out.push_back({z + r * std::cos(a), y + r * std::sin(a)});
  }
  return out;
}

template <engine::Mesh (*Build)(const ::CarBody&)>
engine::SharedMesh Cached(const ::CarBody& body) {
  static std::mutex lock;
  // Each builder has its own cache, as the function is a template on it. Weak pointers let a mesh
  // go when its last user does; the next request then builds it again.
  static std::map<Dimensions, std::weak_ptr<const engine::Mesh>> cache;
  std::lock_guard guard(lock);
  std::weak_ptr<const engine::Mesh>& slot = cache[Of(body)];
  if (engine::SharedMesh mesh = slot.lock()) return mesh;
  engine::SharedMesh mesh = std::make_shared<const engine::Mesh>(Build(body));
  slot = mesh;
  return mesh;
}

}  // namespace

engine::Mesh BuildCarBodyMesh(const ::CarBody& body) {
  const Dimensions d = Of(body);
  engine::MeshBuilder b("Car Body");
  b.ExtrudeAcrossX(LowerBody(d), 0.0f, d.width / 2.0f);
  b.ExtrudeAcrossX(Cabin(d), 0.0f, d.width * 0.4f);
  return std::move(b).Build();
}

engine::Mesh BuildCarDetailMesh(const ::CarBody& body) {
  const Dimensions d = Of(body);
  engine::MeshBuilder b("Car Details");
  // Windows: a dark prism a little smaller than the cabin's outline but wider, so that its
  // sides show as side windows and its slopes as the windscreen and the rear window.
  const float L = d.length;
  // The slopes stand slightly proud of the cabin's, or it would hide them: at y 0.84 the cabin's
  // front is at z 0.146 L and the glass at 0.15 L.
  const std::vector<glm::vec2> glass = {
      {-0.415f * L, 0.86f}, {0.15f * L, 0.84f}, {0.0f, 1.26f}, {-0.315f * L, 1.28f}};
  b.ExtrudeAcrossX(glass, 0.0f, d.width * 0.4f + 0.015f);
  // Wheels: octagonal drums at the axles, their width outside the body's sides.
  const float axle = d.wheelBase / 2.0f, x = d.trackWidth / 2.0f, r = d.wheelRadius;
  // Passing the radius as the centre's height stands the drums on the ground at y = 0.
  for (float z : {axle, -axle})
    for (float side : {-1.0f, 1.0f}) b.ExtrudeAcrossX(Octagon(z, r, r), side * x, 0.14f);
  return std::move(b).Build();
}

engine::SharedMesh BodyMeshFor(const ::CarBody& body) { return Cached<&BuildCarBodyMesh>(body); }
engine::SharedMesh DetailMeshFor(const ::CarBody& body) { return Cached<&BuildCarDetailMesh>(body); }

}  // namespace kit
