#pragma once
// CarParamsUI: the car window's panel of figures: power (the engine's torque), control (the
// steering angle) and mass, each as a bar filled to the figure's share of its scale and a
// caption with the number.

#include "platform/engine/Ref.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace GameBalance {
class CarPreset;
}

namespace ui {

class CarParamsUI : public engine::Component {
 public:
  struct Figure {
    engine::Ref<engine::Image> Bar;
    engine::Ref<engine::Text> Value;
    float Scale = 1.0f;  // the figure that fills the bar
  };
  Figure Power{{}, {}, 500.0f};
  Figure Control{{}, {}, 40.0f};
  Figure Mass{{}, {}, 2000.0f};

  // Shows the car's figures (UpdateDaa).
  void SelectCar(const GameBalance::CarPreset& theCar);
  void UpdateDaa();

 private:
  const GameBalance::CarPreset* m_Car = nullptr;
};

}  // namespace ui
