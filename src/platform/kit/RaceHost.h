#pragma once
// The race-wide state the kit reads and raises, owned by the race controller of the game.
//
// The kit sits below the game, so it cannot name the game's race controller. It declares here
// exactly what it needs of it; the race controller implements RaceHost, registers itself in the
// current game context when it is created (RaceHostRegistration) and leaves when destroyed.
// With no host registered the kit reads "no race, not started, not ended, no player car", and
// what it would raise goes nowhere.

#include "platform/engine/ContextRegistration.h"
#include "platform/engine/Event.h"

#include <vector>

namespace kit {

class BaseRaceEntity;
class CarController;

class RaceHost {
 public:
  virtual ~RaceHost() = default;

  // The countdown has run and the race is on.
  virtual bool RaceIsStarted() const = 0;
  // The game has ended (the end-of-game action was raised).
  virtual bool RaceIsEnded() const = 0;
  // The car driven on this device, or nullptr.
  virtual CarController* PlayerCar() const = 0;
  // Every live car of the race in start order.
  virtual std::vector<CarController*> AllCars() const = 0;
  // Raised on every physics step; the statistics and the rating hang on it.
  virtual engine::Event<>& FixedUpdateAction() = 0;
  // An online race (the finish goes to the other players instead of ending the game).
  virtual bool IsMultiplayer() const = 0;

  // Raises the end-of-game action (single-player: the player's car finished).
  virtual void RaiseEndGame() = 0;
  // Tells every player of the room that this client's car finished (online).
  virtual void SendFinishEvent() = 0;
  // The order of the players changed (or, in the drift regime, a score did).
  virtual void RaiseRatingOfPlayersChanged() = 0;

  // What the kit's race screens (boards, end-of-game screens) read and listen to. A host that
  // offers none answers nullptr (no entity, no action to listen to).
  // The race entity of this race (nullptr until made).
  virtual BaseRaceEntity* RaceEntity() const { return nullptr; }
  // Raised when the order of the players changed.
  virtual engine::Event<>* RatingOfPlayersChangedAction() { return nullptr; }
  // Raised when the game ends.
  virtual engine::Event<>* EndGameAction() { return nullptr; }
  // Leaves the room of an online race (nothing in a single race).
  virtual void LeaveRace() {}
};

// The host registered in the current game context, or nullptr.
inline RaceHost* CurrentRaceHost() { return engine::Registered<RaceHost>(); }

// Registers a host in the current context for its lifetime (see ContextRegistration.h).
using RaceHostRegistration = engine::ContextRegistration<RaceHost>;

// What the kit reads, with the defaults for no host.
namespace race {
bool IsStarted();
bool IsEnded();
CarController* PlayerCar();
bool IsMultiplayer();
// The race entity of the live race, or nullptr (no host, or no entity yet).
BaseRaceEntity* Entity();
// Leaves the room of an online race; nothing without a host or in a single race.
void LeaveRace();
// The game is paused: the engine's time scale is 0 (within float tolerance). Needs no host.
bool InPause();
}  // namespace race

}  // namespace kit
