/*
 * Runs the click listeners only while the button is interactable, and applies a look, refreshing
 * the tint after the colours change.
 */
#include "platform/engine/ui/Button.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Text.h"

namespace engine {

void Button::Press() {
  if (IsInteractable()) onClick.Invoke();
}

Text* Button::caption() const { return GetComponentInChildren<Text>(true); }

void Button::Apply(const ButtonState& look) {
  colors = look.ColorBlock;
  if (Text* t = caption()) t->text = look.ButtonStr;
  RefreshTint();
}

}  // namespace engine
