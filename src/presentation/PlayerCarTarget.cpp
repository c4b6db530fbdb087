#include "presentation/CameraController.h"

#include "platform/kit/RaceHost.h"

namespace presentation {

std::optional<CameraController::Target> PlayerCarTarget() {
  if (!kit::race::PlayerCar()) return std::nullopt;
  return std::nullopt;
}

}  // namespace presentation
