#pragma once
// Where a car goes when it is put back on the track (CarController::ResetPosition). The
// positioning of the car provides it: the last good point of the route the car reached, facing
// along the route. Without a source, or when it has no point, the car is reset where it stands.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <optional>

namespace kit {

struct CarPose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

using CarResetPointSource = std::function<std::optional<CarPose>()>;

}  // namespace kit
