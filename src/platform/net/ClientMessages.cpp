// The client's handling of what its server sends: one handler per operation, each given the
// message decoded by the wire codec (Messages.h).

#include "platform/net/Client.h"

#include "platform/engine/Log.h"
#include "platform/net/ServerTime.h"
#include "platform/net/StateCodec.h"

namespace net {

// M is deduced from the handler's parameter, so the table below pairs each operation with its
// message type by naming the handler alone. A handler runs only on a message that decoded; whether
// its content fits the client's present state is for the handler to check.
template <class M>
void Client::Dispatch(MessageReader& r, const char* what, void (Client::*handler)(const M&)) {
  M message;
  if (!msg::Decode(r, message)) return ProtocolError(what);
  (this->*handler)(message);
}

// Two switches split the operations by whether they need a room. Handlers reached from the second
// use m_Room without testing it, so a new in-room operation belongs there, behind the check
// between the two. That check also comes before the final default: outside a room an unknown code
// is dropped silently, inside one it is a protocol error.
void Client::HandleMessage(const std::vector<std::uint8_t>& data, Channel channel) {
  MessageReader r(data, msg::ServerMessageLimits());
  if (!r.Ok()) return ProtocolError("undecodable");
  switch (r.Code()) {
    case Op::Welcome: return Dispatch(r, "welcome", &Client::OnWelcome);
    case Op::Pong: return Dispatch(r, "pong", &Client::OnPong);
    case Op::LobbyJoined: return Dispatch(r, "lobby", &Client::OnLobbyJoined);
    case Op::LobbyLeft: return Dispatch(r, "lobby", &Client::OnLobbyLeft);
    case Op::RoomList: return Dispatch(r, "room list", &Client::OnRoomList);
    case Op::OpFailed: return Dispatch(r, "failure", &Client::OnOpFailed);
    case Op::Joined: return Dispatch(r, "joined", &Client::OnJoined);
    case Op::LeftRoom: return Dispatch(r, "left room", &Client::OnLeftRoom);
    case Op::Redirect: return Dispatch(r, "redirect", &Client::OnRedirect);
    default: break;
  }
  if (!m_Room) return;  // an in-room message that arrived after the client left
  switch (r.Code()) {
    case Op::PlayerJoined: return Dispatch(r, "player joined", &Client::OnPlayerJoined);
    case Op::PlayerLeft: return Dispatch(r, "player left", &Client::OnPlayerLeft);
    case Op::MasterChanged: return Dispatch(r, "master changed", &Client::OnMasterChanged);
    case Op::PlayerProperties: return Dispatch(r, "player properties", &Client::OnPlayerProperties);
    case Op::RoomProperties: return Dispatch(r, "room properties", &Client::OnRoomProperties);
    case Op::PlayerRenamed: return Dispatch(r, "player renamed", &Client::OnPlayerRenamed);
    case Op::RoomState: return Dispatch(r, "room state", &Client::OnRoomState);
    case Op::EventRaised: return Dispatch(r, "event", &Client::OnEventRaised);
    case Op::Instantiated: return Dispatch(r, "instantiation", &Client::OnInstantiated);
    case Op::Destroyed: return Dispatch(r, "destruction", &Client::OnDestroyed);
    case Op::RpcCalled: return Dispatch(r, "remote call", &Client::OnRpcCalled);
    case Op::State:
      if (channel != Channel::Unreliable) return;  // states travel unreliable only
      return Dispatch(r, "state", &Client::OnState);
    case Op::StateBatch: return Dispatch(r, "state batch", &Client::OnStateBatch);
    default: return ProtocolError("unknown");
  }
}

// --- connection and lobby ------------------------------------------------------------------

void Client::OnWelcome(const msg::Welcome& m) {
  // Has to read m_Redirecting before the block below clears it: a move to another relay hands the
  // clock the time the hello was sent as well.
  if (m_Redirecting) m_ServerClock.OnWelcomeAfterMove(m.serverTimeMs, m_HelloSentMs, m_Clock.NowMs());
  else m_ServerClock.OnWelcome(m.serverTimeMs, m_Clock.NowMs());
  if (m_Redirecting) {
    // On the relay that holds (or is to hold) the room: the operation again, from the lobby
    // if the game was in it, so that a refusal leaves it where it was.
    m_Redirecting = false;
    SendPing();
    if (m_WasInLobby) {
      // The lobby request goes out ahead of the matchmaking message, and m_State stays Joining
      // throughout. The flag tells OnLobbyJoined to swallow the answer, so the game gets no
      // callback for a lobby it never left.
      m_SilentLobbyJoin = true;
      Send(msg::Encode(msg::JoinLobby{}));
    }
    Send(m_MatchmakingMessage);
    return;
  }
  m_State = ClientState::ConnectedToMaster;
  SendPing();
  Notify([](Callbacks& c) { c.OnConnectedToMaster(); });
}

void Client::OnPong(const msg::Pong& m) {
  if (!m_ServerClock.OnPong(m.clientTimeMs, m.serverTimeMs, m_Clock.NowMs())) ProtocolError("pong");
}

void Client::OnLobbyJoined(const msg::LobbyJoined&) {
  // Leaving m_State alone matters here: with InLobby set, OnRedirect would reject a further
  // redirect and OnOpFailed would no longer treat a refusal as the end of a join.
  if (m_SilentLobbyJoin) {  // the lobby on the relay a redirect led to: the game is joining a room
    m_SilentLobbyJoin = false;
    m_RoomList.clear();
    return;
  }
  m_State = ClientState::InLobby;
  m_RoomList.clear();
  Notify([](Callbacks& c) { c.OnJoinedLobby(); });
}

void Client::OnLobbyLeft(const msg::LobbyLeft&) {
  m_State = ClientState::ConnectedToMaster;
  m_RoomList.clear();
  Notify([](Callbacks& c) { c.OnLeftLobby(); });
}

void Client::OnRoomList(const msg::RoomList& m) {
  // The message carries changes, not the whole list. With A and B held, an update of B marked
  // removed plus a new C leaves A and C. Callbacks get just the changes.
  for (const RoomInfo& info : m.rooms) {
    if (info.removedFromList)
      m_RoomList.erase(info.name);
    else
      m_RoomList[info.name] = info;
  }
  Notify([&](Callbacks& c) { c.OnRoomListUpdate(m.rooms); });
}

void Client::OnOpFailed(const msg::OpFailed& m) {
  const bool matchmaking = m.op == Op::CreateRoom || m.op == Op::JoinRoom || m.op == Op::JoinRandom;
  const bool joining = m_State == ClientState::Joining;
  // Falls back before the callbacks run, so a game that reacts to the failure finds the client
  // where it was before the attempt. A matchmaking failure outside Joining leaves the state
  // untouched.
  if (matchmaking && joining) m_State = m_WasInLobby ? ClientState::InLobby : ClientState::ConnectedToMaster;
  // A random join that a redirect turned into a join of the room picked fails as a random join.
  const Op op = matchmaking && joining && m_MatchmakingOp == Op::JoinRandom ? Op::JoinRandom : m.op;
  if (op == Op::CreateRoom)
    Notify([&](Callbacks& c) { c.OnCreateRoomFailed(m.code, m.message); });
  else if (op == Op::JoinRoom)
    Notify([&](Callbacks& c) { c.OnJoinRoomFailed(m.code, m.message); });
  else if (op == Op::JoinRandom)
    Notify([&](Callbacks& c) { c.OnJoinRandomFailed(m.code, m.message); });
  else
    Notify([&](Callbacks& c) { c.OnOperationFailed(m.op, m.code, m.message); });
}

void Client::OnRedirect(const msg::Redirect& m) {
  // A redirect answers the operation still pending. m_MatchmakingOp keeps what the game asked for,
  // even when the message sent for it is rewritten below.
  if (m_State != ClientState::Joining || m.op != m_MatchmakingOp || m_Redirecting) return ProtocolError("redirect");
  constexpr int kMaxRedirects = 3;  // relays that keep sending the client on: give up
  // Counted before the comparison: redirects 1 to 3 are followed and the 4th fails. Going through
  // OnOpFailed restores the state and picks the callback as for a refusal by the relay, and the
  // present connection is kept.
  if (++m_Redirects > kMaxRedirects) {
    OnOpFailed(msg::OpFailed{m.op, ErrorCode::ServiceUnavailable, std::string(ErrorText(ErrorCode::ServiceUnavailable))});
    return;
  }
  // A random join must not pick again on the new relay, so it becomes a join of the named room. A
  // creation is repeated unchanged. OnWelcome sends the message once the new relay greets the
  // client.
  if (m.op != Op::CreateRoom) m_MatchmakingMessage = msg::Encode(msg::JoinRoom{m.room});
  engine::Log::Info("Room \"{0}\" is on the relay at {1}: moving there", m.room, m.address);
  m_Transport->Disconnect(m_Server, static_cast<std::uint32_t>(DisconnectReason::ClientLogic));
  m_Server = m_Transport->Connect(m.address);
  // Restarts the measure of silence for the new relay, so quiet time on the old one does not count
  // against it.
  m_LastHeard = m_Clock.NowMs();
  m_Redirecting = true;
  if (m_Server == 0) {
    engine::Log::Error("Cannot read the relay address \"{0}\"", m.address);
    Lost(DisconnectCause::ExceptionOnConnect);
  }
}

// --- entering and leaving a room -----------------------------------------------------------

void Client::OnJoined(const msg::Joined& m) {
  // Everything after this may rely on the local player being in the player list.
  if (!m.room.players.contains(m.localActor)) return ProtocolError("joined");
  ClearRoom();
  m_Room = m.room;
  m_LocalActor = m.localActor;
  m_State = ClientState::InRoom;
  m_NextStateSend = ScheduleNowMs();
  // The callbacks below run game code, which may leave this room and even enter another. A set
  // m_Room alone could not tell the two apart, so the generation is compared too before each
  // object and event; on a mismatch the rest of this snapshot is dropped.
  const std::uint64_t generation = m_Generation;
  if (m_CreatingRoom) Notify([](Callbacks& c) { c.OnCreatedRoom(); });
  m_CreatingRoom = false;
  Notify([](Callbacks& c) { c.OnJoinedRoom(); });
  // Objects come before the stored events, so an event handler can already find the views it
  // refers to.
  for (const InstantiateData& object : m.objects) {
    if (generation != m_Generation || !m_Room) return;
    CreateView(object);
  }
  for (const EventData& e : m.events) {
    if (generation != m_Generation || !m_Room) return;
    Notify([&](Callbacks& c) { c.OnEvent(e); });
  }
}

void Client::OnLeftRoom(const msg::LeftRoom&) {
  ClearRoom();
  m_State = ClientState::ConnectedToMaster;
  Notify([](Callbacks& c) { c.OnLeftRoom(); });
  // The callback just made may have started another operation; the second one is sent only if the
  // client is still idle on the relay.
  if (m_State == ClientState::ConnectedToMaster) Notify([](Callbacks& c) { c.OnConnectedToMaster(); });
}

// --- in the room ---------------------------------------------------------------------------

void Client::OnPlayerJoined(const msg::PlayerJoined& m) {
  const int actor = m.player.actorNumber;
  m_Room->players[actor] = m.player;
  // Callbacks get a copy because one of them may leave the room, which would leave a reference
  // into the player map dangling. The handlers below copy for the same reason.
  const Player copy = m_Room->players[actor];
  Notify([&](Callbacks& c) { c.OnPlayerEnteredRoom(copy); });
}

void Client::OnPlayerLeft(const msg::PlayerLeft& m) {
  auto it = m_Room->players.find(m.actor);
  if (it == m_Room->players.end()) return;
  const Player copy = it->second;
  // The views go while their owner is still listed. Destroying them can run game code that leaves
  // the room, hence the new test of m_Room and the erase by actor number instead of through the
  // iterator found earlier.
  DestroyViewsOf(m.actor);
  if (!m_Room) return;
  m_Room->players.erase(m.actor);
  Notify([&](Callbacks& c) { c.OnPlayerLeftRoom(copy); });
}

void Client::OnMasterChanged(const msg::MasterChanged& m) {
  // The id is stored even if the actor is not in the player list; in that case no callback
  // follows.
  m_Room->masterClientId = m.actor;
  const Player* master = m_Room->GetPlayer(m.actor);
  if (!master) return;
  const Player copy = *master;
  Notify([&](Callbacks& c) { c.OnMasterClientSwitched(copy); });
}

void Client::OnPlayerProperties(const msg::PlayerProperties& m) {
  auto it = m_Room->players.find(m.actor);
  if (it == m_Room->players.end()) return;
  // Merged first, so the callback sees the player's resulting properties next to the changed ones.
  it->second.customProperties.Merge(m.changed);
  const Player copy = it->second;
  Notify([&](Callbacks& c) { c.OnPlayerPropertiesUpdate(copy, m.changed); });
}

void Client::OnRoomProperties(const msg::RoomProperties& m) {
  m_Room->customProperties.Merge(m.changed);
  Notify([&](Callbacks& c) { c.OnRoomPropertiesUpdate(m.changed); });
}

void Client::OnPlayerRenamed(const msg::PlayerRenamed& m) {
  auto it = m_Room->players.find(m.actor);
  // No callback announces a rename; the game sees the new name when it next reads the player.
  if (it != m_Room->players.end()) it->second.nickName = m.nickName;
}

void Client::OnRoomState(const msg::RoomState& m) {
  m_Room->isOpen = m.open;
  m_Room->isVisible = m.visible;
}

void Client::OnEventRaised(const msg::EventRaised& m) {
  Notify([&](Callbacks& c) { c.OnEvent(m.event); });
}

void Client::OnInstantiated(const msg::Instantiated& m) { CreateView(m.object); }

void Client::OnDestroyed(const msg::Destroyed& m) { DestroyView(m.viewId); }

void Client::OnRpcCalled(const msg::RpcCalled& m) {
  View* view = FindView(m.viewId);
  // A call for a view this client does not hold, for instance one already destroyed, is dropped
  // without an error.
  if (!view) return;
  view->Invoke(m.method, m.args, MessageInfo{m.sender, static_cast<std::uint64_t>(m.serverTimeMs)});
}

void Client::OnState(const msg::State& m) { HandleState(m.body); }

void Client::OnStateBatch(const msg::StateBatch& m) {
  // The relay sends one batch to the whole room: this client's own states are among the
  // bodies, and are passed over before anything is decoded.
  for (const auto body : m.bodies) {
    // Tested for each body, since handling the previous one may have ended the room.
    if (!m_Room) return;
    const auto view = PeekStateView(body);
    // For local actor 2, bodies of views owned by 1, 2 and 3 lead to two HandleState calls. A body
    // whose view id cannot be read is not skipped: HandleState gets to judge it.
    if (view && ViewOwnerFromId(*view) == m_LocalActor) continue;
    HandleState(body);
  }
}

}  // namespace net
