#include "scenes/LobbyAutopilot.h"

#include "lobby/InRoomUI.h"
#include "lobby/LobbyManager.h"
#include "lobby/RoomListUI.h"
#include "lobby/RoomProtocol.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/InputField.h"
#include "platform/kit/data/PlayerProfile.h"
#include "platform/kit/data/WorldLoading.h"
#include "platform/net/Client.h"
#include "platform/net/NetworkService.h"
#include "race/GameController.h"
#include "scenes/MainMenuScene.h"
#include "settings/CarPreset.h"
#include "ui/MessageBox.h"
#include "ui/WindowsController.h"

#include <fmt/format.h>

#include <algorithm>

namespace scenes {
namespace {

// How long (network time) the list may take to show the named room before this player makes it.
constexpr std::uint64_t kListingWaitMs = 500;
// Frames a start of the room's master may take to bring up the race scene.
constexpr int kFramesToLoadStart = 50;

net::Client& Service() { return net::NetworkService::Current(); }

bool Press(engine::Button* button) {
  if (!button || !button->IsInteractable() || !button->gameObject().activeInHierarchy()) return false;
  button->Press();
  return true;
}

lobby::LobbyManager* Lobby(const MainMenuObjects& menu) { return dynamic_cast<lobby::LobbyManager*>(menu.multiplayer); }

lobby::InRoomUI* ShownScreen(lobby::LobbyManager& lobby) {
  for (lobby::InRoomUI* screen : {lobby.InRoomHolder.Get(), lobby.InRandomRoomHolder.Get()})
    if (screen && screen->gameObject().activeSelf()) return screen;
  return nullptr;
}

}  // namespace

LobbyAutopilot::LobbyAutopilot(LobbyChoice choice) : m_Choice(std::move(choice)), m_SearchAllowed(m_Choice.searchAtOnce) {
  std::shared_ptr<net::Client> client = engine::Context().Get<net::NetworkService>().Handle().lock();
  if (client) client->AddCallbackTarget(this);
  m_Client = client;
}

LobbyAutopilot::~LobbyAutopilot() {
  if (auto client = m_Client.lock()) client->RemoveCallbackTarget(this);
}

void LobbyAutopilot::Fail(const std::string& what) {
  if (m_Error.empty()) m_Error = fmt::format("{0}: {1}", Service().NickName(), what);
}

bool LobbyAutopilot::RaceLoaded() const { return race::GameController::Instance() != nullptr; }

void LobbyAutopilot::Frame(const MainMenuObjects& menu) {
  if (Failed()) return;
  lobby::LobbyManager* lobby = Lobby(menu);
  if (!lobby) return Fail("the main menu has no lobby window");
  if (m_FramesSinceStart >= 0 && ++m_FramesSinceStart > kFramesToLoadStart) {
    const net::Room* room = Service().CurrentRoom();
    const std::optional<std::string> track = room ? lobby::RoomProtocol::GetRoomTrack(room->customProperties) : std::nullopt;
    return Fail(fmt::format("cannot race on the room's track \"{0}\"", track.value_or("")));
  }
  switch (m_Step) {
    case Step::Region: return OnRegion(menu);
    case Step::RoomList: return OnRoomList(menu);
    case Step::Joining:
      if (Service().InRoom()) m_Step = Step::Room;
      return;
    case Step::Room: return OnRoomScreen(menu);
  }
}

// The room list's region drop-down: the wanted entry, chosen as the user chooses it (which
// stores it and reconnects), unless it is the one shown.
void LobbyAutopilot::OnRegion(const MainMenuObjects& menu) {
  lobby::LobbyManager& lobby = *Lobby(menu);
  for (lobby::InRoomUI* screen : {lobby.InRoomHolder.Get(), lobby.InRandomRoomHolder.Get()})
    if (screen) screen->MinimumPlayersForStart = std::max(2, m_Choice.minPlayers);
  lobby::RoomListUI* list = lobby.RoomListHolder.Get();
  if (!list || !list->gameObject().activeInHierarchy() || !list->ServerList) return;
  if (ui::MessageBox* box = ui::MessageBox::ActiveMessageBox()) {
    Press(box->CancelButton.Get());  // a stored region the servers lack: the choice below mends it
    return;
  }
  if (m_Choice.region) {
    const auto it = std::find(list->Tokens.begin(), list->Tokens.end(), *m_Choice.region);
    if (it == list->Tokens.end()) return Fail(fmt::format("region \"{0}\" is not in the region list", *m_Choice.region));
    const int index = static_cast<int>(it - list->Tokens.begin());
    engine::Dropdown& servers = *list->ServerList;
    // Also when the entry shows already but the profile holds another token (one no entry has).
    if (servers.value() != index || kit::PlayerProfile::ServerToken() != *m_Choice.region) {
      // Not while a connection is being made: the choice reconnects.
      const net::Client& client = Service();
      if (client.State() != net::ClientState::Disconnected && !list->Connected) return;
      if (!servers.IsExpanded()) return servers.Show();
      servers.Choose(index);
    }
  }
  m_Step = Step::RoomList;
}

void LobbyAutopilot::SearchAgain() {
  m_Step = Step::RoomList;
  m_SearchSince.reset();
}

// The named room's row, else (after a moment) the name typed and the create button; or the
// random-room button.
void LobbyAutopilot::OnRoomList(const MainMenuObjects& menu) {
  lobby::RoomListUI* list = Lobby(menu)->RoomListHolder.Get();
  if (!list || !list->Connected) return;
  if (ui::MessageBox* box = ui::MessageBox::ActiveMessageBox()) {
    Press(box->CancelButton.Get());  // the failure it reports is handled already
    return;
  }
  if (!m_SearchAllowed || Service().State() == net::ClientState::Joining) return;
  if (m_Choice.room.empty()) {
    if (Press(list->ConnectToRandomRoomButton.Get())) m_Step = Step::Joining;
    return;
  }
  if (!m_CreateNow)
    for (const auto& row : list->RoomItems)
      if (row && row->gameObject().activeSelf() && row->Room && row->Room->name == m_Choice.room) {
        if (Press(row->OnClickButton.Get())) m_Step = Step::Joining;
        return;
      }
  const std::uint64_t now = Service().ServerTimeMs();
  if (!m_SearchSince) m_SearchSince = now;
  if (!m_CreateNow && now < *m_SearchSince + kListingWaitMs) return;
  engine::InputField* name = list->RoomNameField.Get();
  if (!name) return Fail("the room list has no field for a room's name");
  if (name->text() != m_Choice.room) {
    name->SetText(m_Choice.room);
    return;
  }
  if (!Press(list->CreateRoomButton.Get())) return;
  engine::Log::Info("{0}: no room \"{1}\" listed; creating it", Service().NickName(), m_Choice.room);
  m_CreateNow = false;
  m_Step = Step::Joining;
}

// After the car window: the track (set or voted) through the track window, then ready.
void LobbyAutopilot::OnRoomScreen(const MainMenuObjects& menu) {
  lobby::LobbyManager& lobby = *Lobby(menu);
  lobby::InRoomUI* screen = ShownScreen(lobby);
  if (!screen || !m_CarChosen || !menu.windows || menu.windows->CurrentWindow() != &lobby) return;
  const net::Player* local = Service().LocalPlayer();
  const GameBalance::CarPreset* car = kit::WorldLoading::PlayerCar();
  if (!local || !car || lobby::RoomProtocol::GetCarName(*local) != car->CarCaption()) return;  // not landed yet
  const bool choosesTrack = !m_Choice.track.empty() && (screen->IsRandomRoom() || screen->IsMaster());
  if (choosesTrack && !m_TrackChosen) {
    if (!m_TrackAsked && Press(screen->SelectTrackButton.Get())) m_TrackAsked = true;
    return;
  }
  if (m_ReadyPressed || lobby::RoomProtocol::GetIsReady(*local).value_or(false)) return;
  if (Press(screen->ReadyButton.Get())) m_ReadyPressed = true;
}

void LobbyAutopilot::OnJoinRoomFailed(net::ErrorCode code, const std::string& message) {
  if (m_Choice.room.empty()) return;
  if (code != net::ErrorCode::RoomNotFound)  // full, closed (racing already) or refused
    return Fail(fmt::format("cannot join room \"{0}\": {1}", m_Choice.room, message));
  engine::Log::Info("{0}: room \"{1}\" went ({2}); creating it", Service().NickName(), m_Choice.room, message);
  SearchAgain();
  m_CreateNow = true;
}

void LobbyAutopilot::OnCreateRoomFailed(net::ErrorCode code, const std::string& message) {
  // Another player made the room meanwhile: its row shows soon. A second time it is a room
  // the list does not show (full or racing).
  if (code == net::ErrorCode::RoomExists && !m_Choice.room.empty() && !m_FoundTaken) {
    m_FoundTaken = true;
    return SearchAgain();
  }
  Fail(fmt::format("could not create the room: {0}", message));
}

void LobbyAutopilot::OnJoinRandomFailed(net::ErrorCode code, const std::string& message) {
  if (code == net::ErrorCode::NoMatchFound) return;  // the lobby makes a random room
  Fail(fmt::format("cannot join a random room: {0}", message));
}

void LobbyAutopilot::OnEvent(const net::EventData& event) {
  const net::Room* room = Service().CurrentRoom();
  if (event.code == lobby::RoomProtocol::StartGame && room && event.sender == room->masterClientId &&
      m_FramesSinceStart < 0)
    m_FramesSinceStart = 0;
}

}  // namespace scenes
