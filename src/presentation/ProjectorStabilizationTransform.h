#pragma once
// ProjectorStabilizationTransform: keeps a child of a car (its shadow projector) turned the way
// the car heads but always level, so the shadow never pitches or rolls with the body.
//
// Contract:
// - Before its first frame it takes the nearest CarController on its own object or a parent;
//   with none it logs the error "CarController not found in parent" and destroys its own
//   object.
// - Every frame its world rotation looks along the car's forward with the height part
//   removed, world up as up; a car pointing straight up or down gives the identity rotation.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace kit {
class CarController;
}

namespace presentation {

class ProjectorStabilizationTransform final : public engine::Component {
 public:
  engine::Ref<kit::CarController> Car;

  ProjectorStabilizationTransform() = default;
  ProjectorStabilizationTransform(const ProjectorStabilizationTransform&) = default;

  void Start() override;
  void LateUpdate() override;
};

}  // namespace presentation
