#pragma once
// Tells a car which ground layer lies under a point of the track. A track scene hands one
// to its cars (for instance a lookup in its ground map); without one, a car asks the physics
// world for the ground surfaces it touches.

#include <glm/glm.hpp>

#include <functional>

namespace kit {

using CarGroundLookup = std::function<int(const glm::vec3& worldPoint)>;

}  // namespace kit
