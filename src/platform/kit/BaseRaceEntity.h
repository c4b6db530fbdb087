#pragma once
// The base of a race's model: the statistics of its cars and their rating, kept by the race
// controller (the RaceHost) and driven by its physics-step action. The game's RaceEntity and
// the kit's DriftRaceEntity derive from it.
//
// Contract:
// - Made for a host; reads the host's PlayerCar and AllCars when asked.
// - AddMultiplayerCar (a networked car) and CheckRatingOfPlayers do nothing here.
// - The standings every race entity gives, so that nothing above needs to know which entity
//   it holds: Kind() is the regime's kind (what the rating ranks: race positions or drift
//   points); Standings() is one line per car in rating order, first place first, each with
//   the car's lap and time statistic (CarStatistic, always there) and, in the drift regime,
//   its drift statistic (nullptr otherwise). StandingOf finds a car's line (both nullptr for a
//   car the entity does not know). The base holds no cars: Race, and no standings.
// - GetNameForBot hands out the game's bot names (GameSettings.BotNames) so that none repeats
//   before every one has been used; each is drawn uniformly from those left, with the game's
//   random source.

#include "platform/engine/Event.h"
#include "platform/kit/IMultiplayerCar.h"
#include "platform/kit/RaceHost.h"
#include "platform/kit/detail/BotNamePool.h"
#include "settings/RegimeSettings.h"

#include <string>
#include <vector>

namespace kit {

class CarStatistic;
class CarStatisticsDriftRegime;

// One car's line of the standings.
struct Standing {
  CarStatistic* laps = nullptr;                // laps, times, progress, finish
  CarStatisticsDriftRegime* drift = nullptr;   // drift points; drift regime only
};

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

  virtual GameBalance::RegimeKind Kind() const { return GameBalance::RegimeKind::Race; }
  virtual std::vector<Standing> Standings() const { return {}; }
  Standing StandingOf(const CarController* car) const;

  std::string GetNameForBot();

 protected:
  RaceHost& Controller;

 private:
  detail::BotNamePool BotNames;
};

}  // namespace kit
