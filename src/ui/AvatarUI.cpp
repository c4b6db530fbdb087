/*
 * Keeps the nickname field and its label in step with the player profile, and fills a message
 * window from fixed text or a callback. Enabling the avatar window reads the profile. Ending an
 * edit goes through Store, which writes the profile and reads it back, so both widgets show what
 * the profile holds.
 */
#include "ui/AvatarUI.h"

#include "platform/kit/data/PlayerProfile.h"

namespace ui {
namespace {

// Cuts spaces and tabs at both ends and keeps inner ones: "  Ann Lee " gives "Ann Lee"; blanks
// alone give an empty string.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

void AvatarUI::Awake() {
  engine::Ref<AvatarUI> self(this);
  if (engine::InputField* field = NickNameField.Get()) {
    field->characterLimit = MaxNickNameLength;
    // The listener holds a Ref instead of this, so an edit that ends after the window is gone does
    // nothing.
    field->onEndEdit.AddListener([self](const std::string& text) {
      if (AvatarUI* w = self.Get()) w->Store(text);
    });
  }
  WindowWithShowHideAnimators::Awake();
}

void AvatarUI::OnEnable() {
  WindowWithShowHideAnimators::OnEnable();
  const std::string name = kit::PlayerProfile::NickName();
  if (engine::InputField* field = NickNameField.Get()) field->SetTextWithoutNotify(name);
  if (engine::Text* label = NickNameText.Get()) label->text = name;
}

void AvatarUI::Store(const std::string& name) {
  const std::string trimmed = Trim(name);
  if (!trimmed.empty()) kit::PlayerProfile::SetNickName(trimmed);
  const std::string stored = kit::PlayerProfile::NickName();
  if (engine::InputField* field = NickNameField.Get()) field->SetTextWithoutNotify(stored);
  if (engine::Text* label = NickNameText.Get()) label->text = stored;
}

void LeaderboardUI::OnEnable() {
  WindowWithShowHideAnimators::OnEnable();
  if (engine::Text* text = MessageText.Get()) text->text = Status ? Status() : Message;
}

void LeaderboardUI::Update() {
  if (!Status) return;
  if (engine::Text* text = MessageText.Get()) text->text = Status();
}

}  // namespace ui
