/*
 * Draws one paint swatch and its selected state.
 */
#include "ui/ColorPresentUI.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "settings/CarColorPreset.h"

namespace ui {

void ColorPresentUI::InitColor(const GameBalance::CarColorPreset& color) {
  if (engine::Image* main = MainColorImage.Get()) main->color = color.Color();
  // Just the alpha changes, so the overlay keeps its own tint: a smoothness of 0.5 with
  // MaxSmoothness 0.7 gives an opacity of 0.35.
  if (engine::Image* gloss = SmoothnessImage.Get()) gloss->color.a = color.Smoothness() * MaxSmoothness;
}

void ColorPresentUI::SelectColor(bool select) {
  m_Selected = select;
  if (engine::GameObject* marker = SelectedObject.Get()) marker->SetActive(select);
  const float scale = select ? InSelectScale : InDeselectScale;
  transform().SetLocalScale({scale, scale, scale});
}

}  // namespace ui
