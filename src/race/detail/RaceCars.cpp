#include "race/detail/RaceCars.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/kit/AIControlBase.h"
#include "platform/kit/CarController.h"
#include "platform/kit/PositioningCar.h"
#include "platform/kit/UserControl.h"
#include "platform/kit/data/WorldLoading.h"
#include "platform/physics/Rigidbody.h"

namespace race::detail {

// The car does not (yet) tell its positioning about itself when it wakes, so the race does.

std::vector<kit::CarController*> SceneCars(engine::World& world) { return world.FindObjectsOfType<kit::CarController>(); }

kit::CarController& CreateCar(engine::World& world, const GameBalance::CarTemplateData& data) {
  engine::GameObject& object = world.CreateObject(data.name.empty() ? "Car" : data.name);
  auto& positioning = object.AddComponent<kit::PositioningCar>();
  positioning.SetLapsCount(kit::WorldLoading::LapsCount());
  auto& car = object.AddComponent<kit::CarController>(data.config, data.body);
  LinkPositioning(car);
  // The car goes back onto the route at its progress; the positioning is told where it now
  // stands, so the jump gains nothing.
  engine::Ref<kit::PositioningCar> weak(positioning);
  car.SetResetPointSource([weak]() -> std::optional<kit::CarPose> {
    if (!weak) return std::nullopt;
    const kit::PositioningCar::ResetPoint point = weak->GetResetPoint();
    weak->CarWasReset(point.position);
    return kit::CarPose{point.position, point.rotation};
  });
  return car;
}

void LinkPositioning(kit::CarController& car) {
  if (auto* positioning = car.GetComponent<kit::PositioningCar>())
    if (!positioning->Car()) positioning->SetCar(&car);
}

bool HasUserControl(const kit::CarController& car) { return car.GetComponent<kit::UserControl>() != nullptr; }

bool HasAiDriver(const kit::CarController& car) { return car.GetComponent<kit::AIControlBase>() != nullptr; }

void AddUserControl(kit::CarController& car, bool enabled) {
  auto& control = car.gameObject().AddComponent<kit::UserControl>();
  control.SetEnabled(enabled);
}

void RemoveUserControl(kit::CarController& car) {
  if (auto* control = car.GetComponent<kit::UserControl>()) engine::Destroy(*control);
}

void PlaceCar(kit::CarController& car, const glm::vec3& position, const glm::quat& rotation) {
  car.transform().SetPositionAndRotation(position, rotation);
}

}  // namespace race::detail
