#pragma once
// engine::Dropdown: a control that shows one of a list of options and lets the user pick
// another from a list that opens below it.
//
// Contract:
// - options are plain texts; value() is the index of the chosen one (0 with no options).
//   captionText (if set) shows options[value].
// - SetValue(i) clamps i into the options and, when the value changed, runs
//   onValueChanged(value). SetValueWithoutNotify(i) changes it silently (a screen showing the
//   room's track, say). SetOptions keeps the value, clamped, without notifying.
// - onUserChoice(index) runs only when the user picks an option from the open list (also the
//   one already chosen), after onValueChanged: a screen reacts to the user's own choices there
//   and not to its own SetValue calls.
// - A pointer click or Submit while selected opens the list (Show): an object "Dropdown List"
//   drawn over its canvas, below the drop-down, one item per option (each a Selectable with a
//   Text, the chosen one selected), and a full-canvas blocker under it. Clicking or submitting
//   an item picks it (Choose) and closes the list; Cancel on an item, a click on the blocker,
//   or disabling the drop-down closes it without a choice. Closing selects the drop-down again.

#include <string>
#include <vector>

#include "platform/engine/ui/Selectable.h"
#include "platform/engine/ui/UIEvent.h"

namespace engine {

class Text;

class Dropdown : public Selectable {
 public:
  Ref<Text> captionText;
  UIEvent<int> onValueChanged;
  UIEvent<int> onUserChoice;

  const std::vector<std::string>& options() const { return m_Options; }
  void SetOptions(std::vector<std::string> options);
  int value() const { return m_Value; }
  void SetValue(int index);
  void SetValueWithoutNotify(int index);

  void Show();
  void Hide();
  bool IsExpanded() const { return static_cast<bool>(*m_List); }
  // The open list's object, nullptr while closed.
  GameObject* list() const { return m_List->Get(); }
  // What picking item `index` from the list does.
  void Choose(int index);

  void OnSubmit() override { Toggle(); }
  void OnPointerClick() override { Toggle(); }
  void Awake() override;
  void OnDisable() override;

 private:
  void Toggle();
  int Clamp(int index) const;
  void RefreshCaption();

  std::vector<std::string> m_Options;
  int m_Value = 0;
  Fresh<Ref<GameObject>> m_List;
};

// One item of an open drop-down list (and, with index -1, the blocker behind it).
class DropdownItem final : public Selectable {
 public:
  Ref<Dropdown> owner;
  int index = -1;

  void OnSubmit() override { Pick(); }
  void OnPointerClick() override { Pick(); }
  bool OnCancel() override;

 private:
  void Pick();
};

}  // namespace engine
