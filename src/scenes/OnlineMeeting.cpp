/*
 * Takes one online player from the main menu to a loaded race by stepping a RaceSession through
 * its menus while listening to the network client for a lost connection. Connect prepares the
 * profile and the server settings and begins the session, FindRoom releases the room search, and
 * Step runs the session until it leaves the menu, when BeginRace takes over the loaded track. The
 * client, profile and loading data belong to the current context, so methods open a ContextScope
 * on the session before touching them. A non-empty m_Error ends the meeting and m_Began completes
 * it.
 */
#include "scenes/OnlineMeeting.h"

#include "lobby/LobbyServers.h"
#include "platform/engine/GameContext.h"
#include "platform/kit/data/PlayerProfile.h"
#include "platform/kit/data/WorldLoading.h"
#include "platform/net/NetworkService.h"
#include "scenes/MenuAutopilot.h"
#include "scenes/RaceSession.h"
#include "settings/TrackPreset.h"
#include "ui/UITemplates.h"

#include <fmt/format.h>

namespace scenes {

OnlineMeeting::OnlineMeeting(RaceSession& session, net::ConnectionSettings connection, std::string nickName,
                             MeetingPlan plan)
    : m_Session(session), m_Connection(std::move(connection)), m_NickName(std::move(nickName)), m_Plan(std::move(plan)) {
  engine::ContextScope scope(m_Session.Context());
  Client().AddCallbackTarget(this);
}

OnlineMeeting::~OnlineMeeting() {
  engine::ContextScope scope(m_Session.Context());
  // The client was given a plain pointer to this object, so it must be withdrawn before the object
  // goes. The session has to outlive the meeting, because its context is needed here.
  Client().RemoveCallbackTarget(this);
}

net::Client& OnlineMeeting::Client() const { return net::NetworkService::Current(); }

bool OnlineMeeting::Connect() {
  engine::ContextScope scope(m_Session.Context());
  if (m_Connection.regions.empty()) {
    m_Error = fmt::format("{0}: could not start connecting", m_NickName);
    return false;
  }
  // The lobby names the player on the service after the profile's nickname.
  if (kit::PlayerProfile::NickName() != m_NickName) kit::PlayerProfile::SetNickName(m_NickName);
  // The server settings and the message box templates are in place before the session begins,
  // since the lobby relies on both. m_SearchAllowed is passed along, so a FindRoom made before
  // Connect is not lost.
  lobby::LobbyServers::Use(m_Connection);
  ui::InstallUITemplates();  // the lobby's message boxes
  m_Session.BeginAtLobby(LobbyChoice{m_Plan.room, m_Plan.region, m_Plan.track, m_Plan.minPlayers, m_SearchAllowed});
  return true;
}

bool OnlineMeeting::Connected() const {
  engine::ContextScope scope(m_Session.Context());
  // Being in a room is enough by itself. Outside one, the client must be both ready and in the
  // lobby, so a connection that is still being set up answers false.
  return Client().InRoom() || (Client().IsConnectedAndReady() && Client().InLobby());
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
  // The live connection is tested as well as the cause, so a cause left over from an earlier drop
  // is not reported after a reconnect.
  if (Client().IsConnected() || cause == net::DisconnectCause::None) return {};
  return std::string(DisconnectCauseName(cause));
}

void OnlineMeeting::FindRoom() {
  // The flag serves a session that has yet to begin; a lobby autopilot that is already running has
  // to be told directly.
  m_SearchAllowed = true;
  if (MenuAutopilot* pilot = m_Session.MenuPilot(); pilot && pilot->Lobby()) pilot->Lobby()->AllowRoomSearch();
}

void OnlineMeeting::Step() {
  if (m_Began || Failed()) return;
  m_Session.Step();
  // Checked before InMenu, so a session that failed is not taken for one that has loaded its race.
  if (!m_Session.Error().empty()) {
    m_Error = m_Session.Error();
    return;
  }
  if (!m_Session.InMenu()) BeginRace();
}

// The room's start brought up the race: the session races on the track it loaded.
void OnlineMeeting::BeginRace() {
  std::string track;
  {
    engine::ContextScope scope(m_Session.Context());
    // The name is copied out as a string, so it remains usable after this scope closes and
    // SetTrack is called.
    if (const GameBalance::TrackPreset* loading = kit::WorldLoading::LoadingTrack()) track = loading->name();
  }
  if (track.empty() || !m_Session.SetTrack(track)) {
    m_Error = fmt::format("{0}: cannot race on the room's track: {1}", m_NickName, m_Session.Error());
    return;
  }
  // Set last, once the track is accepted. From here Step does nothing more and OnDisconnected
  // stops reporting errors.
  m_Began = true;
}

void OnlineMeeting::Service() {
  engine::ContextScope scope(m_Session.Context());
  Client().Service();
}

void OnlineMeeting::OnDisconnected(net::DisconnectCause cause) {
  if (m_Began) return;  // the race handles its own lost connection
  // The region choice reconnects; a stored region the connection lacks is mended by it.
  if (cause == net::DisconnectCause::DisconnectByClientLogic) return;
  // Tests whether a region was planned, not what it holds, so the empty string for the automatic
  // entry counts too. Without a planned region the refusal falls through and becomes the error.
  if (cause == net::DisconnectCause::InvalidRegion && m_Plan.region) return;
  m_Error = fmt::format("{0}: disconnected ({1})", m_NickName, DisconnectCauseName(cause));
}

}  // namespace scenes
