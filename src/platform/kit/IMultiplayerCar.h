#pragma once
// What the race entities need of a networked car (the game's MultiplayerCarController): its
// car, its owner's name on the networking service, whether this device owns it, and its owner's
// actor number (the same on every client, so it can break ties the same way everywhere; 0
// when unknown).

#include <string>

namespace kit {

class CarController;

class IMultiplayerCar {
 public:
  virtual ~IMultiplayerCar() = default;
  virtual CarController* Car() const = 0;
  virtual std::string NickName() const = 0;
  virtual bool IsMine() const = 0;
  virtual int OwnerActor() const { return 0; }
};

}  // namespace kit
