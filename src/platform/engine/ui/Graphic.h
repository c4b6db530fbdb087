#pragma once
// engine::Graphic: the base of what a canvas draws (Image, Text): a colour with alpha, and
// whether pointer clicks stop on it. Headless it is state only; a front end draws it inside the
// rectangle of its object's RectTransform.
//
// Contract:
// - color is the graphic's own colour; a control that targets this graphic (Button, Toggle)
//   leaves it alone and exposes its state tint separately, so setting color from game code is
//   never overwritten.
// - raycastTarget: when false, pointer hits pass through this graphic to what lies beneath.

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

namespace engine {

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

 protected:
  Graphic() = default;
  Graphic(const Graphic&) = default;
};

}  // namespace engine
