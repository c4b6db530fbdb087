#pragma once
// The wire protocol between the client and the relay server: the operation codes, and the
// numbers both sides share (receiver groups, event caching, view-id ranges).
//
// docs/protocol.md is the full description, for outside client authors as much as for us: the
// layout of every message with a worked byte-level example (checked against the codec by
// tests/net/ProtocolDocTest.cpp), the value and state-body encodings, which channel carries
// what, the bounds, and which breaches are refused or drop the sender. Messages.h is the codec
// that writes and reads each message.
//
// Every message is one msgpack array whose first item is the operation code; the items after it
// are the operation's fields, in the order listed here. Channel 0 (reliable) carries the codes
// below 100; State and StateBatch travel on channel 1 (unreliable sequenced), their bodies a
// compact layout (StateCodec.h) in msgpack bin items. RaiseEvent may use either channel.
//
// Client to server                                  Server to client
//   Hello [version, nickname]                         Welcome [serverTimeMs]
//   Ping [clientTimeMs]                               Pong [clientTimeMs, serverTimeMs]
//   SetNickName [name]                                LobbyJoined [] / LobbyLeft []
//   JoinLobby [] / LeaveLobby []                      RoomList [[room entry]...]
//   CreateRoom [name, [visible, open, maxPlayers,     OpFailed [op, code, message]
//               properties, lobbyKeys]]               Joined [room snapshot: 11 fields]
//   JoinRoom [name]                                   LeftRoom []
//   JoinRandom [filter, maxPlayers]                   PlayerJoined [actor, nick, props]
//   LeaveRoom []                                      PlayerLeft [actor]
//   SetPlayerProperties [actor, props]                MasterChanged [actor]
//   SetRoomProperties [props]                         PlayerProperties [actor, props]
//   SetRoomState [open, visible]                      RoomProperties [props]
//   RaiseEvent [code, content, receivers, caching]    RoomState [open, visible]
//   Instantiate [view, template, pos, rot, group, data]  EventRaised [code, content, sender]
//   Destroy [view]                                    Instantiated [view, owner, template, pos, rot, group, data]
//   Rpc [view, method, targets, args]                 Destroyed [view]
//   CloseConnection [actor]                           RpcCalled [view, method, args, sender, serverTimeMs]
//                                                     PlayerRenamed [actor, nick]
//                                                     Redirect [op, address, room]
// Both ways: State [body]; server to client: StateBatch [body, body, ...]

#include <cstdint>
#include <string_view>

namespace net {

// 2: actor numbers run to kMaxActorNumber 32767 (255 before) and are reused after it.
// 3: a StateBatch may hold the receiver's own states (one batch serves the whole room); the
//    receiver skips the bodies of the views it owns. A relay still serves version 2 peers, with
//    batches made for them alone that never hold their own states.
constexpr std::uint32_t kProtocolVersion = 3;
constexpr std::uint32_t kOldestProtocolVersion = 2;

enum class Op : std::uint8_t {
  // client to server
  Hello = 1,
  Ping = 2,
  SetNickName = 3,
  JoinLobby = 4,
  LeaveLobby = 5,
  CreateRoom = 6,
  JoinRoom = 7,
  JoinRandom = 8,
  LeaveRoom = 9,
  SetPlayerProperties = 10,
  SetRoomProperties = 11,
  SetRoomState = 12,
  RaiseEvent = 13,
  Instantiate = 14,
  Destroy = 15,
  Rpc = 16,
  CloseConnection = 17,
  // server to client
  Welcome = 40,
  Pong = 41,
  LobbyJoined = 42,
  LobbyLeft = 43,
  RoomList = 44,
  OpFailed = 45,
  Joined = 46,
  LeftRoom = 47,
  PlayerJoined = 48,
  PlayerLeft = 49,
  MasterChanged = 50,
  PlayerProperties = 51,
  RoomProperties = 52,
  RoomState = 53,
  EventRaised = 54,
  Instantiated = 55,
  Destroyed = 56,
  RpcCalled = 57,
  PlayerRenamed = 58,
  Redirect = 59,
  // state stream, both directions
  State = 100,
  StateBatch = 101,
};

// The operation's name as this header and docs/protocol.md write it; empty for a code that is
// no operation.
constexpr std::string_view OpName(Op op) {
  switch (op) {
    case Op::Hello: return "Hello";
    case Op::Ping: return "Ping";
    case Op::SetNickName: return "SetNickName";
    case Op::JoinLobby: return "JoinLobby";
    case Op::LeaveLobby: return "LeaveLobby";
    case Op::CreateRoom: return "CreateRoom";
    case Op::JoinRoom: return "JoinRoom";
    case Op::JoinRandom: return "JoinRandom";
    case Op::LeaveRoom: return "LeaveRoom";
    case Op::SetPlayerProperties: return "SetPlayerProperties";
    case Op::SetRoomProperties: return "SetRoomProperties";
    case Op::SetRoomState: return "SetRoomState";
    case Op::RaiseEvent: return "RaiseEvent";
    case Op::Instantiate: return "Instantiate";
    case Op::Destroy: return "Destroy";
    case Op::Rpc: return "Rpc";
    case Op::CloseConnection: return "CloseConnection";
    case Op::Welcome: return "Welcome";
    case Op::Pong: return "Pong";
    case Op::LobbyJoined: return "LobbyJoined";
    case Op::LobbyLeft: return "LobbyLeft";
    case Op::RoomList: return "RoomList";
    case Op::OpFailed: return "OpFailed";
    case Op::Joined: return "Joined";
    case Op::LeftRoom: return "LeftRoom";
    case Op::PlayerJoined: return "PlayerJoined";
    case Op::PlayerLeft: return "PlayerLeft";
    case Op::MasterChanged: return "MasterChanged";
    case Op::PlayerProperties: return "PlayerProperties";
    case Op::RoomProperties: return "RoomProperties";
    case Op::RoomState: return "RoomState";
    case Op::EventRaised: return "EventRaised";
    case Op::Instantiated: return "Instantiated";
    case Op::Destroyed: return "Destroyed";
    case Op::RpcCalled: return "RpcCalled";
    case Op::PlayerRenamed: return "PlayerRenamed";
    case Op::Redirect: return "Redirect";
    case Op::State: return "State";
    case Op::StateBatch: return "StateBatch";
  }
  return {};
}

// Who receives an event or a remote call.
enum class ReceiverGroup : std::uint8_t { Others = 0, All = 1, MasterClient = 2 };

// Whether the room keeps an event for players who join later.
enum class EventCaching : std::uint8_t {
  DoNotCache = 0,
  AddToRoomCache = 1,        // kept until its sender leaves
  AddToRoomCacheGlobal = 2,  // kept for the room's life
};

// What the relay does beyond the table, as a client meets it:
// - JoinLobby from a client already in the lobby is answered with LobbyJoined alone: the client
//   keeps the list it has and the changes that follow. The first list after LobbyJoined, and
//   any later change, may come as several RoomList messages (each within the relay's
//   maxRoomListBytes); every RoomList is a set of entries to merge, removals included.
// - Text that is not valid UTF-8 (names, keys, string values), a vector or quaternion with a
//   non-finite component, and a zero quaternion are refused with OpFailed InvalidArguments; in
//   a state body they keep that state from being relayed.
// - A state body is bounded by its own length (maxStateBytes), however it is framed; a
//   StateBatch frames each body as bin8 up to 255 bytes and as bin16 above.
// - With a batching window, a version 3 peer gets its room's states as one StateBatch shared
//   by every member: each sender's states in the order sent, the receiver's own among them.
// - A client is dropped with reason ServerLogic when more than maxQueuedBytesPerClient wait to
//   be sent to it (it reads too slowly), or when it has been in no room for idleTimeoutMs
//   sending nothing but pings; a connection beyond maxConnectionsPerAddress from one address
//   is refused with MaxCcuReached.
//
// Actor numbers: the relay numbers the players of a room from 1 in the order they enter, up to
// kMaxActorNumber (a positive 16-bit value, for peers that hold numbers as 16 bits, as they do
// error codes); after it the count starts again from 1 and skips the numbers in use, so a room
// never runs out of numbers however many players come and go. A number comes back only after
// every other free number has been handed out since, i.e. after some 32 000 entries to that
// room, long after anything sent about its earlier holder has arrived: PlayerLeft of the old
// holder always reaches a client before PlayerJoined of the new one (one reliable channel).
// The order of actor numbers is the order of entry until the count wraps; the master moves to
// the lowest number, whatever its age.
//
// View ids: each actor allocates its own ids in the range [actor * kViewsPerActor + 1,
// (actor + 1) * kViewsPerActor), so creating an object needs no round trip. A view id is at most
// 32767 * 64 + 63 (three bytes of the state stream's varint; two up to actor 255).
constexpr std::int32_t kViewsPerActor = 64;
constexpr std::int32_t kMaxActorNumber = 32767;
inline std::int32_t ViewOwnerFromId(std::int32_t viewId) { return viewId / kViewsPerActor; }

}  // namespace net
