#pragma once
// The paintable car model on the car-selection stand.
//
// - SetColorForMaskMaterial: a paintable part; SetColor writes the paint's colour under
//   "_Color" and its smoothness under "_Smoothness" into the renderer on its own object (the
//   renderer's own material: the shared mesh and every other car stay as they are). A part
//   without a renderer logs and paints nothing.
// - CarInSelectMenuModel (ISetColor): paints every part of SetColorObjects, in list order.
// - BuildStandModel fills a template object with the shape of a car body (CarBody): a painted
//   shell with the model component, and the unpainted details.

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/kit/ISetColor.h"

struct CarBody;

namespace engine {
class GameObject;
}

namespace ui {

class SetColorForMaskMaterial : public engine::Component {
 public:
  void SetColor(const GameBalance::CarColorPreset& color);
};

class CarInSelectMenuModel : public engine::Component, public kit::ISetColor {
 public:
  std::vector<engine::Ref<SetColorForMaskMaterial>> SetColorObjects;

  CarInSelectMenuModel() = default;
  CarInSelectMenuModel(const CarInSelectMenuModel&) = default;

  void SetColor(const GameBalance::CarColorPreset& color) override;

  static void BuildStandModel(engine::GameObject& root, const ::CarBody& body);
};

}  // namespace ui
