#pragma once
// The wire protocol between the client and the relay server.
//
// Every message is one msgpack array whose first item is the operation code; the items after it
// are the operation's fields, in the order listed here. Reliable operations (channel 0) use the
// codes below 100; the state stream (channel 1) uses kStateOp and kStateBatchOp, whose body is a
// compact quantised layout (see StateCodec.h) carried as one msgpack bin item.
//
// Client to server                                  Server to client
//   Hello [version, nickname]                         Welcome [serverTimeMs, actorHint]
//   Ping [clientTimeMs]                               Pong [clientTimeMs, serverTimeMs]
//   SetNickName [name]                                LobbyJoined [] / LobbyLeft []
//   JoinLobby [] / LeaveLobby []                      RoomList [[room info]...]
//   CreateRoom [name, options]                        OpFailed [op, code, message]
//   JoinRoom [name]                                   Joined [room snapshot]
//   JoinRandom [filter, maxPlayers]                   LeftRoom []
//   LeaveRoom [becomeInactive]                        PlayerJoined [actor, nick, props]
//   SetPlayerProperties [actor, props]                PlayerLeft [actor]
//   SetRoomProperties [props]                         MasterChanged [actor]
//   SetRoomState [open, visible]                      PlayerProperties [actor, props]
//   RaiseEvent [code, content, receivers, caching]    RoomProperties [props]
//   Instantiate [view, template, pos, rot, group, data]  RoomState [open, visible]
//   Destroy [view]                                    Event [code, content, sender]
//   Rpc [view, method, targets, args]                 Instantiated [view, owner, template, pos, rot, group, data]
//   CloseConnection [actor]                           Destroyed [view]
//                                                     Rpc [view, method, args, sender, serverTimeMs]
//                                                     PlayerRenamed [actor, nick]

#include <cstdint>

namespace net {

// 2: actor numbers run to kMaxActorNumber 32767 (255 before) and are reused after it.
constexpr std::uint32_t kProtocolVersion = 2;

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
  // state stream, both directions
  State = 100,
  StateBatch = 101,
};

// Who receives an event or a remote call.
enum class ReceiverGroup : std::uint8_t { Others = 0, All = 1, MasterClient = 2 };

// Whether the room keeps an event for players who join later.
enum class EventCaching : std::uint8_t {
  DoNotCache = 0,
  AddToRoomCache = 1,        // kept until its sender leaves
  AddToRoomCacheGlobal = 2,  // kept for the room's life
};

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
