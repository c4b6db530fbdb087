#pragma once
// Something that can be painted with one of a car's paint options: the drivable car and the
// model on the car-selection stand.

namespace GameBalance {
class CarColorPreset;
}

namespace kit {

class ISetColor {
 public:
  virtual void SetColor(const GameBalance::CarColorPreset& color) = 0;

 protected:
  ISetColor() = default;
  ISetColor(const ISetColor&) = default;
  ISetColor& operator=(const ISetColor&) = default;
  ~ISetColor() = default;
};

}  // namespace kit
