/*
 * Walks the menu windows as a small state machine, one step for each Frame call. Frame looks the
 * windows up afresh from the current world and hands over to the handler of the current step,
 * which acts only while its window is the current one. Offline the steps run MainMenu, Track, Car,
 * Done. Online, MainMenu leads to Lobby, which lasts until the race has loaded and borrows the car
 * handler here for the room's car window. A press that is refused leaves the step as it was, so
 * the next frame tries again, and Fail ends the run from any handler.
 */
#include "scenes/MenuAutopilot.h"

#include "platform/engine/World.h"
#include "platform/engine/ui/Button.h"
#include "platform/kit/data/PlayerProfile.h"
#include "scenes/MainMenuScene.h"
#include "settings/CarPreset.h"
#include "settings/TrackPreset.h"
#include "ui/CarSetColorUI.h"
#include "ui/MainMenuUI.h"
#include "ui/SelectCarMenuUI.h"
#include "ui/SelectTrackUI.h"
#include "ui/WindowsController.h"

#include <fmt/format.h>

namespace scenes {
namespace {

// Presses the button when a player could (interactable, on a shown window).
bool Press(engine::Button* button) {
  if (!button || !button->IsInteractable()) return false;
  button->Press();
  return true;
}

// A window that exists but is not the current one gets no presses. A null controller or window
// answers false, so callers may dereference the window once this has answered true.
bool Current(const MainMenuObjects& menu, const ui::Window* window) {
  return menu.windows && window && menu.windows->CurrentWindow() == window;
}

constexpr int kMostSteps = 64;  // more arrow presses than any list has entries

}  // namespace

MenuAutopilot::MenuAutopilot(MenuChoice choice) : m_Choice(std::move(choice)) {
  // Reads the member because the parameter has already been moved from. From here on, a non-null
  // m_Lobby is what marks the run as online.
  if (m_Choice.lobby) m_Lobby = std::make_unique<LobbyAutopilot>(*m_Choice.lobby);
}

void MenuAutopilot::Fail(std::string error) {
  m_Error = std::move(error);
  m_Step = Step::Failed;
}

void MenuAutopilot::Frame() {
  // Has to come before the menu lookup: that lookup returns early when the menu is not loaded, and
  // the step would then stay at Lobby with the race already up.
  if (m_Step == Step::Lobby && m_Lobby->RaceLoaded()) {
    m_Step = Step::Done;
    return;
  }
  const MainMenuObjects menu = MainMenuObjects::Find(engine::World::Current());
  if (!menu.Loaded()) return;
  switch (m_Step) {
    case Step::MainMenu:
      if (Current(menu, menu.mainMenu) &&
          Press(m_Lobby ? menu.mainMenu->StartMultiplayerButton.Get() : menu.mainMenu->StartGameButton.Get())) {
        ++m_Presses;
        m_Step = m_Lobby ? Step::Lobby : Step::Track;
        m_Stepped = 0;
      }
      return;
    case Step::Lobby:
      OnLobby();
      return;
    case Step::Track:
      if (Current(menu, menu.tracks)) OnTrackWindow();
      return;
    case Step::Car:
      if (Current(menu, menu.cars)) OnCarWindow();
      return;
    case Step::Done:
    case Step::Failed:
      return;
  }
}

void MenuAutopilot::OnTrackWindow() {
  ui::SelectTrackUI* window = MainMenuObjects::Find(engine::World::Current()).tracks;
  const GameBalance::TrackPreset* track = window->SelectedTrack;
  if (!track) return Fail("the track window shows no track");
  if (!m_Choice.track.empty() && track->name() != m_Choice.track) {
    if (++m_Stepped > kMostSteps) return Fail(fmt::format("track \"{0}\" is not in the track window", m_Choice.track));
    if (Press(window->NextTrackButton.Get())) ++m_Presses;
    return;
  }
  engine::Button* select = window->selectButton();
  // A purchase leaves the step at Track, so a later frame enters this method again, finds the
  // track unlocked and goes on to the choosing press below.
  if (!track->IsUnlocked()) {
    if (!m_Choice.buy || !track->CanUnlock())
      return Fail(fmt::format("track \"{0}\" is locked; it costs {1} and {2} is held", track->name(), track->GetPrice(),
                              kit::PlayerProfile::Money()));
    if (Press(select)) ++m_Presses;  // buys: the same button then chooses
    return;
  }
  if (Press(select)) {
    ++m_Presses;
    m_Step = Step::Car;
    m_Stepped = 0;
  }
}

void MenuAutopilot::OnCarWindow() {
  ui::SelectCarMenuUI* window = MainMenuObjects::Find(engine::World::Current()).cars;
  const GameBalance::CarPreset* car = window->SelectedCar;
  if (!car) return Fail("the car window shows no car");
  // The order is car, paint, purchase, choice, with a return after each stage, so one call makes
  // at most one press. The swatch is looked up only once the wanted car shows, since it depends on
  // the car in the window.
  if (!m_Choice.car.empty() && car->name() != m_Choice.car) {
    if (++m_Stepped > kMostSteps) return Fail(fmt::format("car \"{0}\" is not in the car window", m_Choice.car));
    if (Press(window->SetNextCarButton.Get())) ++m_Presses;
    return;
  }
  if (m_Choice.color && !m_Painted) {
    ui::CarSetColorUI* colors = window->CarSetColorPanel.Get();
    // A negative colour becomes a huge index in this cast, so the one size test below rejects it
    // too: with 5 swatches, both 5 and -1 end in the failure.
    const std::size_t index = static_cast<std::size_t>(*m_Choice.color);
    ui::ColorPresentUI* swatch = colors && index < colors->Colors.size() ? colors->Colors[index].Get() : nullptr;
    if (!swatch) return Fail(fmt::format("car \"{0}\" shows no paint swatch {1}", car->name(), *m_Choice.color));
    if (Press(swatch->GetButton())) {
      ++m_Presses;
      // Set only when the press went through. Until then each frame retries the swatch, and
      // afterwards it is not pressed again.
      m_Painted = true;
    }
    return;
  }
  engine::Button* select = window->selectButton();
  if (!car->IsUnlocked()) {
    if (!m_Choice.buy || !car->CanUnlock())
      return Fail(fmt::format("car \"{0}\" is locked; it costs {1} and {2} is held", car->name(), car->GetPrice(),
                              kit::PlayerProfile::Money()));
    if (Press(select)) ++m_Presses;
    return;
  }
  if (Press(select)) {
    ++m_Presses;
    if (!m_Lobby) {
      m_Step = Step::Done;
      return;
    }
    // Online the step stays at Lobby. This flag stops OnLobby from answering the car window a
    // second time, and the lobby autopilot is told so that it can go on with the room.
    m_CarChosen = true;
    m_Stepped = 0;
    m_Lobby->CarChosen();
  }
}

// The lobby window, and the car and track windows its room screen opens.
void MenuAutopilot::OnLobby() {
  const MainMenuObjects menu = MainMenuObjects::Find(engine::World::Current());
  // An open car or track window uses up the frame, so the lobby autopilot does not run while one
  // of them still needs an answer.
  if (!m_CarChosen && Current(menu, menu.cars)) return OnCarWindow();
  if (!m_Lobby->WantedTrack().empty() && Current(menu, menu.tracks)) return OnRoomTrackWindow();
  m_Lobby->Frame(menu);
  if (m_Lobby->Failed()) Fail(m_Lobby->Error());
}

// The room's track in the track window: its arrows until the track shows, then its choice.
void MenuAutopilot::OnRoomTrackWindow() {
  ui::SelectTrackUI* window = MainMenuObjects::Find(engine::World::Current()).tracks;
  GameBalance::TrackPreset* track = window->SelectedTrack;
  if (!track) return Fail("the track window shows no track");
  if (track->name() != m_Lobby->WantedTrack()) {
    if (++m_Stepped > kMostSteps) return Fail(fmt::format("track \"{0}\" is not in the track window", m_Lobby->WantedTrack()));
    if (Press(window->NextTrackButton.Get())) ++m_Presses;
    return;
  }
  engine::Button* select = window->selectButton();
  if (track->IsUnlocked()) {
    if (!Press(select)) return;
  } else {
    // Pressing the button on a locked track would go for the purchase, so the track is handed to
    // the window's own select action instead. The button must still be active and the action set;
    // otherwise the next frame tries again.
    if (!select || !select->gameObject().activeInHierarchy() || !window->OnSelectTrackAction) return;
    // Works on a copy, so the callable stays alive while it runs even if the call replaces or
    // clears the window's member.
    const auto report = window->OnSelectTrackAction;
    report(track);
  }
  ++m_Presses;
  m_Stepped = 0;
  m_Lobby->TrackChosen();
}

}  // namespace scenes
