#pragma once
// ChangeNickName: the dialog in which the player sets the nickname other players see in rooms.
// One per game (the kit's Singleton base). The nickname itself is the profile's ("nn"); it
// reaches the service the next time the lobby's ConnectedAndReady runs.
//
// Contract:
// - At creation: when a nickname is stored already, the dialog starts hidden; on the first
//   launch (no "nn" yet, tested before the first read, which makes one) it keeps the state the
//   scene gave it. Either way NickNamee and NickNametext show the profile's nickname.
// - Show fills the input with the stored nickname and shows the dialog.
// - OnApplyNickname stores the typed text (an empty text keeps the old nickname), shows the
//   nickname as it now is, broadcasts "ChangeName" to the scene scripts (also for an empty
//   text) and hides the dialog. OnCancel hides it and shows the stored nickname again.

#include "platform/engine/Ref.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "platform/kit/Singleton.h"

#include <string>

namespace lobby {

class ChangeNickName : public kit::Singleton<ChangeNickName> {
 public:
  engine::Ref<engine::GameObject> Holder;
  engine::Ref<engine::Button> ApplyButton;
  engine::Ref<engine::Button> CancelButton;
  engine::Ref<engine::InputField> InputField;
  engine::Ref<engine::Text> NickNametext;
  std::string NickNamee;

  void Show();
  void OnApplyNickname();
  void OnCancel();

  void Awake() override;

 private:
  void ShowNickName();
};

}  // namespace lobby
