/*
 * Holds cleaned UTF-8 text and edits it at its end from the frame's input. Text entering the field
 * passes through CleanText(), then Show() mirrors it to the linked components. Editing starts in
 * ActivateInputField() and ends in DeactivateInputField(), and the frame numbers they store keep
 * one key press from doing two jobs.
 */
#include "platform/engine/ui/InputField.h"

#include "platform/engine/Input.h"
#include "platform/engine/World.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Text.h"

namespace engine {

namespace {
// Length of the valid UTF-8 sequence at s[i], 0 when invalid.
std::size_t SequenceLength(const std::string& s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t n = 0;
  std::uint32_t cp = 0;
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) { n = 2; cp = b & 0x1Fu; }
  else if ((b & 0xF0) == 0xE0) { n = 3; cp = b & 0x0Fu; }
  else if ((b & 0xF8) == 0xF0) { n = 4; cp = b & 0x07u; }
  else return 0;
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3Fu);
  }
  // Indexed by length, the smallest code point that needs that many bytes: C0 80 decodes to 0,
  // below 0x80, and is refused.
  const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;  // overlong, out of range, surrogate
  return n;
}
}  // namespace

std::string InputField::CleanText(const std::string& utf8, int limit) {
  std::string out;
  int count = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t n = SequenceLength(utf8, i);
    if (n == 0) {
      // Skipping a single byte lets decoding pick up again at the next valid character.
      ++i;
      continue;
    }
    const auto b = static_cast<unsigned char>(utf8[i]);
    const bool control = n == 1 && (b < 0x20 || b == 0x7F);
    if (!control) {
      // Counted in characters, not bytes, and only for what is kept.
      if (limit > 0 && count >= limit) break;
      out.append(utf8, i, n);
      ++count;
    }
    i += n;
  }
  return out;
}

int InputField::CharacterCount(const std::string& utf8) {
  // Counts the bytes that are not continuation bytes, so C3 A9 is one character.
  int n = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

void InputField::Awake() {
  Selectable::Awake();
  Show();
}

void InputField::SetText(std::string text) {
  const std::string before = m_Text;
  SetTextWithoutNotify(std::move(text));
  if (m_Text != before) onValueChanged.Invoke(m_Text);
}

void InputField::SetTextWithoutNotify(std::string text) {
  m_Text = CleanText(text, characterLimit);
  Show();
}

void InputField::Show() {
  if (Text* t = textComponent.Get()) t->text = m_Text;
  if (Graphic* p = placeholder.Get()) p->SetEnabled(m_Text.empty());
}

void InputField::ActivateInputField() {
  if (m_Focused || !IsInteractable() || world().time().frameCount() == m_EndedFrame) return;
  // Selecting this field first deselects another one being edited, which ends its editing.
  if (EventSystem* es = EventSystem::current(); es && es->selected() != this) es->SetSelected(this);
  m_Focused = true;
  m_FocusedFrame = world().time().frameCount();
}

void InputField::DeactivateInputField() {
  if (!m_Focused) return;
  // Cleared before the event, so a handler that deactivates again does nothing.
  m_Focused = false;
  m_EndedFrame = world().time().frameCount();
  onEndEdit.Invoke(m_Text);
}

void InputField::OnDisable() {
  DeactivateInputField();
  Selectable::OnDisable();
}

void InputField::Update() {
  if (!m_Focused || world().time().frameCount() == m_FocusedFrame) return;
  const InputState& in = world().input();
  std::string next = m_Text;
  if (!in.inputString().empty()) {
    // Limit 5 with 3 characters leaves room for 2. CleanText() takes 0 as no limit, so a full
    // field must not reach it.
    const int room = characterLimit > 0 ? characterLimit - CharacterCount(next) : 0;
    if (characterLimit == 0 || room > 0) next += CleanText(in.inputString(), characterLimit > 0 ? room : 0);
  }
  if (in.GetKeyDown(KeyCode::Backspace) && !next.empty()) {
    // Steps back over continuation bytes to the last character's first byte: 61 C3 A9 becomes 61.
    std::size_t cut = next.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(next[cut]) & 0xC0) == 0x80) --cut;
    next.erase(cut);
  }
  if (next != m_Text) SetText(std::move(next));
  // Checked last, so onEndEdit gets text typed in the same frame.
  if (in.GetKeyDown(KeyCode::Return) || in.GetKeyDown(KeyCode::KeypadEnter) || in.GetKeyDown(KeyCode::Escape))
    DeactivateInputField();
}

}  // namespace engine
