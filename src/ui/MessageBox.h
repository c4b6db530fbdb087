#pragma once
// MessageBox: a modal message with up to two buttons, made from a template on demand.
//
// Contract:
// - Show(message) makes a box with the text, no affirmative button and the dismissing button
//   captioned "OK". Show(message, apply, cancel, applyText = "Apply", cancelText = "OK") makes
//   one with these: the affirmative button is shown only when an apply action is given.
// - Each box is a copy of the template ResourcesSettings.m_MessageBox (engine::Templates) at
//   the root of the scene, and becomes ActiveMessageBox. Boxes may stack: a second Show makes a
//   second box on top and that one is active; callers that must not stack check
//   HasActiveMessageBox first. Without a template nothing is shown and the log says why.
// - The selection goes to the dismissing button, so Submit on a keyboard or pad presses it
//   (the box brings its own event system when the scene has none).
// - OnApply runs ApplyAction (if set), OnCancel runs CancelAction (if set); either then destroys
//   the box. Whatever presses the buttons (twice in a frame, both of them), at most one of the
//   two handlers runs, once.
// - ActiveMessageBox is cleared only by the box it names being destroyed, so closing an older
//   box leaves a newer one active. HasActiveMessageBox is true while that box exists.

#include <functional>
#include <string>

#include "platform/engine/Ref.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace ui {

class MessageBox : public engine::Component {
 public:
  engine::Ref<engine::Text> MessageText;
  engine::Ref<engine::Button> ApplyButton;
  engine::Ref<engine::Button> CancelButton;
  engine::Ref<engine::Text> ApplyButtonText;
  engine::Ref<engine::Text> CancelButtonText;
  std::function<void()> ApplyAction;
  std::function<void()> CancelAction;

  static MessageBox* ActiveMessageBox();
  static bool HasActiveMessageBox();

  static MessageBox* Show(const std::string& message);
  static MessageBox* Show(const std::string& message, std::function<void()> applyAction,
                          std::function<void()> cancelAction, const std::string& applyButtonText = "Apply",
                          const std::string& cancelButtonText = "OK");

  void OnApply();
  void OnCancel();

  void Awake() override;
  void OnDestroy() override;

  // Fills an inactive template object: a full-screen canvas that dims and blocks what lies
  // beneath, a panel with the message, and the two buttons.
  static void BuildTemplate(engine::GameObject& root);

 private:
  void Dismiss(const std::function<void()>& action);
  bool m_Dismissed = false;
};

}  // namespace ui
