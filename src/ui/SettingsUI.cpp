/*
 * Binds six controls to the stored game options in both directions. Awake attaches listeners that
 * pass each change to GameOptions, and ShowStored reads the options back into the controls on each
 * enable. A control that is not set is skipped. While enabled, the window also takes over the
 * event system's firstSelected, and OnDisable hands it back.
 */
#include "ui/SettingsUI.h"

#include "platform/engine/Application.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/kit/data/GameOptions.h"

namespace ui {

// The order matters: a position in this list is cast to kit::ControlType and back, so picking
// "Steering wheel" stores the type with value 1.
const std::vector<std::string>& SettingsUI::ControlNames() {
  static const std::vector<std::string> names{"Arrows", "Steering wheel", "Tilt"};
  return names;
}

void SettingsUI::Awake() {
  if (engine::Dropdown* quality = QualityDropdown.Get()) {
    quality->SetOptions(engine::QualitySettings::names());
    quality->onValueChanged.AddListener([](int level) { kit::GameOptions::SetQuality(level); });
  }
  // The toggle means "sound on" while the option means "mute", so the value is inverted here and
  // again in ShowStored.
  if (engine::Toggle* sound = SoundToggle.Get())
    sound->onValueChanged.AddListener([](bool on) { kit::GameOptions::SetMute(!on); });
  if (engine::Slider* volume = SoundVolumeSlider.Get())
    volume->onUserChange.AddListener([](float v) { kit::GameOptions::SetSoundVolume(v); });
  if (engine::Slider* volume = MusicVolumeSlider.Get())
    volume->onUserChange.AddListener([](float v) { kit::GameOptions::SetMusicVolume(v); });
  if (engine::Toggle* ai = EnableAIToggle.Get())
    ai->onValueChanged.AddListener([](bool on) { kit::GameOptions::SetEnableAI(on); });
  if (engine::Dropdown* control = ControlDropdown.Get()) {
    control->SetOptions(ControlNames());
    control->onValueChanged.AddListener(
        [](int index) { kit::GameOptions::SetCurrentControl(static_cast<kit::ControlType>(index)); });
  }
  WindowWithShowHideAnimators::Awake();
}

void SettingsUI::OnEnable() {
  WindowWithShowHideAnimators::OnEnable();
  ShowStored();
  if (engine::EventSystem* events = engine::EventSystem::current(); events && QualityDropdown) {
    *m_FirstSelectedBefore = events->firstSelected;
    events->firstSelected = engine::Ref<engine::Selectable>(QualityDropdown.Get());
  }
}

void SettingsUI::OnDisable() {
  engine::EventSystem* events = engine::EventSystem::current();
  // Restores the earlier control only while ours is still in place, so a first control set by
  // other code in the meantime is not overwritten.
  if (events && events->firstSelected.Get() == QualityDropdown.Get()) events->firstSelected = *m_FirstSelectedBefore;
  WindowWithShowHideAnimators::OnDisable();
}

void SettingsUI::ShowStored() {
  // The setters without notification keep this refresh from running the listeners attached in
  // Awake, which would store the values again.
  if (engine::Dropdown* quality = QualityDropdown.Get()) quality->SetValueWithoutNotify(kit::GameOptions::Quality());
  if (engine::Toggle* sound = SoundToggle.Get()) sound->SetIsOnWithoutNotify(!kit::GameOptions::Mute());
  if (engine::Slider* volume = SoundVolumeSlider.Get()) volume->SetValue(kit::GameOptions::SoundVolume());
  if (engine::Slider* volume = MusicVolumeSlider.Get()) volume->SetValue(kit::GameOptions::MusicVolume());
  if (engine::Toggle* ai = EnableAIToggle.Get()) ai->SetIsOnWithoutNotify(kit::GameOptions::EnableAI());
  if (engine::Dropdown* control = ControlDropdown.Get())
    control->SetValueWithoutNotify(static_cast<int>(kit::GameOptions::CurrentControl()));
}

}  // namespace ui
