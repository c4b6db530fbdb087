#pragma once
// engine::EventSystem: the one source of selection, focus and clicks of the UI.
//
// Contract (each frame, in its Update):
// 1. A selected control that is gone or no longer interactable loses the selection.
// 2. Pointer: the mouse (Input mousePosition, key Mouse0) or else the first touch is hit-tested
//    against the canvases (Canvas::Raycast). The topmost graphic under it decides: the control
//    on it or above it in the tree, if interactable, is hovered; anything else hit blocks what
//    lies beneath. Pressing selects the hovered control and tells it (OnPointerDown); while
//    held, each move of the pointer goes to the pressed control (OnDrag), wherever the
//    pointer is; releasing tells it (OnPointerUp) and, over the same control, clicks it
//    (OnPointerClick).
// 3. Unless the selected control takes the keyboard (an input field being edited): the
//    "Horizontal" and "Vertical" axes move the selection between controls
//    (Selectable::FindSelectable) once when pressed, again after repeatDelay and then every
//    repeatRate seconds of real time while held; with nothing selected a move selects
//    firstSelected. "Submit" down submits the selected control (OnSubmit). "Cancel" down
//    goes to the selected control (OnCancel); what it does not use is left to whoever
//    reads the key (the window system reads Escape itself).
// 4. The tints of every control are refreshed for their state (when a front end draws the
//    context: engine::Drawing).
// All waits use real time, so menus work while the game is paused (time scale 0).
// current() is the first live event system of the current World; a scene normally has one.

#include "platform/engine/Ref.h"
#include "platform/engine/ui/Selectable.h"

namespace engine {

class EventSystem final : public Component {
 public:
  Ref<Selectable> firstSelected;
  bool sendNavigationEvents = true;
  float repeatDelay = 0.5f;
  float repeatRate = 0.1f;

  static EventSystem* current();

  Selectable* selected() const { return m_Selected.Get(); }
  Selectable* hovered() const { return m_Hovered.Get(); }
  // Selects `s` (nullptr clears); a control that is not interactable is refused. The old
  // selection gets OnDeselect, the new one OnSelect.
  void SetSelected(Selectable* s);

  void Update() override;

 private:
  void UpdatePointer();
  void UpdateNavigation();
  void Move(MoveDirection direction);

  Ref<Selectable> m_Selected;
  Ref<Selectable> m_Hovered;
  Ref<Selectable> m_Pressed;
  glm::vec2 m_PressedAt{0.0f};  // the pointer's last position sent to the pressed control
  bool m_TouchDown = false;
  // Navigation repeat: the direction held and when it next fires (real time).
  int m_HeldDirection = -1;
  double m_NextMoveAt = 0.0;
};

}  // namespace engine
