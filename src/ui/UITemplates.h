#pragma once
// The game's own UI templates, built by code: InstallUITemplates registers, in the current
// game, the builders of the UI sound player ("SoundControllerInUI"), the message box
// ("MessageBox") and the kit's loading screen ("LoadingScreenUI") under the names the shipped
// ResourcesSettings gives, and points the sound clips at the content's sounds folder. A game
// with a front end calls it once at start; headless runs need none of it.

namespace ui {

void InstallUITemplates();

}  // namespace ui
