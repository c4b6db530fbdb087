#pragma once
// A source of a car's inputs: the player's UserControl, an AI driver, a network copy's last
// received state. Each exposes the same small record; the car reads it every physics step.

namespace kit {

class ICarControl {
 public:
  virtual float Horizontal() const = 0;  // steering, -1 full left .. +1 full right
  virtual float Vertical() const = 0;    // throttle +1 .. brake or reverse -1
  virtual bool Brake() const = 0;        // the hand brake

 protected:
  ICarControl() = default;
  ICarControl(const ICarControl&) = default;
  ICarControl& operator=(const ICarControl&) = default;
  ~ICarControl() = default;
};

}  // namespace kit
