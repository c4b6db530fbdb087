#pragma once
// ColorPresentUI: one paint swatch of the car window (its object also carries the button).
// InitColor shows the paint's colour and, as the overlay's opacity, its smoothness times
// MaxSmoothness; SelectColor shows the marker and scales the swatch up (selected) or down.

#include "platform/engine/Ref.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"

namespace GameBalance {
class CarColorPreset;
}

namespace ui {

class ColorPresentUI : public engine::Component {
 public:
  engine::Ref<engine::Image> MainColorImage;
  engine::Ref<engine::Image> SmoothnessImage;
  engine::Ref<engine::GameObject> SelectedObject;
  float MaxSmoothness = 0.7f;
  float InSelectScale = 1.2f;
  float InDeselectScale = 0.8f;

  void InitColor(const GameBalance::CarColorPreset& color);
  void SelectColor(bool select);
  engine::Button* GetButton() const { return GetComponent<engine::Button>(); }
  bool IsSelected() const { return m_Selected; }

 private:
  bool m_Selected = false;
};

}  // namespace ui
