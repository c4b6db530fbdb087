#pragma once
// engine::InputField: a one-line text box the player types into.
//
// Contract:
// - text() is plain UTF-8. SetText changes it (cut to characterLimit) and, when it changed,
//   runs onValueChanged(text); SetTextWithoutNotify changes it silently.
// - A pointer click or Submit while selected starts editing (isFocused). While editing the
//   field takes the keyboard (the event system then neither navigates nor submits): each
//   frame's typed text (Input inputString) is appended, less control characters and invalid
//   UTF-8, up to characterLimit characters (0: no limit); Backspace removes the last
//   character; each change runs onValueChanged. Return, keypad Enter or Escape ends editing,
//   as does losing the selection; ending runs onEndEdit(text). The key that started editing is
//   not read as typing.
// - textComponent (if set) shows the text; placeholder (if set) is enabled exactly while the
//   text is empty.

#include <cstdint>
#include <string>

#include "platform/engine/ui/Selectable.h"
#include "platform/engine/ui/UIEvent.h"

namespace engine {

class Text;

class InputField : public Selectable {
 public:
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  int characterLimit = 0;
  UIEvent<const std::string&> onValueChanged;
  UIEvent<const std::string&> onEndEdit;

  const std::string& text() const { return m_Text; }
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text);

  bool isFocused() const { return m_Focused; }
  void ActivateInputField();
  void DeactivateInputField();

  void OnSubmit() override { ActivateInputField(); }
  void OnPointerClick() override { ActivateInputField(); }
  void OnDeselect() override { DeactivateInputField(); }
  bool TakesKeyboard() const override { return m_Focused; }
  void Awake() override;
  void Update() override;
  void OnDisable() override;

  // Keeps the valid, printable part of `utf8`, at most `limit` characters (0: all).
  static std::string CleanText(const std::string& utf8, int limit);
  static int CharacterCount(const std::string& utf8);

 private:
  void Show();
  std::string m_Text;
  bool m_Focused = false;
  std::int64_t m_FocusedFrame = -1;
  std::int64_t m_EndedFrame = -1;  // the Return that ends editing must not start it again
};

}  // namespace engine
