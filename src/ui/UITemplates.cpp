/*
 * Registers the builders of the UI objects that are copied by name, and gives the sound clips
 * their folder.
 */
#include "ui/UITemplates.h"

#include "platform/engine/Templates.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/kit/LoadingScreenUI.h"
#include "settings/AssetDatabase.h"
#include "ui/MessageBox.h"
#include "ui/SoundControllerInUI.h"

namespace ui {

void InstallUITemplates() {
  engine::Templates& templates = engine::Templates::Current();
  templates.Register("SoundControllerInUI", &SoundControllerInUI::BuildTemplate);
  templates.Register("MessageBox", &MessageBox::BuildTemplate);
  templates.Register("LoadingScreenUI", &kit::LoadingScreenUI::BuildTemplate);
  engine::AudioClips& clips = engine::AudioClips::Current();
  // SoundControllerInUI::ClipNamed makes the same check, so whichever runs first sets the folder
  // and the other leaves it alone.
  if (clips.folder().empty()) clips.SetFolder(GameBalance::AssetDatabase::Current().ContentDir() / "sounds");
}

}  // namespace ui
