#pragma once
// SettingsUI: the settings window. Quality level, sound on or off (mute), the sound and music
// volumes, computer cars and the touch control scheme, each stored the moment the player
// changes it (GameOptions, which also gives the volumes to the mix at once); opening the
// window shows what is stored, without storing anything. While the window is on, the arrow
// keys start from its first control (the event system's firstSelected), so the keyboard
// reaches the sliders: left and right then move a selected slider.

#include "platform/engine/Fresh.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Toggle.h"
#include "ui/WindowWithShowHideAnimators.h"

namespace ui {

class SettingsUI : public WindowWithShowHideAnimators {
 public:
  engine::Ref<engine::Dropdown> QualityDropdown;
  engine::Ref<engine::Toggle> SoundToggle;  // on: sound plays (the stored "Mute" is its opposite)
  engine::Ref<engine::Slider> SoundVolumeSlider;
  engine::Ref<engine::Slider> MusicVolumeSlider;
  engine::Ref<engine::Toggle> EnableAIToggle;
  engine::Ref<engine::Dropdown> ControlDropdown;

  static const std::vector<std::string>& ControlNames();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ShowStored();
  engine::Fresh<engine::Ref<engine::Selectable>> m_FirstSelectedBefore;
};

}  // namespace ui
