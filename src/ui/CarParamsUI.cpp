/*
 * Shows three figures of the selected car as bars and captions.
 */
#include "ui/CarParamsUI.h"

#include "settings/CarPreset.h"

#include <fmt/format.h>

#include <algorithm>

namespace ui {
namespace {

// A power of 250 on a scale of 500 fills half the bar; 600 fills it completely while the caption
// still reads 600. A scale of zero or less gives an empty bar instead of a division by zero.
void Show(CarParamsUI::Figure& figure, float value, const char* unit) {
  if (engine::Image* bar = figure.Bar.Get())
    bar->fillAmount = figure.Scale > 0.0f ? std::clamp(value / figure.Scale, 0.0f, 1.0f) : 0.0f;
  if (engine::Text* text = figure.Value.Get()) text->text = fmt::format("{0:.0f} {1}", value, unit);
}

}  // namespace

void CarParamsUI::SelectCar(const GameBalance::CarPreset& theCar) {
  m_Car = &theCar;
  UpdateDaa();
}

void CarParamsUI::UpdateDaa() {
  if (!m_Car) return;
  Show(Power, m_Car->GetPower(), "Nm");
  Show(Control, m_Car->GetControl(), "deg");
  Show(Mass, m_Car->GetMass(), "kg");
}

}  // namespace ui
