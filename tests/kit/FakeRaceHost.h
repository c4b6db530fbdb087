#pragma once
// A race host for kit tests: the state a race controller would own, set directly by the test,
// and a record of what the kit raised.

#include "platform/kit/RaceHost.h"

#include <vector>

namespace kittest {

class FakeRaceHost : public kit::RaceHost {
 public:
  FakeRaceHost() : m_Registration(*this) {}

  bool started = false;
  bool ended = false;
  bool multiplayer = false;
  kit::CarController* playerCar = nullptr;
  std::vector<kit::CarController*> cars;
  int endGames = 0;
  int finishEvents = 0;
  int ratingChanges = 0;
  engine::Event<> fixedUpdate;

  bool RaceIsStarted() const override { return started; }
  bool RaceIsEnded() const override { return ended; }
  kit::CarController* PlayerCar() const override { return playerCar; }
  std::vector<kit::CarController*> AllCars() const override { return cars; }
  engine::Event<>& FixedUpdateAction() override { return fixedUpdate; }
  bool IsMultiplayer() const override { return multiplayer; }
  void RaiseEndGame() override {
    ++endGames;
    ended = true;
  }
  void SendFinishEvent() override { ++finishEvents; }
  void RaiseRatingOfPlayersChanged() override { ++ratingChanges; }

 private:
  kit::RaceHostRegistration m_Registration;
};

}  // namespace kittest

#include "platform/engine/Component.h"

namespace kittest {

// Raises the host's FixedUpdateAction on every physics step, as the race controller does.
class HostStepper : public engine::Component {
 public:
  explicit HostStepper(FakeRaceHost& host) : m_Host(&host) {}
  void FixedUpdate() override { m_Host->fixedUpdate.Raise(); }

 private:
  FakeRaceHost* m_Host;
};

}  // namespace kittest
