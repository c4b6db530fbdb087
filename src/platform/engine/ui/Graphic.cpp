/*
 * Computes the colour a graphic is drawn with afresh on each call, so a changed group alpha shows
 * at once.
 */
#include "platform/engine/ui/Graphic.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/RectTransform.h"

namespace engine {

Color Graphic::drawColor() const {
  Color c = color * tint;
  c.a *= CanvasGroup::AlphaAt(gameObject());
  return c;
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

}  // namespace engine
