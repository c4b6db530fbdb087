#pragma once
// What the online race flow needs of the race controller. The race controller implements it
// and hands it to its OnlineRaceFlow; the flow calls it only on the main thread, and the host
// outlives the flow (the flow sits on the controller's object and is told when the host goes).

#include "platform/engine/Ref.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace engine {
class GameObject;
}
namespace kit {
class BaseRaceEntity;
class CarController;
}  // namespace kit

namespace race {

// Where a car starts: a start position of the track scene.
struct StartPosition {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

class OnlineRaceHost {
 public:
  virtual ~OnlineRaceHost() = default;

  // The track scene's start positions, in their order.
  virtual std::vector<StartPosition> CarPositions() const = 0;
  // Every car of the race whose object still exists, in registration order.
  virtual std::vector<kit::CarController*> AllCars() const = 0;
  // The car driven on this device, or nullptr (none yet, or none at all).
  virtual kit::CarController* PlayerCar() const = 0;
  // Appends a networked car's car to the race's cars; the own car also becomes the player car.
  virtual void AddCar(kit::CarController& car, bool isPlayerCar) = 0;
  // The race's entity (kit::DriftRaceEntity in the drift regime, race::RaceEntity otherwise).
  virtual kit::BaseRaceEntity* RaceEntity() const = 0;
  // Gives a car the computer driver (the debug setting for the own car).
  virtual void AddAiDriver(engine::GameObject& car) = 0;
  // The end-of-game countdown panel (scene content holding a TextLabel), or nullptr.
  virtual engine::GameObject* EndGameTimerHolder() const = 0;
  // The countdown's text, "{0}" standing for the seconds left.
  virtual std::string EndGameTextPrefix() const = 0;
  // Raises the end-of-game action (the controller marks the game ended).
  virtual void RaiseEndGame() = 0;
  // Loads a scene on its own, through the loading screen.
  virtual void LoadScene(const std::string& sceneName) = 0;
  // Whether the game has that scene to load (a headless player has no main menu).
  virtual bool HasScene(const std::string& sceneName) const {
    (void)sceneName;
    return true;
  }
  // Shows the player a message (the lost connection's cause).
  virtual void ShowMessage(const std::string& text) = 0;
};

}  // namespace race
