#pragma once
// AvatarUI: the avatar window: shows the player's nickname and lets the player change it. A
// name is stored when editing ends with a name that, trimmed of blanks, is not empty; an empty
// one puts the stored name back in the field.

#include "platform/engine/Ref.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "ui/WindowWithShowHideAnimators.h"

namespace ui {

class AvatarUI : public WindowWithShowHideAnimators {
 public:
  engine::Ref<engine::InputField> NickNameField;
  engine::Ref<engine::Text> NickNameText;
  engine::Ref<engine::Image> AvatarImag;  // the player's picture
  int MaxNickNameLength = 20;

  void Awake() override;
  void OnEnable() override;
  void Store(const std::string& name);
};

// LeaderboardUI: the leaderboard window (and other windows that only say something). It shows
// Message; with a Status set (the scene wires it to the back-end's board), every frame it shows
// what Status answers instead.
class LeaderboardUI : public WindowWithShowHideAnimators {
 public:
  engine::Ref<engine::Text> MessageText;
  std::string Message = "The leaderboard is not available.";
  std::function<std::string()> Status;
  void OnEnable() override;
  void Update() override;
};

}  // namespace ui
