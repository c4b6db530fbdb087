#pragma once
// engine::Selectable: the base of every control the event system can select, press and move
// between (Button, Toggle, Dropdown, InputField).
//
// Contract:
// - IsInteractable(): interactable, live (enabled on an active object), and no canvas group
//   above says otherwise. Only interactable controls are selected, pressed or navigated to;
//   a selected control that stops being interactable loses the selection.
// - State, for the look: Disabled when not interactable, else Pressed while the pointer holds
//   it down, Selected when the event system has it selected, Highlighted while the pointer is
//   over it, else Normal. RefreshTint writes the colour block's colour of that state (times
//   colorMultiplier) into the tint of targetGraphic (default: the Graphic on the same object);
//   the event system does it every frame.
// - Navigation: Automatic finds the nearest interactable control in the pressed direction by
//   the geometry of their screen rectangles (the nearest ahead, sideways distance counting
//   three times, so the next one in the same row or column wins); Explicit uses
//   selectOnUp/Down/Left/Right; None is never navigated from or to by keys.
// - The event system calls the On* hooks; subclasses override them. OnCancel and OnMove return
//   true when they used the key (a drop-down closing its list, an input field editing), so
//   nothing else acts on it.
// - Pointer hooks, with the pointer's screen position: OnPointerDown when it goes down on the
//   control, OnDrag on every later frame it moves while still held (wherever it is), and
//   OnPointerUp when it is released (over the control or not; a click follows only over it).

#include <glm/vec2.hpp>

#include "platform/engine/Fresh.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/ColorBlock.h"
#include "platform/engine/ui/Graphic.h"

namespace engine {

class EventSystem;
class RectTransform;

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };
enum class MoveDirection { Left, Up, Right, Down };
enum class NavigationMode { Automatic, Explicit, None };

class Selectable : public Component {
 public:
  bool interactable = true;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;
  NavigationMode navigation = NavigationMode::Automatic;
  Ref<Selectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;

  bool IsInteractable() const;
  SelectionState state() const;
  // Makes this the current event system's selected control (when interactable).
  void Select();
  bool IsSelected() const;
  bool IsPointerInside() const { return m_Pointer->inside; }
  bool IsPressed() const { return m_Pointer->down; }

  // The control a key press in that direction moves to, or nullptr.
  Selectable* FindSelectable(MoveDirection direction) const;
  void RefreshTint();
  RectTransform* rectTransform() const;

  virtual void OnSelect() {}
  virtual void OnDeselect() {}
  virtual void OnSubmit() {}
  virtual void OnPointerClick() {}
  virtual void OnPointerDown(glm::vec2 /*screenPoint*/) {}
  virtual void OnDrag(glm::vec2 /*screenPoint*/) {}
  virtual void OnPointerUp(glm::vec2 /*screenPoint*/) {}
  virtual bool OnCancel() { return false; }
  virtual bool OnMove(MoveDirection) { return false; }
  // While true the control takes the keyboard (typing): no navigation, Submit or Cancel
  // reach anything else.
  virtual bool TakesKeyboard() const { return false; }

  void Awake() override;
  void OnDisable() override;

 protected:
  Selectable() = default;
  Selectable(const Selectable&) = default;

 private:
  friend class EventSystem;
  // state() and RefreshTint() as the given event system (the current one) sees them; the event
  // system's frame finds it once for all its controls.
  SelectionState StateSeenBy(const EventSystem* es) const;
  void RefreshTint(const EventSystem* es);
  struct PointerState {
    bool inside = false;
    bool down = false;
  };
  Fresh<PointerState> m_Pointer;  // a copy starts untouched
};

}  // namespace engine
