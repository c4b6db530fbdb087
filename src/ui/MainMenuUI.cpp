/*
 * Connects the main menu's buttons to the windows they open and sets the race mode on the way.
 * Awake binds the buttons, runs the base window's setup and drops a network connection that has no
 * room. The two start buttons record single-player or multiplayer before opening their window.
 */
#include "ui/MainMenuUI.h"

#include "platform/engine/Application.h"
#include "platform/kit/data/WorldLoading.h"
#include "platform/net/NetworkService.h"
#include "ui/WindowsController.h"

namespace ui {
namespace {

// Does nothing when there is no window controller.
void OpenThrough(const engine::Ref<Window>& window) {
  if (WindowsController* windows = WindowsController::Instance()) windows->OpenWindow(window.Get());
}

}  // namespace

void MainMenuUI::Awake() {
  engine::Ref<MainMenuUI> self(this);
  // Each listener pairs a Ref with a member function pointer, so a press after the menu is
  // destroyed is ignored.
  auto bind = [self](const engine::Ref<engine::Button>& button, void (MainMenuUI::*handler)()) {
    if (engine::Button* b = button.Get()) b->onClick.AddListener([self, handler] {
      if (MainMenuUI* menu = self.Get()) (menu->*handler)();
    });
  };
  bind(StartMultiplayerButton, &MainMenuUI::StartMultiplayer);
  bind(StartGameButton, &MainMenuUI::StartGame);
  bind(SettingsButton, &MainMenuUI::Settings);
  bind(LeaderButton, &MainMenuUI::Leader);
  bind(AvatarButton, &MainMenuUI::Avatar);
  bind(AvatarButtonn, &MainMenuUI::Avatar);
  bind(QuitButton, &MainMenuUI::Quit);
  WindowWithShowHideAnimators::Awake();
  // A player who left the race through the in-race menu has left the room already.
  net::Client& service = net::NetworkService::Current();
  // A player who is still in a room keeps the connection, since disconnecting would end the stay
  // there.
  if (!service.InRoom()) service.Disconnect();
}

void MainMenuUI::StartGame() {
  // Set on both start paths, so a choice from an earlier race cannot linger. The pause menu reads
  // the same flag to decide whether it may stop time.
  kit::WorldLoading::SetIsMultiplayer(false);
  OpenThrough(SelectTrackWindow);
}

void MainMenuUI::StartMultiplayer() {
  kit::WorldLoading::SetIsMultiplayer(true);
  OpenThrough(MultiplayerWindow);
}

void MainMenuUI::Settings() { OpenThrough(SettingsWindow); }
void MainMenuUI::Leader() { OpenThrough(LeaderWindow); }
void MainMenuUI::Avatar() { OpenThrough(AvatarWindow); }
void MainMenuUI::Quit() { engine::Application::Quit(); }

}  // namespace ui
