#pragma once
// engine::Slider: a horizontal control for a value from 0 to 1 (a volume), dragged with the
// pointer or stepped with the left and right keys.
//
// Contract:
// - value() is always within 0..1. SetValue(v) is how code shows a value (a screen showing
//   what is stored): it clamps v (a value that is not a number is ignored) and never runs
//   onUserChange.
// - The user's own changes run onUserChange(value), once per change that moved the value:
//   pressing the pointer on the slider sets the value under it, dragging while held follows
//   the pointer (also outside the slider, clamped at its ends), and with the slider selected
//   the left and right keys step it to the next multiple of `step` above or below (repeating
//   as the event system repeats moves).
//   A key against an end changes nothing, and the keys never move the selection sideways off
//   the slider; up and down still navigate.
// - Geometry, in screen pixels, shared by the pointer and a front end that draws it: the
//   object's rectangle is the control (its Image, the target graphic, takes the pointer and
//   gives the track its colour); the track is a bar across it, trackThickness of its height,
//   centred; the fill runs from the track's left edge to the value; the handle is a square
//   handleHeight times the object's height, centred on the value's point, which is the
//   track's left edge for 0 and its right edge for 1.
// - A front end draws the track in the Image's colour, the fill in fillColor and the handle in
//   handleColor, each times the Image's tint (the control's state) and its canvas groups'
//   alpha, in place of the plain Image.

#include <glm/vec2.hpp>

#include "platform/engine/Color.h"
#include "platform/engine/ui/Rect.h"
#include "platform/engine/ui/Selectable.h"
#include "platform/engine/ui/UIEvent.h"

namespace engine {

class Slider : public Selectable {
 public:
  float step = 0.1f;
  float trackThickness = 0.3f;
  float handleHeight = 1.0f;
  Color fillColor{0.96f, 0.45f, 0.1f, 1.0f};
  Color handleColor = Color::White();
  UIEvent<float> onUserChange;

  float value() const { return m_Value; }
  void SetValue(float v);

  Rect TrackRect() const;
  Rect FillRect() const;
  Rect HandleRect() const;
  // The value under a screen point: where its x falls along the track, clamped to 0..1.
  float ValueAt(glm::vec2 screenPoint) const;

  void OnPointerDown(glm::vec2 screenPoint) override { UserSet(ValueAt(screenPoint)); }
  void OnDrag(glm::vec2 screenPoint) override { UserSet(ValueAt(screenPoint)); }
  bool OnMove(MoveDirection direction) override;

 private:
  void UserSet(float v);
  float m_Value = 0.0f;
};

}  // namespace engine
