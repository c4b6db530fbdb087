/*
 * Holds a value in 0..1 and derives the fill and handle rectangles from it and the control's
 * screen rectangle. Pointer and key input both end in UserSet, which runs onUserChange, while
 * SetValue stores silently. ValueAt reverses the mapping HandleRect uses, so the handle's centre
 * follows the pointer's x along the track.
 */
#include "platform/engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/ui/RectTransform.h"

namespace engine {

namespace {
float Clamped(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

void Slider::SetValue(float v) {
  if (std::isfinite(v)) m_Value = Clamped(v);
}

void Slider::UserSet(float v) {
  if (!std::isfinite(v) || !IsInteractable()) return;
  const float next = Clamped(v);
  if (next == m_Value) return;
  m_Value = next;
  onUserChange.Invoke(m_Value);
}

bool Slider::OnMove(MoveDirection direction) {
  if (direction != MoveDirection::Left && direction != MoveDirection::Right) return false;
  // The sign of step is ignored, and 0 falls back to 0.1.
  const float by = std::fabs(step) > 0.0f ? std::fabs(step) : 0.1f;
  // Steps land on multiples of the step, so a value set by dragging joins the grid at once.
  const float steps = m_Value / by;
  // At 0.25 with step 0.1, steps is 2.5: right gives 0.3, left 0.2. The tolerance counts a rounded
  // 2.99999 as 3, so right moves on to 4 steps instead of stopping at 3.
  const float eps = 1e-4f;
  const float next = direction == MoveDirection::Right ? (std::floor(steps + eps) + 1.0f) * by
                                                       : (std::ceil(steps - eps) - 1.0f) * by;
  UserSet(next);
  return true;
}

Rect Slider::TrackRect() const {
  const RectTransform* rt = rectTransform();
  if (!rt) return Rect{};
  Rect r = rt->screenRect();
  const float thickness = r.size.y * std::clamp(trackThickness, 0.0f, 1.0f);
  r.min.y += (r.size.y - thickness) * 0.5f;
  r.size.y = thickness;
  return r;
}

Rect Slider::FillRect() const {
  Rect r = TrackRect();
  r.size.x *= m_Value;
  return r;
}

Rect Slider::HandleRect() const {
  const RectTransform* rt = rectTransform();
  if (!rt) return Rect{};
  const Rect control = rt->screenRect();
  const Rect track = TrackRect();
  const float side = control.size.y * std::max(0.0f, handleHeight);
  const glm::vec2 centre{track.min.x + track.size.x * m_Value, control.center().y};
  return Rect{centre - glm::vec2{side * 0.5f}, glm::vec2{side}};
}

float Slider::ValueAt(glm::vec2 screenPoint) const {
  const Rect track = TrackRect();
  // Without a width there is nothing to divide by; returning the current value makes UserSet
  // change nothing.
  if (track.size.x <= 0.0f) return m_Value;
  return Clamped((screenPoint.x - track.min.x) / track.size.x);
}

}  // namespace engine
