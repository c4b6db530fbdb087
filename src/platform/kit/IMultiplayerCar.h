#pragma once
// What the race entities need of a networked car (the game's MultiplayerCarController): its
// car, its owner's name on the networking service, and whether this device owns it.

#include <string>

namespace kit {

class CarController;

class IMultiplayerCar {
 public:
  virtual ~IMultiplayerCar() = default;
  virtual CarController* Car() const = 0;
  virtual std::string NickName() const = 0;
  virtual bool IsMine() const = 0;
};

}  // namespace kit
