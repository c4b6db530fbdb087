#pragma once
// What a networked car needs of the race controller in an online race: to be registered with
// the race (its lists and the race entity) and, when the debug setting asks for it, to get the
// computer driver on the own car.
//
// The race controller implements MultiplayerRace and registers it in the current game context
// for its life (MultiplayerRaceRegistration), next to its kit::RaceHost registration. With none
// registered a networked car logs "GameController not found" and stays out of the race lists.

#include "platform/engine/ContextRegistration.h"

namespace engine {
class GameObject;
}
namespace kit {
class BaseRaceEntity;
}

namespace race {

class MultiplayerCarController;

class MultiplayerRace {
 public:
  virtual ~MultiplayerRace() = default;

  // Adds a networked car (the own one or a copy) to the race, once, before its first frame.
  virtual void AddMultiplayerCar(MultiplayerCarController& car) = 0;
  // The race's entity (kit::DriftRaceEntity in the drift regime, race::RaceEntity otherwise).
  virtual kit::BaseRaceEntity* RaceEntity() const = 0;
  // Gives a car the computer driver, which then feeds the car's inputs.
  virtual void AddAiDriver(engine::GameObject& car) = 0;
};

// The race registered in the current game context, or nullptr.
inline MultiplayerRace* CurrentMultiplayerRace() { return engine::Registered<MultiplayerRace>(); }

// Registers a race in the current context for its lifetime (see ContextRegistration.h).
using MultiplayerRaceRegistration = engine::ContextRegistration<MultiplayerRace>;

}  // namespace race
