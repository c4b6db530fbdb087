/*
 * Turns a frame's input into calls on controls. Update() drops a selection that can no longer act,
 * then handles the pointer, then navigation, so a press that selects a control is already in
 * effect when a move or Submit is read. Selection, hover and press are separate references, and
 * each selection change goes through SetSelected().
 */
#include "platform/engine/ui/EventSystem.h"

#include <cmath>

#include "platform/engine/Input.h"
#include "platform/engine/World.h"
#include "platform/engine/render/Drawing.h"
#include "platform/engine/ui/Canvas.h"

namespace engine {

EventSystem* EventSystem::current() {
  GameContext* context = GameContext::Current();
  if (!context || !context->Find<World>()) return nullptr;
  EventSystem* found = nullptr;
  World::Current().ForEach<EventSystem>([&](EventSystem& es) {
    if (!found) found = &es;
  });
  return found;
}

void EventSystem::SetSelected(Selectable* s) {
  if (s && !s->IsInteractable()) return;
  Selectable* old = m_Selected.Get();
  if (old == s) return;
  m_Selected = Ref<Selectable>(s);
  if (old) old->OnDeselect();
  // OnDeselect may itself have moved the selection; the new control is told only if it still holds
  // it.
  if (s && m_Selected.Get() == s) s->OnSelect();
}

void EventSystem::Update() {
  if (Selectable* s = m_Selected.Get(); s && !s->IsInteractable()) SetSelected(nullptr);
  UpdatePointer();
  UpdateNavigation();
  if (!Drawing::Here()) return;  // tints are for the eye only
  const EventSystem* seenBy = current();
  world().ForEach<Selectable>([seenBy](Selectable& s) { s.RefreshTint(seenBy); });
}

void EventSystem::UpdatePointer() {
  const InputState& in = world().input();
  glm::vec2 point{0.0f};
  bool present = false, down = false, up = false;
  // A touch takes precedence over the mouse, and only the first touch is read.
  if (in.touchCount() > 0) {
    const Touch& t = in.GetTouch(0);
    point = t.position;
    present = true;
    down = t.phase == TouchPhase::Began;
    up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  } else if (in.mousePresent()) {
    point = in.mousePosition();
    present = true;
    down = in.GetKeyDown(KeyCode::Mouse0);
    up = in.GetKeyUp(KeyCode::Mouse0);
  }
  Selectable* target = nullptr;
  if (present) {
    const std::vector<Graphic*> hits = Canvas::Raycast(world(), point);
    // Only the topmost hit counts: a plain graphic lying over a button leaves no target rather
    // than letting the button through.
    if (!hits.empty())
      if (Selectable* s = hits.front()->GetComponentInParent<Selectable>(); s && s->IsInteractable()) target = s;
  }
  if (Selectable* old = m_Hovered.Get(); old != target) {
    if (old) old->m_Pointer->inside = false;
    m_Hovered = Ref<Selectable>(target);
  }
  if (target) target->m_Pointer->inside = true;
  if (down) {
    if (Selectable* old = m_Pressed.Get()) old->m_Pointer->down = false;
    m_Pressed = Ref<Selectable>(target);
    m_PressedAt = point;
    if (target) {
      target->m_Pointer->down = true;
      SetSelected(target);
      target->OnPointerDown(point);
    }
  } else if (Selectable* held = m_Pressed.Get(); held && present && !up && point != m_PressedAt) {
    m_PressedAt = point;
    if (held->IsInteractable()) held->OnDrag(point);
  }
  if (up) {
    Selectable* pressed = m_Pressed.Get();
    // Cleared before the callbacks run, so the press is already over whatever they do.
    m_Pressed = {};
    if (pressed) {
      pressed->m_Pointer->down = false;
      // Delivers a last movement made in the release frame, so the control ends at the final
      // point.
      if (present && point != m_PressedAt && pressed->IsInteractable()) pressed->OnDrag(point);
      pressed->OnPointerUp(point);
      if (pressed == target && pressed->IsInteractable()) pressed->OnPointerClick();
    }
  }
}

void EventSystem::UpdateNavigation() {
  if (!sendNavigationEvents) return;
  Selectable* selected = m_Selected.Get();
  if (selected && selected->TakesKeyboard()) {
    // Forgetting the held direction makes a key still down after editing count as a fresh press.
    m_HeldDirection = -1;
    return;
  }
  const InputState& in = world().input();
  const float x = in.GetAxisRaw("Horizontal");
  const float y = in.GetAxisRaw("Vertical");
  int direction = -1;
  if (std::abs(x) > 0.5f || std::abs(y) > 0.5f) {
    // The larger axis wins and a tie goes to the horizontal one: x 0.7 with y 0.7 moves right.
    if (std::abs(x) >= std::abs(y)) direction = static_cast<int>(x > 0 ? MoveDirection::Right : MoveDirection::Left);
    else direction = static_cast<int>(y > 0 ? MoveDirection::Up : MoveDirection::Down);
  }
  const double now = world().time().unscaledTime();
  if (direction < 0) {
    m_HeldDirection = -1;
  } else if (direction != m_HeldDirection) {
    m_HeldDirection = direction;
    // With the default timings a direction pressed at 10.0 seconds moves then, again at 10.5 and
    // next at 10.6, given frames at those times.
    m_NextMoveAt = now + static_cast<double>(repeatDelay);
    Move(static_cast<MoveDirection>(direction));
  } else if (now >= m_NextMoveAt - 1e-6) {
    m_NextMoveAt = now + static_cast<double>(repeatRate);
    Move(static_cast<MoveDirection>(direction));
  }
  if (in.GetButtonDown("Submit")) {
    // Read again because Move() may just have changed the selection; the new control then gets the
    // submit.
    if (Selectable* s = m_Selected.Get()) s->OnSubmit();
  }
  if (in.GetButtonDown("Cancel")) {
    if (Selectable* s = m_Selected.Get()) s->OnCancel();
  }
}

void EventSystem::Move(MoveDirection direction) {
  Selectable* s = m_Selected.Get();
  if (!s) {
    if (Selectable* first = firstSelected.Get()) SetSelected(first);
    return;
  }
  // A control that uses the move itself returns true and keeps the selection.
  if (s->OnMove(direction)) return;
  if (Selectable* next = s->FindSelectable(direction)) SetSelected(next);
}

}  // namespace engine
