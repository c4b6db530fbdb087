#include "ui/SelectWhenShown.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/ui/EventSystem.h"

namespace ui {

void SelectWhenShown::Update() {
  if (!m_Armed) return;
  engine::EventSystem* events = engine::EventSystem::current();
  engine::Selectable* target = Target.Get();
  if (!events || !target) return;
  if (const engine::Selectable* selected = events->selected()) {
    // A choice made in this window stands; one left in a window that is going away is
    // dropped by the event system once that window stops being usable.
    if (selected->transform().IsChildOf(transform())) m_Armed = false;
    return;
  }
  if (!target->IsInteractable()) return;
  events->SetSelected(target);
  m_Armed = false;
}

}  // namespace ui
