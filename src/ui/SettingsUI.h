#pragma once
// SettingsUI: the settings window. Quality level, sound (mute), computer cars and the touch
// control scheme, each stored the moment it is changed (GameOptions); opening the window shows
// what is stored.

#include "platform/engine/Ref.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Toggle.h"
#include "ui/WindowWithShowHideAnimators.h"

namespace ui {

class SettingsUI : public WindowWithShowHideAnimators {
 public:
  engine::Ref<engine::Dropdown> QualityDropdown;
  engine::Ref<engine::Toggle> SoundToggle;  // on: sound plays (the stored "Mute" is its opposite)
  engine::Ref<engine::Toggle> EnableAIToggle;
  engine::Ref<engine::Dropdown> ControlDropdown;

  static const std::vector<std::string>& ControlNames();

  void Awake() override;
  void OnEnable() override;

 private:
  void ShowStored();
};

}  // namespace ui
