#pragma once
// engine::Graphic: the base of what a canvas draws (Image, Text): a colour with alpha, and
// whether pointer clicks stop on it. Headless it is state only; a front end draws it inside the
// rectangle of its object's RectTransform (Canvas.h says in which order).
//
// Contract:
// - color is the graphic's own colour, set by the game; a control that targets this graphic
//   (Selectable.h) never writes it, it writes tint instead (its colour block's colour for its
//   state; white when no control targets the graphic).
// - drawColor() is what a front end draws with: color times tint, its alpha times the alpha of
//   the canvas groups above (CanvasGroup.h).
// - raycastTarget: when false, pointer hits pass through this graphic to what lies beneath.

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

namespace engine {

class RectTransform;

class Graphic : public Component {
 public:
  Color color = Color::White();
  Color tint = Color::White();
  bool raycastTarget = true;

  Color drawColor() const;
  // The object's RectTransform, nullptr when it has none (then nothing is drawn).
  RectTransform* rectTransform() const;

 protected:
  Graphic() = default;
  Graphic(const Graphic&) = default;
};

}  // namespace engine
