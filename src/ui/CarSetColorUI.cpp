/*
 * Lays out a row of paint swatches for the current car and carries a choice to the profile and the
 * stand model. SelectCar stores the car and model, then Rebuild fills the row, marks the stored
 * colour and paints the model. Presses and StepColor both end in OnSwatch, which saves the choice.
 * A swatch's position in Colors equals its colour's index in the car's list, and the other methods
 * rely on that.
 */
#include "ui/CarSetColorUI.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/kit/ISetColor.h"
#include "platform/kit/data/PlayerProfile.h"
#include "settings/CarPreset.h"

namespace ui {

void CarSetColorUI::Awake() {
  if (ColorPresentUI* t = ColorPresentRef.Get()) t->gameObject().SetActive(false);
}

int CarSetColorUI::StoredSwatch(int storedIndex, int shown) {
  if (shown <= 0) return -1;
  // A stored index of 5 with 3 swatches shown falls back to 0.
  return storedIndex >= 0 && storedIndex < shown ? storedIndex : 0;
}

void CarSetColorUI::SelectCar(GameBalance::CarPreset* newCar, kit::ISetColor* carOnScene) {
  CurrentCar = newCar;
  CarOnScene = carOnScene;
  // ISetColor gives no access to a game object, so the cast finds the component behind it. Without
  // one the Ref stays empty, and the checks before painting then skip the model.
  auto* component = dynamic_cast<engine::Component*>(carOnScene);
  m_CarOnSceneObject = component ? engine::Ref<engine::GameObject>(&component->gameObject()) : engine::Ref<engine::GameObject>();
  Rebuild();
}

ColorPresentUI* CarSetColorUI::Swatch(std::size_t index) {
  // Adds copies until the index exists, so existing swatches are reused. Returns null when the
  // template is gone and a new copy would be needed.
  while (Colors.size() <= index) {
    ColorPresentUI* original = ColorPresentRef.Get();
    if (!original) return nullptr;
    engine::Transform* parent = original->transform().parent();
    engine::GameObject& copy = gameObject().world().Instantiate(original->gameObject(), parent);
    auto* swatch = copy.GetComponent<ColorPresentUI>();
    if (auto* rect = copy.GetComponent<engine::RectTransform>()) {
      const auto* from = original->GetComponent<engine::RectTransform>();
      rect->anchoredPosition = from->anchoredPosition;
      // Colors.size() is the index of the copy being placed: the first lands on the template's
      // spot, and with a width of 60 and an offset of 40 the third lands 200 to its right.
      rect->anchoredPosition.x += (OffsetBetweenPresets + from->sizeDelta.x) * static_cast<float>(Colors.size());
    }
    Colors.push_back(engine::Ref<ColorPresentUI>(swatch));
  }
  return Colors[index].Get();
}

void CarSetColorUI::Rebuild() {
  // Every swatch is cleared and hidden first, because the previous car may have shown more of them
  // than this one will.
  for (const auto& s : Colors)
    if (ColorPresentUI* swatch = s.Get()) {
      swatch->SelectColor(false);
      swatch->gameObject().SetActive(false);
    }
  if (!CurrentCar) return;
  const auto& colors = CurrentCar->AvailibleColors();
  int shown = 0;
  for (std::size_t i = 0; i < colors.size(); ++i) {
    if (static_cast<int>(i) >= MaxColors) {
      engine::Log::Error("In carPreset({0}) Available colors are greater than the maximum count (Max count is {1})",
                         CurrentCar->name(), MaxColors);
      break;
    }
    ColorPresentUI* swatch = Swatch(i);
    if (!swatch) break;
    swatch->gameObject().SetActive(true);
    swatch->SelectColor(false);
    swatch->InitColor(colors[i]);
    if (engine::Button* button = swatch->GetButton()) {
      engine::Ref<CarSetColorUI> self(this);
      // Swatches are reused across cars, so the listener is set, not added; one more at each
      // rebuild would run OnSwatch several times per press.
      button->onClick.SetListener([self, i] {
        if (CarSetColorUI* panel = self.Get()) panel->OnSwatch(i);
      });
    }
    ++shown;
  }
  const int index = StoredSwatch(kit::PlayerProfile::GetCarColorIndex(*CurrentCar), shown);
  if (index < 0) return;
  if (ColorPresentUI* swatch = Swatch(static_cast<std::size_t>(index))) swatch->SelectColor(true);
  // CarOnScene is a raw pointer that can outlive the model, so the Ref to its object must also be
  // alive before the call.
  if (CarOnScene && m_CarOnSceneObject) CarOnScene->SetColor(colors[static_cast<std::size_t>(index)]);
}

void CarSetColorUI::StepColor(int direction) {
  if (!CurrentCar) return;
  const int shown = static_cast<int>(std::min<std::size_t>(CurrentCar->AvailibleColors().size(),
                                                           static_cast<std::size_t>(std::max(MaxColors, 0))));
  if (shown == 0) return;
  int current = StoredSwatch(kit::PlayerProfile::GetCarColorIndex(*CurrentCar), shown);
  // A swatch marked as selected takes precedence over the stored index as the starting point.
  for (int i = 0; i < shown; ++i)
    if (const ColorPresentUI* swatch = Swatch(static_cast<std::size_t>(i)); swatch && swatch->IsSelected()) current = i;
  // The remainder of a negative number is negative in C++, hence the added shown: from 0 backwards
  // among 5, -1 becomes 4. From 4 forwards, 5 becomes 0. A direction of 0 counts as forwards.
  const int next = ((current + (direction < 0 ? -1 : 1)) % shown + shown) % shown;
  OnSwatch(static_cast<std::size_t>(next));
}

void CarSetColorUI::OnSwatch(std::size_t index) {
  if (!CurrentCar || index >= CurrentCar->AvailibleColors().size()) return;
  const GameBalance::CarColorPreset color = CurrentCar->AvailibleColors()[index];
  for (const auto& s : Colors)
    if (ColorPresentUI* swatch = s.Get()) swatch->SelectColor(false);
  kit::PlayerProfile::SetCarColor(*CurrentCar, color);
  if (ColorPresentUI* swatch = Swatch(index)) swatch->SelectColor(true);
  if (CarOnScene && m_CarOnSceneObject) CarOnScene->SetColor(color);
}

}  // namespace ui
