/*
 * Runs one connection to the game service as a state machine that the game advances by calling
 * Service. Connect picks a region, by probing when there are several, and a Hello then introduces
 * the client. From there Service polls the transport, hands what arrived to the handlers, checks
 * for silence, pings, and streams the states of owned views. Room and object operations check the
 * state, encode a message and send it. Lost tears down the room, views and transport. A generation
 * counter tells a Service pass that the connection it was working on is gone, because callbacks
 * may disconnect or reconnect at any point.
 */
#include "platform/net/Client.h"

#include "platform/engine/Log.h"
#include "platform/net/ServerTime.h"
#include "platform/net/StateCodec.h"
#include "platform/net/Wire.h"

#include <algorithm>

namespace net {

Client::Client(const Clock& clock, TransportFactory makeTransport)
    : m_Clock(clock), m_MakeTransport(std::move(makeTransport)) {}

// Says goodbye only when there is a server to say it to, and flushes at once because no later
// Service will. Callback targets and the object handler are not called from here.
Client::~Client() {
  if (m_Transport && m_Server) {
    m_Transport->Disconnect(m_Server, static_cast<std::uint32_t>(DisconnectReason::ClientLogic));
    m_Transport->Flush();
  }
}

// Choosing a region and connecting do not count, so pings and name changes wait until the state
// has moved past Connecting.
bool Client::IsConnectedAndReady() const {
  switch (m_State) {
    case ClientState::ConnectedToMaster:
    case ClientState::JoiningLobby:
    case ClientState::InLobby:
    case ClientState::Joining:
    case ClientState::InRoom:
    case ClientState::Leaving: return true;
    default: return false;
  }
}

std::uint64_t Client::ServerTimeMs() const {
  if (m_Simulated) return m_Simulated->NowMs();
  return m_ServerClock.ServerTimeMs(m_Clock.NowMs());
}

void Client::SetSimulatedClock(const Clock* clock) {
  m_Simulated = clock;
  // The old due time was read from the other clock and means nothing on the new one. A due time of
  // 500000 kept from the real clock would silence a simulated clock starting at 0 for 500 seconds.
  // ScheduleNowMs already reads the new clock here, as m_Simulated is set first.
  m_NextStateSend = ScheduleNowMs();
}

const Player* Client::LocalPlayer() const { return m_Room ? m_Room->GetPlayer(m_LocalActor) : nullptr; }

bool Client::IsMasterClient() const { return m_Room && m_Room->masterClientId == m_LocalActor; }

// --- connection ----------------------------------------------------------------------------

bool Client::Connect(const ConnectionSettings& settings) {
  // Ends the old connection first, so its OnDisconnected is notified or queued before anything
  // about the new attempt.
  if (IsConnected()) Disconnect();
  m_Settings = settings;
  m_LastCause = DisconnectCause::None;
  // Makes a Service pass that is still walking the old connection's events stop, when Connect is
  // called from a callback.
  ++m_Generation;
  m_Transport = m_MakeTransport ? m_MakeTransport() : nullptr;
  if (!m_Transport) {
    engine::Log::Error("Could not open a network host to connect with");
    // The state is still Disconnected here, and Lost does nothing in that state, so the early
    // failures of Connect queue their notice themselves. The next Service delivers it even though
    // there is no transport.
    QueueNotify([](Callbacks& c) { c.OnDisconnected(DisconnectCause::ExceptionOnConnect); });
    return false;
  }
  const auto& regions = m_Settings.regions;
  if (!m_Settings.fixedRegion.empty()) {
    auto it = std::find_if(regions.begin(), regions.end(),
                           [&](const Region& r) { return r.token == m_Settings.fixedRegion; });
    if (it == regions.end()) {
      engine::Log::Error("Region \"{0}\" is not among the regions of the settings", m_Settings.fixedRegion);
      m_Transport.reset();
      m_LastCause = DisconnectCause::InvalidRegion;
      QueueNotify([](Callbacks& c) { c.OnDisconnected(DisconnectCause::InvalidRegion); });
      return false;
    }
    // A fixed region skips probing. Connect returns true even if the address cannot be read;
    // ConnectTo then reports that through OnDisconnected.
    ConnectTo(*it);
    return true;
  }
  if (regions.empty()) {
    engine::Log::Error("No regions to connect to: the connection settings list none");
    m_Transport.reset();
    m_LastCause = DisconnectCause::InvalidRegion;
    QueueNotify([](Callbacks& c) { c.OnDisconnected(DisconnectCause::InvalidRegion); });
    return false;
  }
  if (regions.size() == 1) {
    ConnectTo(regions.front());
    return true;
  }
  // With two or more regions the choice is made in later Service calls, when the probes are done
  // or the ping time-out passes.
  m_Regions.Start(*m_Transport, regions, m_Clock.NowMs());
  m_State = ClientState::ChoosingRegion;
  return true;
}

void Client::ConnectTo(const Region& region) {
  m_RegionToken = region.token;
  m_Server = m_Transport->Connect(region.address);
  // Set before the address check, because Lost ignores a client that is already Disconnected and
  // would not report the failure.
  m_State = ClientState::Connecting;
  // Starts the silence time-out for the attempt itself; a stale value could end it at the next
  // Service.
  m_LastHeard = m_Clock.NowMs();
  if (m_Server == 0) {
    engine::Log::Error("Cannot read the server address \"{0}\"", region.address);
    Lost(DisconnectCause::ExceptionOnConnect);
  }
}

void Client::Disconnect() {
  if (!IsConnected()) return;
  if (m_Transport) {
    if (m_Server) m_Transport->Disconnect(m_Server, static_cast<std::uint32_t>(DisconnectReason::ClientLogic));
    m_Regions.Abandon(*m_Transport, m_Server);
    // Sends the goodbye now, because Lost retires the transport and it is not polled or flushed
    // again.
    m_Transport->Flush();
  }
  Lost(DisconnectCause::DisconnectByClientLogic);
}

// The first line makes a repeated call harmless, so one connection ends with one OnDisconnected.
// The cause and the cleared fields are in place before targets hear of it.
void Client::Lost(DisconnectCause cause) {
  if (m_State == ClientState::Disconnected) return;
  m_Redirecting = false;
  m_SilentLobbyJoin = false;
  // Runs while the state and room are still the old ones, so the object handler's OnDestroy can
  // still look at them.
  ClearRoom();
  m_State = ClientState::Disconnected;
  m_LastCause = cause;
  m_Server = 0;
  m_Regions.Clear();
  m_RoomList.clear();
  ++m_Generation;
  // Destroyed at the next Service: the host may be mid-Poll.
  m_Retired = std::move(m_Transport);
  // Comes last, so that a target may call Connect from OnDisconnected and start from a clean
  // state. Outside Service the notice is queued, which keeps callbacks inside Service.
  if (m_InService)
    Notify([cause](Callbacks& c) { c.OnDisconnected(cause); });
  else
    QueueNotify([cause](Callbacks& c) { c.OnDisconnected(cause); });
}

void Client::SetNickName(std::string name) {
  m_NickName = std::move(name);
  // Before the client is ready the name is only stored; the Hello carries it.
  if (IsConnectedAndReady()) Send(msg::Encode(msg::SetNickName{m_NickName}));
}

void Client::Service() {
  if (m_InService) return;  // a callback called Service: the outer call goes on
  m_InService = true;
  ServiceOnce();
  m_InService = false;
}

void Client::ServiceOnce() {
  m_Retired.reset();
  // Deliver what was queued outside Service (local failures, disconnections).
  std::deque<std::function<void(Callbacks&)>> queued;
  // Swapped out so that a callback can queue more without disturbing this loop; what it adds waits
  // for the next Service.
  queued.swap(m_Queued);
  for (auto& call : queued) Notify(call);

  if (!m_Transport) return;
  // Read after the queued callbacks, since one of them may have called Connect and the pass should
  // then serve the new connection.
  const std::uint64_t generation = m_Generation;
  std::vector<TransportEvent> events;
  m_Transport->Poll(events);
  for (const TransportEvent& event : events) {
    if (generation != m_Generation) return;  // a callback disconnected or reconnected
    // Checked again for every event: one probe event can finish the choice, and the events after
    // it then belong to the chosen connection.
    if (m_State == ClientState::ChoosingRegion)
      HandleProbeEvent(event);
    else
      HandleTransportEvent(event);
  }
  if (generation != m_Generation || !m_Transport) return;

  // Read after the events, which set m_LastHeard from the same clock. An earlier reading could be
  // smaller, and the unsigned difference below would wrap to a huge value and look like a
  // time-out.
  const std::uint64_t now = m_Clock.NowMs();
  if (m_State == ClientState::ChoosingRegion) {
    if (m_Regions.TimedOut(now, m_Settings.regionPingTimeoutMs)) FinishRegionChoice();
    return;
  }
  // Strictly greater: with a time-out of 10000 and the server last heard at 5000, the client is
  // still connected at 15000 and lost at 15001.
  if (now - m_LastHeard > m_Settings.disconnectTimeoutMs) {
    engine::Log::Warning("The server did not answer for {0} ms: disconnected", m_Settings.disconnectTimeoutMs);
    Lost(m_State == ClientState::Connecting ? DisconnectCause::ExceptionOnConnect : DisconnectCause::ClientTimeout);
    return;
  }
  if (IsConnectedAndReady() && now - m_LastPingSent >= m_Settings.pingIntervalMs) SendPing();
  if (m_State == ClientState::InRoom) SendStates();
  if (m_Transport) m_Transport->Flush();
}

// Ends the choice as soon as the probes are done, without waiting for the ping time-out in
// ServiceOnce.
void Client::HandleProbeEvent(const TransportEvent& event) {
  if (m_Regions.Handle(*m_Transport, event, m_Clock.NowMs()) && m_Regions.AllDone()) FinishRegionChoice();
}

void Client::FinishRegionChoice() {
  const auto chosen = m_Regions.Finish(*m_Transport);
  if (!chosen) {
    engine::Log::Error("No region answered: cannot connect");
    Lost(DisconnectCause::ExceptionOnConnect);
    return;
  }
  // The probe answers with an index into the regions given to Start, so m_Settings.regions must
  // not change while a choice is under way.
  m_RegionToken = m_Settings.regions[chosen->region].token;
  engine::Log::Info("Best region is \"{0}\" ({1} ms)", m_RegionToken, chosen->rttMs);
  // The winning probe's connection becomes the server connection. It is already open, so Greet is
  // called here instead of on a Connected event.
  m_Server = chosen->peer;
  m_ServerClock.SetRoundTripMs(static_cast<int>(chosen->rttMs));
  m_State = ClientState::Connecting;
  Greet();
}

void Client::Greet() {
  m_LastHeard = m_Clock.NowMs();
  // Comes before the Hello is encoded, so a name set in OnConnected still goes out with it. If a
  // target disconnects here, Send finds no server and drops the Hello.
  Notify([](Callbacks& c) { c.OnConnected(); });
  Send(msg::Encode(msg::Hello{kProtocolVersion, m_NickName}));
}

void Client::HandleTransportEvent(const TransportEvent& event) {
  if (event.peer != m_Server) return;  // a leftover probe
  switch (event.kind) {
    case TransportEvent::Kind::Connected:
      if (m_Redirecting) {  // the game stays connected as far as it knows: only the relay changed
        m_LastHeard = m_Clock.NowMs();
        m_HelloSentMs = m_LastHeard;
        Send(msg::Encode(msg::Hello{kProtocolVersion, m_NickName}));
      } else {
        Greet();
      }
      break;
    case TransportEvent::Kind::Received:
      // Any message counts as a sign of life, even one that turns out to be malformed.
      m_LastHeard = m_Clock.NowMs();
      HandleMessage(event.data, event.channel);
      break;
    case TransportEvent::Kind::Disconnected: {
      // This cause stands only for a transport time-out; for other reasons the code sent with the
      // disconnection decides.
      DisconnectCause cause = m_State == ClientState::Connecting || m_Redirecting ? DisconnectCause::ExceptionOnConnect
                                                                                 : DisconnectCause::ClientTimeout;
      if (event.reason != kTimeoutReason) {
        const auto reason = static_cast<DisconnectReason>(event.reason);
        cause = CauseOf(reason);
        if (reason == DisconnectReason::ServerShutdown) engine::Log::Info("The server shut down");
        if (reason == DisconnectReason::ProtocolViolation)
          engine::Log::Error("The server dropped this client for a malformed or out-of-place message, or for sending above its message rate");
      }
      // The peer is gone, so messages that OnDestroy handlers cause during Lost are dropped by
      // Send.
      m_Server = 0;
      Lost(cause);
      break;
    }
  }
}

// Does nothing without a server, so callers need not check the connection first.
void Client::Send(const std::vector<std::uint8_t>& message, Channel channel) {
  if (m_Transport && m_Server) m_Transport->Send(m_Server, channel, message);
}

void Client::SendPing() {
  m_LastPingSent = m_Clock.NowMs();
  Send(msg::Encode(msg::Ping{static_cast<std::int64_t>(m_LastPingSent)}));
}

bool Client::RequireState(bool ok, const char* operation) const {
  if (!ok) engine::Log::Error("{0} is not possible now: the client is not connected and ready for it", operation);
  return ok;
}

// Checks the state first, so a client outside a room is told that and not that it lacks the master
// role. After true, m_Room is set and may be dereferenced.
bool Client::RequireMaster(const char* operation, const char* refusal) const {
  if (!RequireState(m_State == ClientState::InRoom, operation)) return false;
  if (!IsMasterClient()) {
    engine::Log::Write(engine::LogLevel::Error, refusal);
    return false;
  }
  return true;
}

void Client::ProtocolError(const char* what) {
  engine::Log::Error("The server sent a malformed {0} message; it was ignored", what);
}

// --- notifications -------------------------------------------------------------------------

void Client::AddCallbackTarget(Callbacks* target) {
  // Null and duplicates are ignored; targets are called in the order they were added.
  if (target && std::find(m_Targets.begin(), m_Targets.end(), target) == m_Targets.end()) m_Targets.push_back(target);
}

void Client::RemoveCallbackTarget(Callbacks* target) {
  m_Targets.erase(std::remove(m_Targets.begin(), m_Targets.end(), target), m_Targets.end());
}

void Client::Notify(const std::function<void(Callbacks&)>& call) {
  // The copy keeps the loop valid while callbacks change m_Targets, and the check below looks only
  // at the pointer, so a removed target may already be deleted. With targets A and B, if A removes
  // B and adds C, B is skipped and C waits for the next notification.
  const std::vector<Callbacks*> snapshot = m_Targets;
  for (Callbacks* target : snapshot) {
    if (std::find(m_Targets.begin(), m_Targets.end(), target) == m_Targets.end()) continue;
    call(*target);
  }
}

void Client::QueueNotify(std::function<void(Callbacks&)> call) { m_Queued.push_back(std::move(call)); }

// --- lobby and rooms -----------------------------------------------------------------------

bool Client::JoinLobby() {
  if (!RequireState(m_State == ClientState::ConnectedToMaster, "Joining the lobby")) return false;
  // Moves on before the server answers, so a second call is refused meanwhile.
  m_State = ClientState::JoiningLobby;
  Send(msg::Encode(msg::JoinLobby{}));
  return true;
}

bool Client::LeaveLobby() {
  if (!RequireState(m_State == ClientState::InLobby, "Leaving the lobby")) return false;
  Send(msg::Encode(msg::LeaveLobby{}));
  return true;
}

bool Client::CreateRoom(const std::string& name, const RoomOptions& options) {
  if (!RequireState(m_State == ClientState::ConnectedToMaster || m_State == ClientState::InLobby, "Creating a room"))
    return false;
  // Must be read before the next line overwrites the state: Joining no longer tells whether the
  // client came from the lobby.
  m_WasInLobby = m_State == ClientState::InLobby;
  m_State = ClientState::Joining;
  // Creating and joining share the Joining state; this flag tells them apart.
  m_CreatingRoom = true;
  SendMatchmaking(Op::CreateRoom, msg::Encode(msg::CreateRoom{name, options}));
  return true;
}

bool Client::JoinRoom(const std::string& name) {
  if (!RequireState(m_State == ClientState::ConnectedToMaster || m_State == ClientState::InLobby, "Joining a room"))
    return false;
  m_WasInLobby = m_State == ClientState::InLobby;
  m_State = ClientState::Joining;
  m_CreatingRoom = false;
  SendMatchmaking(Op::JoinRoom, msg::Encode(msg::JoinRoom{name}));
  return true;
}

bool Client::JoinRandomRoom(const PropertyTable& filter, std::uint8_t maxPlayers) {
  if (!RequireState(m_State == ClientState::ConnectedToMaster || m_State == ClientState::InLobby,
                    "Joining a random room"))
    return false;
  m_WasInLobby = m_State == ClientState::InLobby;
  m_State = ClientState::Joining;
  m_CreatingRoom = false;
  SendMatchmaking(Op::JoinRandom, msg::Encode(msg::JoinRandom{filter, maxPlayers}));
  return true;
}

// Keeps the encoded bytes, so a resend needs neither the name nor the options again. A new
// operation starts with a fresh redirect count.
void Client::SendMatchmaking(Op op, std::vector<std::uint8_t> message) {
  m_MatchmakingOp = op;
  m_MatchmakingMessage = std::move(message);
  m_Redirects = 0;
  Send(m_MatchmakingMessage);
}

bool Client::LeaveRoom(bool /*becomeInactive*/) {
  if (!RequireState(m_State == ClientState::InRoom, "Leaving the room")) return false;
  // State streaming and operations that need InRoom stop at once, while the room and its views
  // stay in place here.
  m_State = ClientState::Leaving;
  Send(msg::Encode(msg::LeaveRoom{}));
  return true;
}

bool Client::SetPlayerProperties(const PropertyTable& properties) {
  return SetPlayerProperties(m_LocalActor, properties);
}

bool Client::SetPlayerProperties(int actorNumber, const PropertyTable& properties) {
  if (!RequireState(m_State == ClientState::InRoom, "Setting player properties")) return false;
  if (actorNumber != m_LocalActor) {
    engine::Log::Error("Player {0} cannot set the properties of player {1}: a player sets only its own",
                       m_LocalActor, actorNumber);
    return false;
  }
  // Nothing to merge counts as success and costs no message. Otherwise the change is only sent,
  // and the local copy is not touched here.
  if (properties.Empty()) return true;
  Send(msg::Encode(msg::SetPlayerProperties{actorNumber, properties}));
  return true;
}

bool Client::SetRoomProperties(const PropertyTable& properties) {
  if (!RequireMaster("Setting room properties", "Only the master client sets the room's properties")) return false;
  if (properties.Empty()) return true;
  Send(msg::Encode(msg::SetRoomProperties{properties}));
  return true;
}

bool Client::SetRoomOpen(bool open) {
  if (!RequireMaster("Opening or closing the room", "Only the master client opens or closes the room")) return false;
  // The message carries both flags, so the other one comes from the local copy. In an open,
  // visible room, closing and then hiding sends (false, true) and (false, false); without the
  // local update the second would be (true, false) and reopen the room.
  Send(msg::Encode(msg::SetRoomState{open, m_Room->isVisible}));
  m_Room->isOpen = open;  // so that a following SetRoomVisible keeps it
  return true;
}

bool Client::SetRoomVisible(bool visible) {
  if (!RequireMaster("Showing or hiding the room", "Only the master client shows or hides the room")) return false;
  Send(msg::Encode(msg::SetRoomState{m_Room->isOpen, visible}));
  m_Room->isVisible = visible;
  return true;
}

bool Client::CloseConnection(int actorNumber) {
  if (!RequireMaster("Closing a player's connection", "Only the master client closes another player's connection")) return false;
  Send(msg::Encode(msg::CloseConnection{actorNumber}));
  return true;
}

bool Client::RaiseEvent(std::uint8_t code, std::vector<Value> content, const RaiseEventOptions& options,
                        const SendOptions& send) {
  if (!RequireState(m_State == ClientState::InRoom, "Raising an event")) return false;
  Send(msg::Encode(msg::RaiseEvent{code, std::move(content), options.receivers, options.caching}), send.reliable ? Channel::Reliable : Channel::Unreliable);
  return true;
}

// --- networked objects ---------------------------------------------------------------------

View* Client::Instantiate(const std::string& templateName, Vector3 position, Quaternion rotation,
                          std::uint8_t group, std::vector<Value> data) {
  if (!RequireState(m_State == ClientState::InRoom, "Creating a networked object")) return nullptr;
  std::int32_t id = 0;
  for (int tries = 0; tries < kViewsPerActor - 1 && id == 0; ++tries) {
    // Each actor has its own block of ids, so clients pick ids without asking the server. If
    // kViewsPerActor were 1000, actor 2 would use 2001 to 2999. The index is never 0, and the loop
    // tries each index at most once.
    const std::int32_t candidate = m_LocalActor * kViewsPerActor + m_NextViewIndex;
    // Steps from 1 to kViewsPerActor - 1 and back to 1: the last index modulo itself is 0, plus 1
    // gives 1. Going round delays the reuse of a freed id.
    m_NextViewIndex = m_NextViewIndex % (kViewsPerActor - 1) + 1;
    if (!m_Views.contains(candidate)) id = candidate;
  }
  if (id == 0) {
    engine::Log::Error("No view id left: a player owns at most {0} networked objects", kViewsPerActor - 1);
    return nullptr;
  }
  InstantiateData d;
  d.viewId = id;
  d.owner = m_LocalActor;
  d.templateName = templateName;
  d.position = position;
  d.rotation = rotation;
  d.group = group;
  d.data = std::move(data);
  // Must precede CreateView, which takes d by move. It also puts the creation ahead of any remote
  // call the object handler makes from OnInstantiate.
  Send(msg::Encode(msg::Instantiate{d}));
  CreateView(std::move(d));
  // Looked up again because the handler may have destroyed the view already; the result is then
  // nullptr.
  return FindView(id);
}

bool Client::Destroy(std::int32_t viewId) {
  View* view = FindView(viewId);
  if (!view) return false;
  if (!view->IsMine()) {
    engine::Log::Error("View {0} belongs to player {1}: only its owner destroys it", viewId, view->OwnerActor());
    return false;
  }
  Send(msg::Encode(msg::Destroy{viewId}));
  // Frees the view, so pointers to it are dead from here on.
  DestroyView(viewId);
  return true;
}

View* Client::FindView(std::int32_t viewId) {
  auto it = m_Views.find(viewId);
  return it == m_Views.end() ? nullptr : it->second.get();
}

bool Client::SendRpc(const View& view, const std::string& method, ReceiverGroup targets, std::vector<Value> args) {
  if (!RequireState(m_State == ClientState::InRoom, "A remote call")) return false;
  if (!view.IsMine()) {
    engine::Log::Error("Remote call \"{0}\" on view {1}: only the view's owner may call", method, view.ViewId());
    return false;
  }
  Send(msg::Encode(msg::Rpc{view.ViewId(), method, targets, args}));
  // The owner's own copy runs the call right here, before SendRpc returns. The arguments were
  // copied into the message above because they are needed again now.
  if (targets == ReceiverGroup::All) {
    View* self = FindView(view.ViewId());
    if (self) self->Invoke(method, args, MessageInfo{m_LocalActor, ServerTimeMs()});
  }
  return true;
}

void Client::CreateView(InstantiateData data) {
  const std::int32_t id = data.viewId;
  // A repeated id keeps the existing view, and the handler is not called a second time.
  if (m_Views.contains(id)) return;
  const bool mine = data.owner == m_LocalActor;
  auto view = std::make_unique<View>(*this, std::move(data), mine);
  View& ref = *view;
  m_Views.emplace(id, std::move(view));
  // Called once the view is in the map, so the handler can find it by id. The reference stays good
  // because moving the unique_ptr does not move the View.
  if (m_ObjectHandler) m_ObjectHandler->OnInstantiate(ref);
}

void Client::DestroyView(std::int32_t viewId) {
  auto it = m_Views.find(viewId);
  if (it == m_Views.end()) return;
  if (m_ObjectHandler) m_ObjectHandler->OnDestroy(*it->second);
  // The handler sees the view alive and still in the map. Erasing by id and not by iterator stays
  // valid if the handler has already removed the view.
  m_Views.erase(viewId);
}

void Client::DestroyViewsOf(int actor) {
  // The ids are collected first, because DestroyView erases from the map and would invalidate the
  // iterator of a loop over it.
  std::vector<std::int32_t> ids;
  for (const auto& [id, view] : m_Views)
    if (view->OwnerActor() == actor) ids.push_back(id);
  for (std::int32_t id : ids) DestroyView(id);
}

void Client::ClearRoom() {
  std::vector<std::int32_t> ids;
  for (const auto& [id, view] : m_Views) ids.push_back(id);
  for (std::int32_t id : ids) DestroyView(id);
  // Cleared after the views, so OnDestroy handlers still see the room and the local actor number.
  // Numbering then starts again at 1 for the next room.
  m_Room.reset();
  m_LocalActor = 0;
  m_NextViewIndex = 1;
}

void Client::SendStates() {
  const std::uint64_t now = ScheduleNowMs();
  // A send rate of 0 or less turns the stream off, which also keeps the division below from
  // dividing by zero.
  if (now < m_NextStateSend || m_Settings.sendRate <= 0) return;
  const std::uint64_t interval = 1000 / static_cast<std::uint64_t>(m_Settings.sendRate);
  // Keeps a steady beat without bursts after a stall. At 20 per second the interval is 50: due at
  // 1000 and run at 1010 gives max(1050, 1035) = 1050, on the beat; run at 1200 gives max(1050,
  // 1225) = 1225, with no catching up.
  m_NextStateSend = std::max(m_NextStateSend + interval, now + interval / 2);
  const MessageInfo info{m_LocalActor, ServerTimeMs()};
  for (auto& [id, view] : m_Views) {
    if (!view->IsMine() || !view->HasObserver()) continue;
    Stream stream;
    view->Observe(stream, info);
    // An observer that wrote nothing costs no message.
    if (stream.Count() == 0) continue;
    // Only the low 16 bits of the time travel: 70000 is sent as 4464, and the stamp wraps every
    // 65536 ms. HandleState widens it with the receiver's own server time.
    const StateMessage message{id, static_cast<std::uint16_t>(info.sentServerTimeMs), stream.TakeItems()};
    // A lost state is not repeated; the next one replaces it.
    Send(msg::Encode(msg::State{EncodeState(message)}), Channel::Unreliable);
  }
}

void Client::HandleState(std::span<const std::uint8_t> body) {
  auto message = DecodeState(body);
  if (!message) {
    ProtocolError("state");
    return;
  }
  View* view = FindView(message->viewId);
  if (!view || view->IsMine()) return;  // not created here yet, or gone
  Stream stream(std::move(message->items));
  // The same Observe that fills an empty stream in SendStates gets one holding the received items
  // here. The message names no sender, so the view's owner stands as the sender.
  view->Observe(stream, MessageInfo{view->OwnerActor(), WidenStamp16(message->stamp, ServerTimeMs())});
}

}  // namespace net
