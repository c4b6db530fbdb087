#include "scenes/OnlineMeeting.h"

#include "lobby/CustomPropertyExtentions.h"
#include "lobby/RoomProtocol.h"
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

}  // namespace

OnlineMeeting::OnlineMeeting(RaceSession& session, net::ConnectionSettings connection, std::string nickName,
                             MeetingPlan plan)
    : m_Session(session), m_Connection(std::move(connection)), m_NickName(std::move(nickName)), m_Plan(std::move(plan)) {
  engine::ContextScope scope(m_Session.Context());
  Client().AddCallbackTarget(this);
}

OnlineMeeting::~OnlineMeeting() {
  engine::ContextScope scope(m_Session.Context());
  Client().RemoveCallbackTarget(this);
}

net::Client& OnlineMeeting::Client() const { return net::NetworkService::Current(); }

bool OnlineMeeting::Connect() {
  engine::ContextScope scope(m_Session.Context());
  Client().SetNickName(m_NickName);
  if (!Client().Connect(m_Connection)) {
    m_Error = fmt::format("{0}: could not start connecting", m_NickName);
    return false;
  }
  return true;
}

bool OnlineMeeting::Connected() const {
  engine::ContextScope scope(m_Session.Context());
  return Client().IsConnectedAndReady();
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
  if (m_Searching || Client().InRoom()) return;
  m_Searching = true;
  const bool asked = m_Plan.room.empty() ? Client().JoinRandomRoom(lobby::RoomProtocol::RandomRoomFilter())
                                         : Client().JoinRoom(m_Plan.room);
  if (!asked) m_Error = fmt::format("{0}: could not look for a room", m_NickName);
}

void OnlineMeeting::CreateRoom() {
  GameBalance::MultiplayerSettings* settings = GameBalance::B::MultiplayerSettings();
  if (!settings) {
    m_Error = "no multiplayer settings";
    return;
  }
  if (m_Plan.room.empty()) {
    Client().CreateRoom(lobby::RoomProtocol::NewRoomName(), lobby::RoomProtocol::RandomRoomOptions(*settings));
    return;
  }
  const auto options = m_Plan.track.empty()
                           ? lobby::RoomProtocol::NormalRoomOptions(m_NickName, *settings)
                           : lobby::RoomProtocol::NormalRoomOptions(m_NickName, m_Plan.track, settings->MaxPlayersInRoom());
  if (!options) {
    m_Error = "no tracks for online races";
    return;
  }
  Client().CreateRoom(m_Plan.room, *options);
}

void OnlineMeeting::Step() {
  engine::ContextScope scope(m_Session.Context());
  if (m_Began || Failed()) return;
  Client().Service();
  // The race begins here rather than inside the service's callback, which a scene load there
  // would pull the ground from under.
  if (m_StartReceived && !Failed()) BeginRace();
  else if (Client().InRoom()) StartWhenAllReady();
}

void OnlineMeeting::Service() {
  engine::ContextScope scope(m_Session.Context());
  Client().Service();
}

void OnlineMeeting::OnJoinedRoom() {
  const net::Player* local = Client().LocalPlayer();
  if (!local) return;
  // The car this player races with, for the others' lists and paint.
  const bool written = lobby::CustomPropertyExtentions::SetCustomProperties(
      Client(), *local,
      {lobby::RoomProtocol::CarNameValue(m_Session.CarCaption()),
       lobby::RoomProtocol::CarColorIndexValue(m_Session.ColorIndex()), lobby::RoomProtocol::IsReadyValue(true)});
  if (!written) m_Error = fmt::format("{0}: could not tell the room its car", m_NickName);
  m_Announced = written;
}

void OnlineMeeting::OnJoinRoomFailed(net::ErrorCode code, const std::string& message) {
  if (code != net::ErrorCode::RoomNotFound) {  // full, closed (racing already) or refused
    m_Error = fmt::format("{0}: cannot join room \"{1}\": {2}", m_NickName, m_Plan.room, message);
    return;
  }
  engine::Log::Info("{0}: no room \"{1}\" to join ({2}); creating it", m_NickName, m_Plan.room, message);
  CreateRoom();
}

void OnlineMeeting::OnJoinRandomFailed(net::ErrorCode, const std::string&) {
  engine::Log::Info("{0}: no free random room; creating one", m_NickName);
  CreateRoom();
}

void OnlineMeeting::OnCreateRoomFailed(net::ErrorCode, const std::string& message) {
  m_Error = fmt::format("{0}: could not create the room: {1}", m_NickName, message);
}

void OnlineMeeting::OnDisconnected(net::DisconnectCause cause) {
  if (m_Began) return;  // the race handles its own lost connection
  m_Error = fmt::format("{0}: disconnected ({1})", m_NickName, DisconnectCauseName(cause));
}

void OnlineMeeting::StartWhenAllReady() {
  if (m_StartSent || !Client().IsMasterClient()) return;
  const net::Room* room = Client().CurrentRoom();
  if (!room || room->PlayerCount() < std::max(2, m_Plan.minPlayers)) return;
  const bool allReady = std::all_of(room->players.begin(), room->players.end(), [](const auto& entry) {
    return lobby::RoomProtocol::GetIsReady(entry.second).value_or(false);
  });
  if (!allReady) return;
  const std::optional<std::string> track = lobby::RoomProtocol::GetRoomTrack(room->customProperties);
  if (!m_Plan.track.empty() && track != m_Plan.track) {
    Client().SetRoomProperties({{lobby::RoomProtocol::TrackName, m_Plan.track}});
  } else if (!track) {
    if (const std::optional<std::string> first = FirstMultiplayerTrack())
      Client().SetRoomProperties({{lobby::RoomProtocol::TrackName, *first}});
  }
  Client().SetRoomOpen(false);
  m_StartSent = lobby::RoomProtocol::RaiseStartGame(Client());
  if (!m_StartSent) m_Error = fmt::format("{0}: could not start the race", m_NickName);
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
  m_Session.Begin();
  m_Began = true;
}

}  // namespace scenes
