#pragma once
// The client of the real-time networking service: one per game context.
//
// Nothing happens between calls. Service() reads what arrived, updates the client's view of
// the lobby and room, calls the callback targets and the object handler, sends the owned views'
// states at the send rate and measures ping and server time. The game calls it once per frame
// (the engine binding does that); tests call it after stepping their network.
//
// Typical use:
//   client.SetNickName("Player 1");
//   client.Connect(settings);                  // OnConnectedToMaster when ready
//   client.JoinLobby();                        // OnJoinedLobby, OnRoomListUpdate
//   client.CreateRoom(name, options);          // OnCreatedRoom, OnJoinedRoom (or ...Failed)
//   client.SetPlayerProperties({{"ir", true}}); // OnPlayerPropertiesUpdate on every player
//   client.RaiseEvent(0, {}, options);         // OnEvent on the receivers
//   View* car = client.Instantiate("Car", pos, rot);
//
// Operations that cannot run in the current state (not connected, not in a room, not the
// master client) change nothing, log why and return false. Operations the server refuses come
// back as the ...Failed callbacks or OnOperationFailed.

#include "platform/net/Callbacks.h"
#include "platform/net/Clock.h"
#include "platform/net/ConnectionSettings.h"
#include "platform/net/Messages.h"
#include "platform/net/RegionProbe.h"
#include "platform/net/Room.h"
#include "platform/net/RoomOptions.h"
#include "platform/net/ServerClock.h"
#include "platform/net/Transport.h"
#include "platform/net/View.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace net {

enum class ClientState : std::uint8_t {
  Disconnected,
  ChoosingRegion,      // pinging the regions for the best one
  Connecting,          // connecting to the chosen region
  ConnectedToMaster,   // ready for matchmaking, in no lobby or room
  JoiningLobby,
  InLobby,
  Joining,             // creating or joining a room
  InRoom,
  Leaving,             // leaving a room
};

// Creates and destroys the game's objects for networked objects (the engine binding does).
class ObjectHandler {
 public:
  virtual ~ObjectHandler() = default;
  // A view was made, for this client's own object or another player's; make its object.
  virtual void OnInstantiate(View& view) = 0;
  // The view is about to go (owner left, destroyed by its owner, this client left the room).
  virtual void OnDestroy(View& view) = 0;
};

struct RaiseEventOptions {
  ReceiverGroup receivers = ReceiverGroup::Others;
  EventCaching caching = EventCaching::DoNotCache;
  std::uint8_t interestGroup = 0;  // carried, not filtered: the service has only group 0
};

struct SendOptions {
  bool reliable = true;
};

using TransportFactory = std::function<std::unique_ptr<Transport>()>;

class Client {
 public:
  // The clock and the factory stay with the client; the factory makes one transport host per
  // connection attempt.
  Client(const Clock& clock, TransportFactory makeTransport);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Connection.
  bool Connect(const ConnectionSettings& settings);
  void Disconnect();
  void Service();
  ClientState State() const { return m_State; }
  bool IsConnected() const { return m_State != ClientState::Disconnected; }
  bool IsConnectedAndReady() const;
  bool InLobby() const { return m_State == ClientState::InLobby; }
  bool InRoom() const { return m_State == ClientState::InRoom; }
  const std::string& CurrentRegion() const { return m_RegionToken; }
  // Round trip to the server in milliseconds (smoothed); 0 before the first answer.
  int Ping() const { return m_ServerClock.RoundTripMs(); }
  // The network's shared clock: 64-bit milliseconds, and in seconds. It is the server's clock,
  // or the simulated clock when one is set.
  std::uint64_t ServerTimeMs() const;
  double Time() const { return static_cast<double>(ServerTimeMs()) / 1000.0; }
  // For games stepped faster than real time, all in one process and sharing one clock that
  // follows their game time: the network time, the stamps of states and remote calls, and the
  // state-stream schedule then follow that clock, so copies move in game time as their owners
  // do. Connection upkeep (pings, time-outs) stays on the real clock. nullptr goes back to the
  // server's clock. The clock must outlive its use here.
  void SetSimulatedClock(const Clock* clock);
  DisconnectCause LastDisconnectCause() const { return m_LastCause; }
  // Milliseconds of the connection's clock since the server was last heard from.
  std::uint64_t MsSinceHeard() const { return m_Clock.NowMs() - m_LastHeard; }
  // Silence from the server after which the connection counts as lost (ClientTimeout).
  void SetDisconnectTimeout(std::uint32_t ms) { m_Settings.disconnectTimeoutMs = ms; }

  // The player's name on the service; a change reaches the other players of the room.
  const std::string& NickName() const { return m_NickName; }
  void SetNickName(std::string name);

  // Lobby.
  bool JoinLobby();
  bool LeaveLobby();
  const std::map<std::string, RoomInfo>& RoomList() const { return m_RoomList; }

  // Rooms.
  bool CreateRoom(const std::string& name, const RoomOptions& options);
  bool JoinRoom(const std::string& name);
  // Joins a random open, visible room whose properties match filter and, unless maxPlayers is
  // 0, whose capacity is maxPlayers. No match: OnJoinRandomFailed with ErrorCode::NoMatchFound.
  bool JoinRandomRoom(const PropertyTable& filter, std::uint8_t maxPlayers = 0);
  // becomeInactive is accepted for the callers' sake: rooms keep no inactive players, so it
  // leaves like any other leave.
  bool LeaveRoom(bool becomeInactive = false);
  const Room* CurrentRoom() const { return m_Room ? &*m_Room : nullptr; }
  const Player* LocalPlayer() const;
  bool IsMasterClient() const;

  // Properties (merged into the existing ones; nil removes a key). Only the local player's own
  // properties can be set; the room's only by the master client once the room exists.
  bool SetPlayerProperties(const PropertyTable& properties);
  bool SetPlayerProperties(int actorNumber, const PropertyTable& properties);
  bool SetRoomProperties(const PropertyTable& properties);
  bool SetRoomOpen(bool open);
  bool SetRoomVisible(bool visible);
  // Master client only: removes the player from the room and closes its connection.
  bool CloseConnection(int actorNumber);

  // Events.
  bool RaiseEvent(std::uint8_t code, std::vector<Value> content, const RaiseEventOptions& options,
                  const SendOptions& send = {});

  // Networked objects.
  void SetObjectHandler(ObjectHandler* handler) { m_ObjectHandler = handler; }
  // Creates an object for every player of the room; this client owns it. nullptr when not in a
  // room or when this client has no free view id left.
  View* Instantiate(const std::string& templateName, Vector3 position, Quaternion rotation,
                    std::uint8_t group = 0, std::vector<Value> data = {});
  bool Destroy(std::int32_t viewId);
  View* FindView(std::int32_t viewId);
  const std::map<std::int32_t, std::unique_ptr<View>>& Views() const { return m_Views; }
  int SendRate() const { return m_Settings.sendRate; }
  void SetSendRate(int perSecond) { m_Settings.sendRate = perSecond; }

  // Callback targets.
  void AddCallbackTarget(Callbacks* target);
  void RemoveCallbackTarget(Callbacks* target);

  // Used by View::Rpc.
  bool SendRpc(const View& view, const std::string& method, ReceiverGroup targets, std::vector<Value> args);

 private:
  void ServiceOnce();
  void Send(const std::vector<std::uint8_t>& message, Channel channel = Channel::Reliable);
  bool RequireState(bool ok, const char* operation) const;
  // In a room and its master client; otherwise logs operation's or refusal's reason.
  bool RequireMaster(const char* operation, const char* refusal) const;
  void HandleTransportEvent(const TransportEvent& event);
  void HandleProbeEvent(const TransportEvent& event);
  void FinishRegionChoice();
  // The connection to the server is up: tell the targets and introduce this client.
  void Greet();
  void ConnectTo(const Region& region);
  void SendPing();
  void SendStates();
  // The clock the state stream is scheduled on: the simulated one, else the local one (which,
  // unlike the server-time estimate, never jumps).
  std::uint64_t ScheduleNowMs() const { return m_Simulated ? m_Simulated->NowMs() : m_Clock.NowMs(); }

  // What the server sends (ClientMessages.cpp): HandleMessage decodes the op code and hands the
  // message to its handler; a message that does not decode is logged and ignored.
  void HandleMessage(const std::vector<std::uint8_t>& data, Channel channel);
  // Decodes the message as M and runs handler; what names it in the log when it is malformed.
  template <class M>
  void Dispatch(MessageReader& r, const char* what, void (Client::*handler)(const M&));
  void OnWelcome(const msg::Welcome& m);
  void OnPong(const msg::Pong& m);
  void OnLobbyJoined(const msg::LobbyJoined& m);
  void OnLobbyLeft(const msg::LobbyLeft& m);
  void OnRoomList(const msg::RoomList& m);
  void OnOpFailed(const msg::OpFailed& m);
  void OnRedirect(const msg::Redirect& m);
  // Sends a matchmaking operation and keeps it for a redirect to another relay.
  void SendMatchmaking(Op op, std::vector<std::uint8_t> message);
  void OnJoined(const msg::Joined& m);
  void OnLeftRoom(const msg::LeftRoom& m);
  // In-room messages; HandleMessage ignores them when they arrive after the client left.
  void OnPlayerJoined(const msg::PlayerJoined& m);
  void OnPlayerLeft(const msg::PlayerLeft& m);
  void OnMasterChanged(const msg::MasterChanged& m);
  void OnPlayerProperties(const msg::PlayerProperties& m);
  void OnRoomProperties(const msg::RoomProperties& m);
  void OnPlayerRenamed(const msg::PlayerRenamed& m);
  void OnRoomState(const msg::RoomState& m);
  void OnEventRaised(const msg::EventRaised& m);
  void OnInstantiated(const msg::Instantiated& m);
  void OnDestroyed(const msg::Destroyed& m);
  void OnRpcCalled(const msg::RpcCalled& m);
  void OnState(const msg::State& m);
  void OnStateBatch(const msg::StateBatch& m);
  void HandleState(std::span<const std::uint8_t> body);

  void CreateView(InstantiateData data);
  void DestroyView(std::int32_t viewId);
  void DestroyViewsOf(int actor);
  void ClearRoom();
  void Lost(DisconnectCause cause);
  void ProtocolError(const char* what);
  void Notify(const std::function<void(Callbacks&)>& call);
  void QueueNotify(std::function<void(Callbacks&)> call);

  const Clock& m_Clock;
  const Clock* m_Simulated = nullptr;
  TransportFactory m_MakeTransport;
  std::unique_ptr<Transport> m_Transport;
  std::unique_ptr<Transport> m_Retired;  // a host whose connection ended during Service
  ConnectionSettings m_Settings;
  ClientState m_State = ClientState::Disconnected;
  std::uint64_t m_Generation = 0;  // changes when a connection ends, to stop work for the old one
  PeerId m_Server = 0;
  std::string m_RegionToken;
  RegionProbe m_Regions;
  DisconnectCause m_LastCause = DisconnectCause::None;

  std::string m_NickName;
  int m_LocalActor = 0;
  std::optional<Room> m_Room;
  std::map<std::string, RoomInfo> m_RoomList;
  bool m_WasInLobby = false;
  bool m_CreatingRoom = false;
  // The matchmaking operation under way, kept so that it can be sent again to the relay a
  // Redirect names (several relays share one directory).
  Op m_MatchmakingOp = Op::JoinRoom;
  std::vector<std::uint8_t> m_MatchmakingMessage;
  bool m_Redirecting = false;      // connecting to the relay a Redirect named
  bool m_SilentLobbyJoin = false;  // rejoining the lobby there, unseen by the game
  int m_Redirects = 0;             // for the operation under way; a loop ends in a failure
  std::uint64_t m_HelloSentMs = 0;  // to the relay a Redirect named

  ServerClock m_ServerClock;
  std::uint64_t m_LastPingSent = 0;
  std::uint64_t m_LastHeard = 0;
  std::uint64_t m_NextStateSend = 0;

  ObjectHandler* m_ObjectHandler = nullptr;
  std::map<std::int32_t, std::unique_ptr<View>> m_Views;
  std::int32_t m_NextViewIndex = 1;

  std::vector<Callbacks*> m_Targets;
  std::deque<std::function<void(Callbacks&)>> m_Queued;
  bool m_InService = false;
};

}  // namespace net
