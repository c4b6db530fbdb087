#pragma once
// The computer driver's view of a kit car: its CarController and the PositioningCar on the same
// object. Reads as a standing car at progress 0 once the car is gone.

#include "ai/DrivenCar.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <memory>

namespace engine {
class GameObject;
}
namespace kit {
class CarController;
class PositioningCar;
}  // namespace kit

namespace ai {

class KitDrivenCar final : public DrivenCar {
 public:
  // The car on this object, or nullptr when it carries no CarController.
  static std::shared_ptr<KitDrivenCar> On(engine::GameObject& object);

  KitDrivenCar(kit::CarController& car, kit::PositioningCar* positioning);

  float ProgressDistance() const override;
  float CurrentSpeed() const override;
  float MaxSteerAngle() const override;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const override;
  glm::vec3 Position() const override;
  void UpdateControls(float horizontal, float vertical, bool brake) override;
  void ResetPosition() override;

  kit::CarController* Car() const;
  kit::PositioningCar* Positioning() const;

 private:
  engine::Ref<engine::Component> m_Car;  // the CarController
  engine::Ref<engine::Component> m_Positioning;
};

}  // namespace ai
