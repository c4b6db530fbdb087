/*
 * Forwards a computer driver's questions and commands to the kit components, looked up through
 * their refs on every call. Progress comes from the PositioningCar, everything else from the
 * CarController. When a lookup gives null, the getters return a neutral value and the commands do
 * nothing.
 */
#include "ai/KitDrivenCar.h"

#include "platform/engine/GameObject.h"
#include "platform/kit/CarController.h"
#include "platform/kit/PositioningCar.h"

namespace ai {

std::shared_ptr<KitDrivenCar> KitDrivenCar::On(engine::GameObject& object) {
  auto* car = object.GetComponent<kit::CarController>();
  if (!car) return nullptr;
  return std::make_shared<KitDrivenCar>(*car, object.GetComponent<kit::PositioningCar>());
}

// A null positioning is accepted: progress then reads 0 while speed, pose and controls still come
// from the car.
KitDrivenCar::KitDrivenCar(kit::CarController& car, kit::PositioningCar* positioning)
    : m_Car(static_cast<engine::Component*>(&car)), m_Positioning(static_cast<engine::Component*>(positioning)) {}

// The unchecked downcast holds because the constructor, which takes a CarController, is what fills
// m_Car.
kit::CarController* KitDrivenCar::Car() const { return static_cast<kit::CarController*>(m_Car.Get()); }

kit::PositioningCar* KitDrivenCar::Positioning() const { return static_cast<kit::PositioningCar*>(m_Positioning.Get()); }

float KitDrivenCar::ProgressDistance() const {
  const kit::PositioningCar* positioning = Positioning();
  return positioning ? positioning->ProgressDistance() : 0.0f;
}

float KitDrivenCar::CurrentSpeed() const {
  const kit::CarController* car = Car();
  return car ? car->CurrentSpeed() : 0.0f;
}

float KitDrivenCar::MaxSteerAngle() const {
  const kit::CarController* car = Car();
  return car ? car->CarConfig.MaxSteerAngle : 0.0f;
}

// Without a car the point comes back unchanged, as for an unrotated car at the world origin, which
// matches the zero Position() gives.
glm::vec3 KitDrivenCar::InverseTransformPoint(const glm::vec3& world) const {
  const kit::CarController* car = Car();
  return car ? car->transform().InverseTransformPoint(world) : world;
}

glm::vec3 KitDrivenCar::Position() const {
  const kit::CarController* car = Car();
  return car ? car->transform().position() : glm::vec3(0.0f);
}

void KitDrivenCar::UpdateControls(float horizontal, float vertical, bool brake) {
  if (kit::CarController* car = Car()) car->UpdateControls(horizontal, vertical, brake);
}

void KitDrivenCar::ResetPosition() {
  if (kit::CarController* car = Car()) car->ResetPosition();
}

}  // namespace ai
