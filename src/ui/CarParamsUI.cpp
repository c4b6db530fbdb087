#include "ui/CarParamsUI.h"

#include "settings/CarPreset.h"

#include <fmt/format.h>

#include <algorithm>

namespace ui {
namespace {

void Show(CarParamsUI::Figure& figure, float value, const char* unit) {
  if (engine::Image* bar = figure.Bar.Get())
    bar->fillAmount = figure.Scale > 0.0f ? std::clamp(value / figure.Scale, 0.0f, 1.0f) : 0.0f;
  if (engine::Text* text = figure.Value.Get()) text->text = fmt::format("{0:.0f} {1}", value, unit);
}

}  // namespace

void CarParamsUI::SelectCar(const GameBalance::CarPreset& car) {
  Show(Power, car.GetPower(), "Nm");
  Show(Control, car.GetControl(), "deg");
  Show(Mass, car.GetMass(), "kg");
}

}  // namespace ui
