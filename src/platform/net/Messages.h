#pragma once
// Every message of the wire protocol, written once: a record per message and its Encode and
// Decode, used by the client, the relay, the fuzzer and the tests alike (docs/protocol.md
// describes the same layouts for outside authors, with examples that a test decodes).
//
// Encode(m) gives the whole message, op code first. Decode(r, m) reads the fields of a message
// whose op code the reader already names (r.Code() == M::kOp) and holds only when every field
// was present, of its type and within its range, and nothing was left over; the reader is then
// at its end. A Decode that fails leaves m partly filled: callers drop it. The ranges here are
// the protocol's own (actor numbers, view ids, receiver groups); the relay and the client check
// their own bounds (lengths, counts, who may do what) on the decoded values.
//
// Each message travels on channel 0 (reliable) except State and StateBatch, which travel on
// channel 1 (unreliable sequenced); RaiseEvent may use either, as the sender's SendOptions say.

#include "platform/net/Errors.h"
#include "platform/net/PropertyTable.h"
#include "platform/net/Protocol.h"
#include "platform/net/Room.h"
#include "platform/net/RoomOptions.h"
#include "platform/net/Value.h"
#include "platform/net/View.h"
#include "platform/net/Wire.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace net::msg {

// The bounds a client reads its server's messages with: roomier than the relay's bounds for
// clients (RelayConfig), since one message may hold a whole room.
inline WireLimits ServerMessageLimits() {
  WireLimits limits;
  limits.maxTableEntries = 256;
  limits.maxArray = 8192;
  limits.maxDepth = 6;
  return limits;
}

// --- client to server ----------------------------------------------------------------------

struct Hello {
  static constexpr Op kOp = Op::Hello;
  std::int64_t version = kProtocolVersion;  // 0 .. 2^32-1; the relay drops one it does not speak
  std::string nickName;
  bool operator==(const Hello&) const = default;
};

struct Ping {
  static constexpr Op kOp = Op::Ping;
  std::int64_t clientTimeMs = 0;  // the sender's clock, echoed back in the Pong
  bool operator==(const Ping&) const = default;
};

struct SetNickName {
  static constexpr Op kOp = Op::SetNickName;
  std::string nickName;
  bool operator==(const SetNickName&) const = default;
};

struct JoinLobby {
  static constexpr Op kOp = Op::JoinLobby;
  bool operator==(const JoinLobby&) const = default;
};

struct LeaveLobby {
  static constexpr Op kOp = Op::LeaveLobby;
  bool operator==(const LeaveLobby&) const = default;
};

// The room's options travel as one nested array [visible, open, maxPlayers, properties,
// lobby keys].
struct CreateRoom {
  static constexpr Op kOp = Op::CreateRoom;
  std::string name;
  RoomOptions options;
  bool operator==(const CreateRoom&) const = default;
};

struct JoinRoom {
  static constexpr Op kOp = Op::JoinRoom;
  std::string name;
  bool operator==(const JoinRoom&) const = default;
};

struct JoinRandom {
  static constexpr Op kOp = Op::JoinRandom;
  PropertyTable filter;
  std::int64_t maxPlayers = 0;  // 0 .. 255; 0 matches any capacity
  bool operator==(const JoinRandom&) const = default;
};

struct LeaveRoom {
  static constexpr Op kOp = Op::LeaveRoom;
  bool operator==(const LeaveRoom&) const = default;
};

struct SetPlayerProperties {
  static constexpr Op kOp = Op::SetPlayerProperties;
  std::int64_t actor = 0;  // 0 .. kMaxActorNumber; anything but the sender's own is refused
  PropertyTable properties;
  bool operator==(const SetPlayerProperties&) const = default;
};

struct SetRoomProperties {
  static constexpr Op kOp = Op::SetRoomProperties;
  PropertyTable properties;
  bool operator==(const SetRoomProperties&) const = default;
};

struct SetRoomState {
  static constexpr Op kOp = Op::SetRoomState;
  bool open = true;
  bool visible = true;
  bool operator==(const SetRoomState&) const = default;
};

struct RaiseEvent {
  static constexpr Op kOp = Op::RaiseEvent;
  std::uint8_t code = 0;
  std::vector<Value> content;
  ReceiverGroup receivers = ReceiverGroup::Others;
  EventCaching caching = EventCaching::DoNotCache;
  bool operator==(const RaiseEvent&) const = default;
};

// The object as its creator asks for it; the owner is the sender (not carried).
struct Instantiate {
  static constexpr Op kOp = Op::Instantiate;
  InstantiateData object;
  bool operator==(const Instantiate&) const = default;
};

struct Destroy {
  static constexpr Op kOp = Op::Destroy;
  std::int32_t viewId = 0;
  bool operator==(const Destroy&) const = default;
};

struct Rpc {
  static constexpr Op kOp = Op::Rpc;
  std::int32_t viewId = 0;
  std::string method;
  ReceiverGroup targets = ReceiverGroup::Others;
  std::vector<Value> args;
  bool operator==(const Rpc&) const = default;
};

struct CloseConnection {
  static constexpr Op kOp = Op::CloseConnection;
  std::int64_t actor = 0;  // 0 .. kMaxActorNumber
  bool operator==(const CloseConnection&) const = default;
};

// --- server to client ----------------------------------------------------------------------

struct Welcome {
  static constexpr Op kOp = Op::Welcome;
  std::int64_t serverTimeMs = 0;
  bool operator==(const Welcome&) const = default;
};

struct Pong {
  static constexpr Op kOp = Op::Pong;
  std::int64_t clientTimeMs = 0;  // as the Ping carried it
  std::int64_t serverTimeMs = 0;
  bool operator==(const Pong&) const = default;
};

struct LobbyJoined {
  static constexpr Op kOp = Op::LobbyJoined;
  bool operator==(const LobbyJoined&) const = default;
};

struct LobbyLeft {
  static constexpr Op kOp = Op::LobbyLeft;
  bool operator==(const LobbyLeft&) const = default;
};

// Each entry is [name, playerCount, maxPlayers, open, visible, removedFromList, lobby-listed
// properties].
struct RoomList {
  static constexpr Op kOp = Op::RoomList;
  std::vector<RoomInfo> rooms;
  bool operator==(const RoomList&) const = default;
};

struct OpFailed {
  static constexpr Op kOp = Op::OpFailed;
  Op op = Op::Hello;  // the refused operation
  ErrorCode code = ErrorCode::Ok;
  std::string message;
  bool operator==(const OpFailed&) const = default;
};

// The snapshot of the room just joined: [name, maxPlayers, open, visible, properties, lobby
// keys, master actor, the receiver's actor, [[actor, nick, properties]...], [[object]...],
// [[code, content, sender]...]].
struct Joined {
  static constexpr Op kOp = Op::Joined;
  Room room;  // the players' isLocal marks the receiver
  int localActor = 0;
  std::vector<InstantiateData> objects;  // in creation order
  std::vector<EventData> events;         // cached events, in sending order
  bool operator==(const Joined&) const = default;
};

struct LeftRoom {
  static constexpr Op kOp = Op::LeftRoom;
  bool operator==(const LeftRoom&) const = default;
};

struct PlayerJoined {
  static constexpr Op kOp = Op::PlayerJoined;
  Player player;  // isLocal is not carried
  bool operator==(const PlayerJoined&) const = default;
};

struct PlayerLeft {
  static constexpr Op kOp = Op::PlayerLeft;
  int actor = 0;
  bool operator==(const PlayerLeft&) const = default;
};

struct MasterChanged {
  static constexpr Op kOp = Op::MasterChanged;
  int actor = 0;
  bool operator==(const MasterChanged&) const = default;
};

struct PlayerProperties {
  static constexpr Op kOp = Op::PlayerProperties;
  int actor = 0;
  PropertyTable changed;
  bool operator==(const PlayerProperties&) const = default;
};

struct RoomProperties {
  static constexpr Op kOp = Op::RoomProperties;
  PropertyTable changed;
  bool operator==(const RoomProperties&) const = default;
};

struct RoomState {
  static constexpr Op kOp = Op::RoomState;
  bool open = true;
  bool visible = true;
  bool operator==(const RoomState&) const = default;
};

struct EventRaised {
  static constexpr Op kOp = Op::EventRaised;
  EventData event;
  bool operator==(const EventRaised&) const = default;
};

// The room the client asked for is held by another relay of the same directory: the client
// connects to address ("host:port"), says Hello, and sends its operation again there, as
// JoinRoom [room] when op was JoinRandom (the directory picked that room) and unchanged
// otherwise. op is the client's operation (CreateRoom, JoinRoom or JoinRandom).
struct Redirect {
  static constexpr Op kOp = Op::Redirect;
  Op op = Op::JoinRoom;
  std::string address;
  std::string room;
  bool operator==(const Redirect&) const = default;
};

struct Instantiated {
  static constexpr Op kOp = Op::Instantiated;
  InstantiateData object;
  bool operator==(const Instantiated&) const = default;
};

struct Destroyed {
  static constexpr Op kOp = Op::Destroyed;
  std::int32_t viewId = 0;
  bool operator==(const Destroyed&) const = default;
};

struct RpcCalled {
  static constexpr Op kOp = Op::RpcCalled;
  std::int32_t viewId = 0;
  std::string method;
  std::vector<Value> args;
  int sender = 0;
  std::int64_t serverTimeMs = 0;  // when the relay passed it on
  bool operator==(const RpcCalled&) const = default;
};

struct PlayerRenamed {
  static constexpr Op kOp = Op::PlayerRenamed;
  int actor = 0;
  std::string nickName;
  bool operator==(const PlayerRenamed&) const = default;
};

// --- state stream, both directions ---------------------------------------------------------

// [State, body]: one state body (StateCodec.h) as a msgpack bin item.
struct State {
  static constexpr Op kOp = Op::State;
  std::span<const std::uint8_t> body;  // into the decoded message's bytes
};

// [StateBatch, body, body, ...]: state bodies the relay gathered for one receiver.
struct StateBatch {
  static constexpr Op kOp = Op::StateBatch;
  std::vector<std::span<const std::uint8_t>> bodies;  // into the decoded message's bytes
};

std::vector<std::uint8_t> Encode(const Hello& m);
std::vector<std::uint8_t> Encode(const Ping& m);
std::vector<std::uint8_t> Encode(const SetNickName& m);
std::vector<std::uint8_t> Encode(const JoinLobby& m);
std::vector<std::uint8_t> Encode(const LeaveLobby& m);
std::vector<std::uint8_t> Encode(const CreateRoom& m);
std::vector<std::uint8_t> Encode(const JoinRoom& m);
std::vector<std::uint8_t> Encode(const JoinRandom& m);
std::vector<std::uint8_t> Encode(const LeaveRoom& m);
std::vector<std::uint8_t> Encode(const SetPlayerProperties& m);
std::vector<std::uint8_t> Encode(const SetRoomProperties& m);
std::vector<std::uint8_t> Encode(const SetRoomState& m);
std::vector<std::uint8_t> Encode(const RaiseEvent& m);
std::vector<std::uint8_t> Encode(const Instantiate& m);
std::vector<std::uint8_t> Encode(const Destroy& m);
std::vector<std::uint8_t> Encode(const Rpc& m);
std::vector<std::uint8_t> Encode(const CloseConnection& m);
std::vector<std::uint8_t> Encode(const Welcome& m);
std::vector<std::uint8_t> Encode(const Pong& m);
std::vector<std::uint8_t> Encode(const LobbyJoined& m);
std::vector<std::uint8_t> Encode(const LobbyLeft& m);
std::vector<std::uint8_t> Encode(const RoomList& m);
std::vector<std::uint8_t> Encode(const OpFailed& m);
std::vector<std::uint8_t> Encode(const Joined& m);
std::vector<std::uint8_t> Encode(const LeftRoom& m);
std::vector<std::uint8_t> Encode(const PlayerJoined& m);
std::vector<std::uint8_t> Encode(const PlayerLeft& m);
std::vector<std::uint8_t> Encode(const MasterChanged& m);
std::vector<std::uint8_t> Encode(const PlayerProperties& m);
std::vector<std::uint8_t> Encode(const RoomProperties& m);
std::vector<std::uint8_t> Encode(const RoomState& m);
std::vector<std::uint8_t> Encode(const EventRaised& m);
std::vector<std::uint8_t> Encode(const Instantiated& m);
std::vector<std::uint8_t> Encode(const Destroyed& m);
std::vector<std::uint8_t> Encode(const RpcCalled& m);
std::vector<std::uint8_t> Encode(const PlayerRenamed& m);
std::vector<std::uint8_t> Encode(const Redirect& m);
std::vector<std::uint8_t> Encode(const State& m);
std::vector<std::uint8_t> Encode(const StateBatch& m);

bool Decode(MessageReader& r, Hello& m);
bool Decode(MessageReader& r, Ping& m);
bool Decode(MessageReader& r, SetNickName& m);
bool Decode(MessageReader& r, JoinLobby& m);
bool Decode(MessageReader& r, LeaveLobby& m);
bool Decode(MessageReader& r, CreateRoom& m);
bool Decode(MessageReader& r, JoinRoom& m);
bool Decode(MessageReader& r, JoinRandom& m);
bool Decode(MessageReader& r, LeaveRoom& m);
bool Decode(MessageReader& r, SetPlayerProperties& m);
bool Decode(MessageReader& r, SetRoomProperties& m);
bool Decode(MessageReader& r, SetRoomState& m);
bool Decode(MessageReader& r, RaiseEvent& m);
bool Decode(MessageReader& r, Instantiate& m);
bool Decode(MessageReader& r, Destroy& m);
bool Decode(MessageReader& r, Rpc& m);
bool Decode(MessageReader& r, CloseConnection& m);
bool Decode(MessageReader& r, Welcome& m);
bool Decode(MessageReader& r, Pong& m);
bool Decode(MessageReader& r, LobbyJoined& m);
bool Decode(MessageReader& r, LobbyLeft& m);
bool Decode(MessageReader& r, RoomList& m);
bool Decode(MessageReader& r, OpFailed& m);
bool Decode(MessageReader& r, Joined& m);
bool Decode(MessageReader& r, LeftRoom& m);
bool Decode(MessageReader& r, PlayerJoined& m);
bool Decode(MessageReader& r, PlayerLeft& m);
bool Decode(MessageReader& r, MasterChanged& m);
bool Decode(MessageReader& r, PlayerProperties& m);
bool Decode(MessageReader& r, RoomProperties& m);
bool Decode(MessageReader& r, RoomState& m);
bool Decode(MessageReader& r, EventRaised& m);
bool Decode(MessageReader& r, Instantiated& m);
bool Decode(MessageReader& r, Destroyed& m);
bool Decode(MessageReader& r, RpcCalled& m);
bool Decode(MessageReader& r, PlayerRenamed& m);
bool Decode(MessageReader& r, Redirect& m);
bool Decode(MessageReader& r, State& m);
bool Decode(MessageReader& r, StateBatch& m);

// The body of a message that is exactly [State, bin8 body], found without decoding it: the
// relay's hot path. nullopt for any other framing (which then goes through Decode).
std::optional<std::span<const std::uint8_t>> PeekStateBody(std::span<const std::uint8_t> message);

// A StateBatch built body by body, for a receiver's batching window.
class StateBatchBuilder {
 public:
  // Bytes a body adds to the batch: its bin frame (bin8 up to 255 bytes, bin16 above) and itself.
  static std::size_t FramedSize(std::span<const std::uint8_t> body) { return body.size() + (body.size() <= 0xFF ? 2 : 3); }
  // A body of at most 65535 bytes.
  void Add(std::span<const std::uint8_t> body);
  std::size_t Count() const { return m_Count; }
  std::size_t Bytes() const { return m_Framed.size(); }
  bool Empty() const { return m_Count == 0; }
  // The whole StateBatch message; the builder is empty afterwards.
  std::vector<std::uint8_t> Take();
  void Clear();

 private:
  std::vector<std::uint8_t> m_Framed;  // each body framed as a msgpack bin item
  std::size_t m_Count = 0;
};

}  // namespace net::msg
