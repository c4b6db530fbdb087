/*
 * Keeps the nickname dialog and its label in step with the stored profile name. The label is
 * filled from the profile each time, so it shows what was stored rather than what was typed.
 */
#include "lobby/ChangeNickName.h"

#include "platform/engine/Prefs.h"
#include "platform/kit/data/PlayerProfile.h"
#include "platform/scripting/EventBus.h"
#include "settings/C.h"

namespace lobby {

void ChangeNickName::Awake() {
  kit::Singleton<ChangeNickName>::Awake();
  // A duplicate leaves before it reads the profile or wires the buttons.
  if (IsDuplicate()) return;
  // Tested before the first read: reading the nickname stores a generated one.
  if (engine::Prefs::Current().HasKey(GameBalance::C::NickName)) {
    ShowNickName();
    if (Holder) Holder->SetActive(false);
  }
  ShowNickName();
  if (ApplyButton) ApplyButton->onClick.SetListener([this] { OnApplyNickname(); });
  if (CancelButton) CancelButton->onClick.SetListener([this] { OnCancel(); });
}

void ChangeNickName::ShowNickName() {
  NickNamee = kit::PlayerProfile::NickName();
  if (NickNametext) NickNametext->text = NickNamee;
}

void ChangeNickName::Show() {
  const std::string nick = kit::PlayerProfile::NickName();
  if (InputField) InputField->SetTextWithoutNotify(nick);
  if (NickNametext) NickNametext->text = nick;
  if (Holder) Holder->SetActive(true);
}

void ChangeNickName::OnApplyNickname() {
  // An empty text keeps the stored nickname.
  if (InputField && !InputField->text().empty()) kit::PlayerProfile::SetNickName(InputField->text());
  // Read back before the broadcast, so NickNamee is already current when a script handles
  // "ChangeName".
  ShowNickName();
  scripting::BroadcastAll("ChangeName");
  if (Holder) Holder->SetActive(false);
}

void ChangeNickName::OnCancel() {
  if (Holder) Holder->SetActive(false);
  ShowNickName();
}

}  // namespace lobby
