#pragma once
// The base of a race's model: the statistics of its cars and their rating, kept by the race
// controller (the RaceHost) and driven by its physics-step action. The game's RaceEntity and
// the kit's DriftRaceEntity derive from it.
//
// Contract:
// - Made for a host; reads the host's PlayerCar and AllCars when asked.
// - AddMultiplayerCar (a networked car) and CheckRatingOfPlayers do nothing here.
// - GetNameForBot hands out the game's bot names (GameSettings.BotNames) so that none repeats
//   before every one has been used; each is drawn uniformly from those left, with the game's
//   random source.

#include "platform/engine/Event.h"
#include "platform/kit/IMultiplayerCar.h"
#include "platform/kit/RaceHost.h"
#include "platform/kit/detail/BotNamePool.h"

#include <string>
#include <vector>

namespace kit {

class BaseRaceEntity {
 public:
  explicit BaseRaceEntity(RaceHost& controller) : Controller(controller) {}
  virtual ~BaseRaceEntity() = default;
  BaseRaceEntity(const BaseRaceEntity&) = delete;
  BaseRaceEntity& operator=(const BaseRaceEntity&) = delete;

  // Raised after a networked car has been added.
  engine::Event<> MultiplayerCarAdded;

  CarController* PlayerCar() const { return Controller.PlayerCar(); }
  std::vector<CarController*> AllCars() const { return Controller.AllCars(); }

  virtual void AddMultiplayerCar(IMultiplayerCar& car) { (void)car; }
  virtual void CheckRatingOfPlayers() {}

  std::string GetNameForBot();

 protected:
  RaceHost& Controller;

 private:
  detail::BotNamePool BotNames;
};

}  // namespace kit
