/*
 * Keeps the on/off value and the enabled state of its graphic in step; the graphic is updated
 * before the listeners of SetIsOn run.
 */
#include "platform/engine/ui/Toggle.h"

namespace engine {

void Toggle::Awake() {
  Selectable::Awake();
  ShowGraphic();
}

void Toggle::SetIsOn(bool on) {
  if (on == m_IsOn) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  m_IsOn = on;
  ShowGraphic();
}

void Toggle::Flip() {
  if (IsInteractable()) SetIsOn(!m_IsOn);
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic.Get()) g->SetEnabled(m_IsOn);
}

}  // namespace engine
