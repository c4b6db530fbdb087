/*
 * Reduces a control's switches, its pointer flags and the event system's selection to one state,
 * and paints that state into the target graphic as a tint. The public state() and RefreshTint()
 * look up the current event system and hand it to private versions, so a caller that already holds
 * one can skip the lookup. State and rectangles are read again on each call, not cached.
 * FindSelectable only proposes a neighbour; selecting it is left to the caller.
 */
#include "platform/engine/ui/Selectable.h"

#include <glm/geometric.hpp>

#include "platform/engine/World.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/RectTransform.h"

namespace engine {

void Selectable::Awake() {
  if (!targetGraphic)
    if (Graphic* g = GetComponent<Graphic>()) targetGraphic = Ref<Graphic>(g);
}

void Selectable::OnDisable() {
  // Left set, these flags would show the control as Pressed or Highlighted once it is enabled
  // again.
  m_Pointer->inside = m_Pointer->down = false;
  RefreshTint();
}

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && !IsDestroying() && CanvasGroup::InteractableAt(gameObject());
}

bool Selectable::IsSelected() const {
  const EventSystem* es = EventSystem::current();
  return es && es->selected() == this;
}

SelectionState Selectable::state() const { return StateSeenBy(EventSystem::current()); }

SelectionState Selectable::StateSeenBy(const EventSystem* es) const {
  // The order is the priority: a selected control reads Pressed while held, but stays Selected,
  // not Highlighted, under a hovering pointer.
  if (!IsInteractable()) return SelectionState::Disabled;
  if (m_Pointer->down) return SelectionState::Pressed;
  if (es && es->selected() == this) return SelectionState::Selected;
  if (m_Pointer->inside) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::Select() {
  if (EventSystem* es = EventSystem::current()) es->SetSelected(this);
}

RectTransform* Selectable::rectTransform() const { return GetComponent<RectTransform>(); }

void Selectable::RefreshTint() {
  if (targetGraphic) RefreshTint(EventSystem::current());
}

void Selectable::RefreshTint(const EventSystem* es) {
  Graphic* g = targetGraphic.Get();
  if (!g) return;
  Color c = colors.normalColor;
  switch (StateSeenBy(es)) {
    case SelectionState::Normal: c = colors.normalColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Selected: c = colors.selectedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
  }
  const float k = colors.colorMultiplier;
  // Alpha is multiplied too, and nothing is clamped here: 0.8 with a multiplier of 2 gives 1.6.
  g->tint = Color{c.r * k, c.g * k, c.b * k, c.a * k};
}

namespace {
glm::vec2 DirectionOf(MoveDirection d) {
  switch (d) {
    case MoveDirection::Left: return {-1.0f, 0.0f};
    case MoveDirection::Right: return {1.0f, 0.0f};
    case MoveDirection::Up: return {0.0f, -1.0f};  // screen y grows downwards
    case MoveDirection::Down: return {0.0f, 1.0f};
  }
  return {0.0f, 0.0f};
}
}  // namespace

Selectable* Selectable::FindSelectable(MoveDirection direction) const {
  if (navigation == NavigationMode::None) return nullptr;
  if (navigation == NavigationMode::Explicit) {
    const Ref<Selectable>* next = nullptr;
    switch (direction) {
      case MoveDirection::Left: next = &selectOnLeft; break;
      case MoveDirection::Right: next = &selectOnRight; break;
      case MoveDirection::Up: next = &selectOnUp; break;
      case MoveDirection::Down: next = &selectOnDown; break;
    }
    Selectable* s = next->Get();
    // A link to a control that is not interactable ends the move; the search does not go on to
    // that control's own link.
    return s && s->IsInteractable() ? s : nullptr;
  }
  const RectTransform* own = rectTransform();
  if (!own) return nullptr;
  const glm::vec2 dir = DirectionOf(direction);
  const Rect r = own->screenRect();
  // From the edge of this control that faces the direction to the centre of each control
  // ahead of it; the best is the nearest, counting the sideways distance three times, so the
  // next control in the same row or column wins over a nearer one off to the side.
  const glm::vec2 from = r.center() + dir * r.size * 0.5f;
  Selectable* best = nullptr;
  float bestCost = 0.0f;
  for (Selectable* other : world().Each<Selectable>()) {
    if (other == this || other->navigation == NavigationMode::None || !other->IsInteractable()) continue;
    const RectTransform* rt = other->rectTransform();
    if (!rt) continue;
    const glm::vec2 v = rt->screenRect().center() - from;
    const float along = glm::dot(dir, v);
    // Drops controls whose centre is level with or behind the facing edge.
    if (along <= 0.0f) continue;
    // The cross product is the signed sideways distance; squaring drops its sign. A control 100
    // ahead and 0 aside costs 10000, one 50 ahead and 40 aside costs 2500 + 14400 = 16900, so the
    // first wins.
    const float sideways = 3.0f * (dir.x * v.y - dir.y * v.x);
    const float cost = along * along + sideways * sideways;
    // On equal cost the control met first stays.
    if (!best || cost < bestCost) {
      bestCost = cost;
      best = other;
    }
  }
  return best;
}

}  // namespace engine
