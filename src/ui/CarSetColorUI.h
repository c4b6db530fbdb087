#pragma once
// CarSetColorUI: the car window's paint panel: one swatch per paint option of the shown car;
// touching one paints the model on the stand and stores the choice for that car.
//
// Contract:
// - At creation the swatch template (ColorPresentRef) is switched off; swatches are copies of
//   it made on demand beside it, kept and reused across cars (extra ones are switched off).
// - SelectCar(car, carOnScene) rebuilds the swatches (at most MaxColors; more logs an error
//   once per rebuild), selects the stored colour's swatch and paints the model with it
//   (StoredSwatch: the stored index when it has a swatch, else 0; a car without colours
//   paints nothing). The stored value itself is never rewritten by showing a car.
// - A swatch's press deselects the others, stores its colour for the car (the index of the
//   first equal colour, even for a car not yet bought), selects itself and paints the model.
// - StepColor(direction) presses the swatch after (+1) or before (-1) the selected one,
//   wrapping round the shown swatches, as a touch would: the keyboard's way to paint.
// - carOnScene may be none (a stand model without a paint interface): swatches still show and
//   store, nothing is painted.

#include <vector>

#include "platform/engine/Ref.h"
#include "ui/ColorPresentUI.h"

namespace GameBalance {
class CarPreset;
}
namespace kit {
class ISetColor;
}

namespace ui {

class CarSetColorUI : public engine::Component {
 public:
  engine::Ref<ColorPresentUI> ColorPresentRef;
  float OffsetBetweenPresets = 40.0f;
  int MaxColors = 7;
  GameBalance::CarPreset* CurrentCar = nullptr;
  kit::ISetColor* CarOnScene = nullptr;
  std::vector<engine::Ref<ColorPresentUI>> Colors;

  void Awake() override;
  void SelectCar(GameBalance::CarPreset* newCar, kit::ISetColor* carOnScene);
  void StepColor(int direction);

  // The swatch the stored choice selects among `shown` swatches: the stored index when it is
  // one of them, else 0; -1 when none is shown. The race paints with the same rule
  // (CarPreset::ColorAt).
  static int StoredSwatch(int storedIndex, int shown);

 private:
  void Rebuild();
  void OnSwatch(std::size_t index);
  ColorPresentUI* Swatch(std::size_t index);

  engine::Ref<engine::GameObject> m_CarOnSceneObject;  // so a destroyed stand model is never painted
};

}  // namespace ui
