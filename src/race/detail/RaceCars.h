#pragma once
// The race controller's dealings with the kit's cars: finding them in the scene, building one
// from a car preset's template, player input, and placing a car on the grid.

#include "settings/CarTemplateData.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <vector>

namespace engine {
class World;
}
namespace kit {
class CarController;
}

namespace race::detail {

// Every active CarController of the world, in the order the engine lists them.
std::vector<kit::CarController*> SceneCars(engine::World& world);

// A drivable car made from a preset's template: the car with its tuning and body, its
// positioning for the race's laps, reset onto the route by its positioning.
kit::CarController& CreateCar(engine::World& world, const GameBalance::CarTemplateData& data);

// Tells the car's positioning which car it positions, when nobody has yet.
void LinkPositioning(kit::CarController& car);

bool HasUserControl(const kit::CarController& car);
bool HasAiDriver(const kit::CarController& car);
// Adds the player's input (enabled or not: a disabled one leaves the car to its AI driver).
void AddUserControl(kit::CarController& car, bool enabled);
void RemoveUserControl(kit::CarController& car);

// Puts the car, standing, on a start position.
void PlaceCar(kit::CarController& car, const glm::vec3& position, const glm::quat& rotation);

}  // namespace race::detail
