#include "scenes/OnlineMeeting.h"

#include "lobby/InRoomUI.h"
#include "lobby/LobbyManager.h"
#include "lobby/LobbyServers.h"
#include "lobby/LobbyWindow.h"
#include "lobby/RoomListUI.h"
#include "lobby/RoomProtocol.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/engine/ui/UI.h"
#include "platform/kit/data/PlayerProfile.h"
#include "platform/kit/data/WorldLoading.h"
#include "settings/AssetDatabase.h"
#include "settings/CarPreset.h"
#include "ui/WindowsController.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkService.h"
#include "scenes/RaceSession.h"
#include "settings/B.h"
#include "settings/MultiplayerSettings.h"
#include "settings/TrackPreset.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

namespace scenes {
namespace {

// The asset name of the first multiplayer track, the track of a room that names none.
std::optional<std::string> FirstMultiplayerTrack() {
  GameBalance::MultiplayerSettings* settings = GameBalance::B::MultiplayerSettings();
  if (!settings || settings->AvailableTracksForMultiplayer().empty()) return std::nullopt;
  return settings->AvailableTracksForMultiplayer().front()->name();
}

// How long (network time) a player waits for the room list to show the named room before it
// makes the room itself.
constexpr std::uint64_t kListingWaitMs = 500;

}  // namespace

// The lobby window in the session's game, with the window system, a main window it goes back
// to, and a stand-in for the car window (whose choice the meeting reports as the window would).
struct OnlineMeeting::Windows {
  lobby::LobbyWindow lobby;
  ui::WindowsController* windows = nullptr;
  ui::SimpleWindow* carWindow = nullptr;

  lobby::InRoomUI* Screen() const {
    if (lobby.inRoom->gameObject().activeSelf()) return lobby.inRoom;
    if (lobby.inRandomRoom->gameObject().activeSelf()) return lobby.inRandomRoom;
    return nullptr;
  }
};

OnlineMeeting::OnlineMeeting(RaceSession& session, net::ConnectionSettings connection, std::string nickName,
                             MeetingPlan plan)
    : m_Session(session), m_Connection(std::move(connection)), m_NickName(std::move(nickName)), m_Plan(std::move(plan)) {
  engine::ContextScope scope(m_Session.Context());
  Client().AddCallbackTarget(this);
  engine::World& world = engine::World::Current();
  engine::GameObject& canvas = engine::UIFactory::CreateCanvas(world, "LobbyCanvas");
  if (!engine::EventSystem::current()) engine::UIFactory::CreateEventSystem(world);
  auto window = [&](const char* name) {
    engine::GameObject& go = engine::UIFactory::CreateObject(canvas.transform(), name);
    ui::SimpleWindow& w = go.AddComponent<ui::SimpleWindow>();
    w.DellayFirstShow = 0.0f;
    return &w;
  };
  m_Windows = std::make_unique<Windows>();
  ui::SimpleWindow* main = window("MainMenu");
  m_Windows->carWindow = window("CarWindow");
  m_Windows->lobby = lobby::BuildLobbyWindow(canvas.transform());
  for (lobby::InRoomUI* screen : {m_Windows->lobby.inRoom, m_Windows->lobby.inRandomRoom}) {
    screen->SelectCarMenuUI = engine::Ref<ui::Window>(m_Windows->carWindow);
    screen->MinimumPlayersForStart = std::max(2, m_Plan.minPlayers);
  }
  m_Windows->windows = &world.CreateObject("WindowsController").AddComponent<ui::WindowsController>();
  m_Windows->windows->MainWindow = engine::Ref<ui::Window>(main);
}

OnlineMeeting::~OnlineMeeting() {
  engine::ContextScope scope(m_Session.Context());
  Client().RemoveCallbackTarget(this);
}

net::Client& OnlineMeeting::Client() const { return net::NetworkService::Current(); }

bool OnlineMeeting::Connect() {
  engine::ContextScope scope(m_Session.Context());
  // The lobby names the player on the service after the profile's nickname.
  if (kit::PlayerProfile::NickName() != m_NickName) kit::PlayerProfile::SetNickName(m_NickName);
  lobby::LobbyServers::Use(m_Connection);
  if (m_Connection.regions.empty()) {
    m_Error = fmt::format("{0}: could not start connecting", m_NickName);
    return false;
  }
  // The main menu's online button.
  kit::WorldLoading::SetIsMultiplayer(true);
  m_Windows->windows->OpenWindow(m_Windows->lobby.manager);
  return true;
}

bool OnlineMeeting::Connected() const {
  engine::ContextScope scope(m_Session.Context());
  return Client().InRoom() || (m_Windows->lobby.roomList->Connected && Client().InLobby());
}

bool OnlineMeeting::InRoom() const {
  engine::ContextScope scope(m_Session.Context());
  return Client().InRoom();
}

int OnlineMeeting::RoomPlayerCount() const {
  engine::ContextScope scope(m_Session.Context());
  const net::Room* room = Client().CurrentRoom();
  return room ? room->PlayerCount() : 0;
}

void OnlineMeeting::FollowClock(const net::Clock* clock) {
  engine::ContextScope scope(m_Session.Context());
  Client().SetSimulatedClock(clock);
}

std::uint64_t OnlineMeeting::NetworkTimeMs() const {
  engine::ContextScope scope(m_Session.Context());
  return Client().ServerTimeMs();
}

bool OnlineMeeting::HeardWithin(std::uint64_t ms) const {
  engine::ContextScope scope(m_Session.Context());
  return Client().IsConnected() && Client().MsSinceHeard() <= ms;
}

std::string OnlineMeeting::LostCause() const {
  engine::ContextScope scope(m_Session.Context());
  const net::DisconnectCause cause = Client().LastDisconnectCause();
  if (Client().IsConnected() || cause == net::DisconnectCause::None) return {};
  return std::string(DisconnectCauseName(cause));
}

void OnlineMeeting::FindRoom() {
  engine::ContextScope scope(m_Session.Context());
  if (m_Searching || Client().InRoom() || Client().State() == net::ClientState::Joining) return;
  m_Searching = true;
  m_SearchSince = Client().ServerTimeMs();
  LookForRoom();
}

// The room list's controls: the named room's row (the room is made when the list does not show
// it within a moment), or the random-room button.
void OnlineMeeting::LookForRoom() {
  if (Client().InRoom() || Client().State() == net::ClientState::Joining) return;
  if (m_JoinNamedRoom) {
    m_JoinNamedRoom = false;
    Client().JoinRoom(m_Plan.room);
    m_Searching = false;
    return;
  }
  lobby::RoomListUI& list = *m_Windows->lobby.roomList;
  if (!list.Connected) return;
  if (m_Plan.room.empty()) {
    if (list.ConnectToRandomRoomButton->IsInteractable()) {
      list.ConnectToRandomRoomButton->Press();
      m_Searching = false;
    }
    return;
  }
  for (const auto& row : list.RoomItems)
    if (row && row->gameObject().activeSelf() && row->Room && row->Room->name == m_Plan.room) {
      row->OnClickButton->Press();
      m_Searching = false;
      return;
    }
  if (Client().ServerTimeMs() < m_SearchSince + kListingWaitMs) return;
  engine::Log::Info("{0}: no room \"{1}\" listed; creating it", m_NickName, m_Plan.room);
  CreateRoom();
  m_Searching = false;
}

// A room of the plan's name (the room list's create button names rooms at random).
void OnlineMeeting::CreateRoom() {
  GameBalance::MultiplayerSettings* settings = GameBalance::B::MultiplayerSettings();
  if (!settings) {
    m_Error = "no multiplayer settings";
    return;
  }
  const auto options = m_Plan.track.empty()
                           ? lobby::RoomProtocol::NormalRoomOptions(Client().NickName(), *settings)
                           : lobby::RoomProtocol::NormalRoomOptions(Client().NickName(), m_Plan.track, settings->MaxPlayersInRoom());
  if (!options) {
    m_Error = "no tracks for online races";
    return;
  }
  Client().CreateRoom(m_Plan.room, *options);
}

void OnlineMeeting::Step() {
  engine::ContextScope scope(m_Session.Context());
  if (m_Began || Failed()) return;
  engine::World::Current().Step(RaceRun::kFrameSeconds);
  // The race is followed from here rather than inside the service's callback.
  if (Client().InRoom()) m_Searching = false;
  if (m_StartReceived && !Failed()) BeginRace();
  else if (m_Searching) LookForRoom();
  else if (Client().InRoom()) OnRoomScreen();
}

// The room screen: the car (as the car window reports it), the track, then ready.
void OnlineMeeting::OnRoomScreen() {
  lobby::InRoomUI* screen = m_Windows->Screen();
  if (!screen) return;
  if (!m_CarChosen) {
    if (m_Windows->windows->CurrentWindow() != m_Windows->carWindow) return;
    const auto car = GameBalance::AssetDatabase::Current().Find<GameBalance::CarPreset>(m_Session.CarName());
    screen->OnSelectCar(car.get());
    m_CarChosen = true;
    return;
  }
  if (m_Windows->windows->CurrentWindow() != m_Windows->lobby.manager) return;
  const net::Player* local = Client().LocalPlayer();
  if (!local || lobby::RoomProtocol::GetCarName(*local) != m_Session.CarCaption()) return;
  if (!m_TrackChosen) {
    m_TrackChosen = true;
    const auto track = m_Plan.track.empty() ? nullptr
                                            : GameBalance::AssetDatabase::Current().Find<GameBalance::TrackPreset>(m_Plan.track);
    if (track && (screen->IsRandomRoom() || screen->IsMaster())) screen->OnSelectTrack(track.get());
    return;
  }
  if (m_Announced || lobby::RoomProtocol::GetIsReady(*local).value_or(false)) return;
  if (!screen->ReadyButton->IsInteractable()) return;
  screen->ReadyButton->Press();
  m_Announced = true;
}

void OnlineMeeting::Service() {
  engine::ContextScope scope(m_Session.Context());
  Client().Service();
}

void OnlineMeeting::OnJoinRoomFailed(net::ErrorCode code, const std::string& message) {
  if (code != net::ErrorCode::RoomNotFound) {  // full, closed (racing already) or refused
    m_Error = fmt::format("{0}: cannot join room \"{1}\": {2}", m_NickName, m_Plan.room, message);
    return;
  }
  engine::Log::Info("{0}: room \"{1}\" went ({2}); creating it", m_NickName, m_Plan.room, message);
  CreateRoom();
}

void OnlineMeeting::OnCreateRoomFailed(net::ErrorCode code, const std::string& message) {
  if (code == net::ErrorCode::RoomExists && !m_Plan.room.empty()) {  // another player made it meanwhile
    m_JoinNamedRoom = true;
    m_Searching = true;
    return;
  }
  m_Error = fmt::format("{0}: could not create the room: {1}", m_NickName, message);
}

void OnlineMeeting::OnDisconnected(net::DisconnectCause cause) {
  if (m_Began) return;  // the race handles its own lost connection
  m_Error = fmt::format("{0}: disconnected ({1})", m_NickName, DisconnectCauseName(cause));
}

void OnlineMeeting::OnEvent(const net::EventData& event) {
  if (event.code != lobby::RoomProtocol::StartGame || m_Began) return;
  const net::Room* room = Client().CurrentRoom();
  if (!room || event.sender != room->masterClientId) {
    engine::Log::Warning("{0}: a start event from player {1}, who is not the room's master, ignored", m_NickName,
                         event.sender);
    return;
  }
  m_StartReceived = true;
}

void OnlineMeeting::BeginRace() {
  const net::Room* room = Client().CurrentRoom();
  std::optional<std::string> track = room ? lobby::RoomProtocol::GetRoomTrack(room->customProperties) : std::nullopt;
  if (!track) track = FirstMultiplayerTrack();
  if (!track || !m_Session.SetTrack(*track)) {
    m_Error = fmt::format("{0}: cannot race on the room's track: {1}", m_NickName, m_Session.Error());
    return;
  }
  // The room screen's start asked the loading screen for the race already.
  m_Session.BeginLoaded();
  m_Began = true;
}

}  // namespace scenes
