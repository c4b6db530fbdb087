/*
 * Fixes the byte form of the protocol's messages as pairs of Encode and Decode. A message is one
 * msgpack array with the op code first and the fields after it in a set order; the number given to
 * MessageWriter counts the fields without the op code. Decoders start behind the op code, read in
 * the same order with a range for each number, and return the reader's verdict at the end, so a
 * struct may be partly filled when the result is false. State bodies are opaque bytes, and for
 * these there is also a hand-written path that skips the writer and reader.
 */
#include "platform/net/Messages.h"

#include <cstdint>
#include <limits>

namespace net::msg {
namespace {

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
// Matches the width of a view id, so the cast in ViewId loses nothing.
constexpr std::int64_t kViewIdMax = std::numeric_limits<std::int32_t>::max();

// Real actors start at 1. A caller passes 0 as min where a message may come without a player
// behind it.
int Actor(MessageReader& r, std::int64_t min = 1) { return static_cast<int>(r.Int(min, kMaxActorNumber)); }
std::int32_t ViewId(MessageReader& r) { return static_cast<std::int32_t>(r.Int(1, kViewIdMax)); }
std::uint8_t Byte(MessageReader& r) { return static_cast<std::uint8_t>(r.Int(0, 255)); }

// A value of another type marks the reader as failed, which makes the message's decoder return
// false. The zero vector only lets the remaining reads go on with something defined.
Vector3 ReadVector(MessageReader& r) {
  const Value v = r.Val();
  if (!v.As<Vector3>()) r.Fail();
  return v.Or(Vector3(0.0f));
}

Quaternion ReadQuaternion(MessageReader& r) {
  const Value v = r.Val();
  if (!v.As<Quaternion>()) r.Fail();
  return v.Or(Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
}

// [viewId, owner, template, position, rotation, group, data]: an object as the relay passes it
// on, in Instantiated and in the joined-room snapshot.
void WriteObject(MessageWriter& w, const InstantiateData& d) {
  // Writes seven fields but no array header: Instantiated counts them as its own fields, while
  // Joined opens an array of seven around them. A field added here changes both counts, the
  // Array(7) in Joined's decoder, and ReadObject.
  w.Int(d.viewId).Int(d.owner).String(d.templateName).Val(d.position).Val(d.rotation).Int(d.group).Values(d.data);
}

// One statement per field, because each read takes the next value from the message and the order
// must be that of WriteObject.
InstantiateData ReadObject(MessageReader& r) {
  InstantiateData d;
  d.viewId = ViewId(r);
  d.owner = Actor(r);
  d.templateName = r.String();
  d.position = ReadVector(r);
  d.rotation = ReadQuaternion(r);
  d.group = Byte(r);
  d.data = r.Values();
  return d;
}

// [actor, nick, props]: a player in PlayerJoined and in the joined-room snapshot.
void WritePlayer(MessageWriter& w, const Player& p) {
  // Like WriteObject, leaves the header to the caller, which announces three fields. isLocal is
  // not sent, since it differs from one receiver to the next.
  w.Int(p.actorNumber).String(p.nickName).Table(p.customProperties);
}

Player ReadPlayer(MessageReader& r) {
  Player p;
  p.actorNumber = Actor(r);
  p.nickName = r.String();
  p.customProperties = r.Table();
  return p;
}

// [code, content, sender]: an event in EventRaised and in the joined-room snapshot.
void WriteEvent(MessageWriter& w, const EventData& e) { w.Int(e.code).Values(e.content).Int(e.sender); }

EventData ReadEvent(MessageReader& r) {
  EventData e;
  e.code = Byte(r);
  e.content = r.Values();
  // Sender 0 is accepted here, unlike for the owner of an object or the sender of an RPC.
  e.sender = Actor(r, 0);
  return e;
}

// For messages that consist of their op code alone.
std::vector<std::uint8_t> Empty(Op op) { return MessageWriter(op, 0).Take(); }

}  // namespace

// --- client to server ----------------------------------------------------------------------

std::vector<std::uint8_t> Encode(const Hello& m) {
  return MessageWriter(Op::Hello, 2).Int(m.version).String(m.nickName).Take();
}
bool Decode(MessageReader& r, Hello& m) {
  m.version = r.Int(0, std::numeric_limits<std::uint32_t>::max());
  m.nickName = r.String();
  return r.Done();
}

std::vector<std::uint8_t> Encode(const Ping& m) { return MessageWriter(Op::Ping, 1).Int(m.clientTimeMs).Take(); }
bool Decode(MessageReader& r, Ping& m) {
  m.clientTimeMs = r.Int(0, kInt64Max);
  return r.Done();
}

std::vector<std::uint8_t> Encode(const SetNickName& m) {
  return MessageWriter(Op::SetNickName, 1).String(m.nickName).Take();
}
bool Decode(MessageReader& r, SetNickName& m) {
  m.nickName = r.String();
  return r.Done();
}

std::vector<std::uint8_t> Encode(const JoinLobby&) { return Empty(Op::JoinLobby); }
bool Decode(MessageReader& r, JoinLobby&) { return r.Done(); }

std::vector<std::uint8_t> Encode(const LeaveLobby&) { return Empty(Op::LeaveLobby); }
bool Decode(MessageReader& r, LeaveLobby&) { return r.Done(); }

std::vector<std::uint8_t> Encode(const CreateRoom& m) {
  const RoomOptions& o = m.options;
  MessageWriter w(Op::CreateRoom, 2);
  // Two top-level fields, the name and the options; the five options form a nested array and do
  // not count towards the two.
  w.String(m.name).Array(5).Bool(o.isVisible).Bool(o.isOpen).Int(o.maxPlayers);
  w.Table(o.customProperties).Strings(o.customRoomPropertiesForLobby);
  return w.Take();
}
bool Decode(MessageReader& r, CreateRoom& m) {
  m.name = r.String();
  r.Array(5);
  m.options.isVisible = r.Bool();
  m.options.isOpen = r.Bool();
  m.options.maxPlayers = Byte(r);
  m.options.customProperties = r.Table();
  m.options.customRoomPropertiesForLobby = r.Strings();
  // Leaves the nested options before Done judges the message as a whole.
  r.EndArray();
  return r.Done();
}

std::vector<std::uint8_t> Encode(const JoinRoom& m) { return MessageWriter(Op::JoinRoom, 1).String(m.name).Take(); }
bool Decode(MessageReader& r, JoinRoom& m) {
  m.name = r.String();
  return r.Done();
}

std::vector<std::uint8_t> Encode(const JoinRandom& m) {
  return MessageWriter(Op::JoinRandom, 2).Table(m.filter).Int(m.maxPlayers).Take();
}
bool Decode(MessageReader& r, JoinRandom& m) {
  m.filter = r.Table();
  m.maxPlayers = r.Int(0, 255);
  return r.Done();
}

std::vector<std::uint8_t> Encode(const LeaveRoom&) { return Empty(Op::LeaveRoom); }
bool Decode(MessageReader& r, LeaveRoom&) { return r.Done(); }

std::vector<std::uint8_t> Encode(const SetPlayerProperties& m) {
  return MessageWriter(Op::SetPlayerProperties, 2).Int(m.actor).Table(m.properties).Take();
}
bool Decode(MessageReader& r, SetPlayerProperties& m) {
  // Accepts 0, which the server's messages about a player do not: those read through Actor, with 1
  // as the least.
  m.actor = r.Int(0, kMaxActorNumber);
  m.properties = r.Table();
  return r.Done();
}

std::vector<std::uint8_t> Encode(const SetRoomProperties& m) {
  return MessageWriter(Op::SetRoomProperties, 1).Table(m.properties).Take();
}
bool Decode(MessageReader& r, SetRoomProperties& m) {
  m.properties = r.Table();
  return r.Done();
}

std::vector<std::uint8_t> Encode(const SetRoomState& m) {
  return MessageWriter(Op::SetRoomState, 2).Bool(m.open).Bool(m.visible).Take();
}
bool Decode(MessageReader& r, SetRoomState& m) {
  m.open = r.Bool();
  m.visible = r.Bool();
  return r.Done();
}

std::vector<std::uint8_t> Encode(const RaiseEvent& m) {
  MessageWriter w(Op::RaiseEvent, 4);
  w.Int(m.code).Values(m.content).Int(static_cast<int>(m.receivers)).Int(static_cast<int>(m.caching));
  return w.Take();
}
bool Decode(MessageReader& r, RaiseEvent& m) {
  m.code = Byte(r);
  m.content = r.Values();
  // The range is applied before the cast, so the enum cannot take an unnamed number from the wire
  // unnoticed. A new receiver group above 2 needs a wider range here and in Rpc.
  m.receivers = static_cast<ReceiverGroup>(r.Int(0, 2));
  m.caching = static_cast<EventCaching>(r.Int(0, 2));
  return r.Done();
}

std::vector<std::uint8_t> Encode(const Instantiate& m) {
  const InstantiateData& d = m.object;
  // Six fields, not the seven of WriteObject: a client does not state an owner. The decoder
  // likewise leaves d.owner as it was, so the receiver has to fill it in before passing the object
  // on.
  MessageWriter w(Op::Instantiate, 6);
  w.Int(d.viewId).String(d.templateName).Val(d.position).Val(d.rotation).Int(d.group).Values(d.data);
  return w.Take();
}
bool Decode(MessageReader& r, Instantiate& m) {
  InstantiateData& d = m.object;
  d.viewId = ViewId(r);
  d.templateName = r.String();
  d.position = ReadVector(r);
  d.rotation = ReadQuaternion(r);
  d.group = Byte(r);
  d.data = r.Values();
  return r.Done();
}

std::vector<std::uint8_t> Encode(const Destroy& m) { return MessageWriter(Op::Destroy, 1).Int(m.viewId).Take(); }
bool Decode(MessageReader& r, Destroy& m) {
  m.viewId = ViewId(r);
  return r.Done();
}

std::vector<std::uint8_t> Encode(const Rpc& m) {
  // The targets come before the arguments. RpcCalled has no targets and instead ends with the
  // sender and the server's time, so the two layouts are not interchangeable.
  return MessageWriter(Op::Rpc, 4).Int(m.viewId).String(m.method).Int(static_cast<int>(m.targets)).Values(m.args).Take();
}
bool Decode(MessageReader& r, Rpc& m) {
  m.viewId = ViewId(r);
  m.method = r.String();
  m.targets = static_cast<ReceiverGroup>(r.Int(0, 2));
  m.args = r.Values();
  return r.Done();
}

std::vector<std::uint8_t> Encode(const CloseConnection& m) {
  return MessageWriter(Op::CloseConnection, 1).Int(m.actor).Take();
}
bool Decode(MessageReader& r, CloseConnection& m) {
  m.actor = r.Int(0, kMaxActorNumber);
  return r.Done();
}

// --- server to client ----------------------------------------------------------------------

std::vector<std::uint8_t> Encode(const Welcome& m) { return MessageWriter(Op::Welcome, 1).Int(m.serverTimeMs).Take(); }
bool Decode(MessageReader& r, Welcome& m) {
  m.serverTimeMs = r.Int(0, kInt64Max);
  return r.Done();
}

std::vector<std::uint8_t> Encode(const Pong& m) {
  return MessageWriter(Op::Pong, 2).Int(m.clientTimeMs).Int(m.serverTimeMs).Take();
}
bool Decode(MessageReader& r, Pong& m) {
  m.clientTimeMs = r.Int(0, kInt64Max);
  m.serverTimeMs = r.Int(0, kInt64Max);
  return r.Done();
}

std::vector<std::uint8_t> Encode(const LobbyJoined&) { return Empty(Op::LobbyJoined); }
bool Decode(MessageReader& r, LobbyJoined&) { return r.Done(); }

std::vector<std::uint8_t> Encode(const LobbyLeft&) { return Empty(Op::LobbyLeft); }
bool Decode(MessageReader& r, LobbyLeft&) { return r.Done(); }

std::vector<std::uint8_t> Encode(const RoomList& m) {
  // The list is a single field; every room in it is an array of seven, five values from the first
  // line of the loop and two from the second.
  MessageWriter w(Op::RoomList, 1);
  w.Array(m.rooms.size());
  for (const RoomInfo& info : m.rooms) {
    w.Array(7).String(info.name).Int(info.playerCount).Int(info.maxPlayers).Bool(info.isOpen).Bool(info.isVisible);
    w.Bool(info.removedFromList).Table(info.customProperties);
  }
  return w.Take();
}
bool Decode(MessageReader& r, RoomList& m) {
  // The argument bounds the length of the list. The loop also tests Ok, so a broken entry ends it
  // at once instead of running through the announced count. Rooms are appended, so m is expected
  // to start empty.
  const std::size_t n = r.Array(8192);
  for (std::size_t i = 0; i < n && r.Ok(); ++i) {
    r.Array(7);
    RoomInfo info;
    info.name = r.String();
    info.playerCount = static_cast<int>(r.Int(0, 255));
    info.maxPlayers = static_cast<int>(r.Int(0, 255));
    info.isOpen = r.Bool();
    info.isVisible = r.Bool();
    info.removedFromList = r.Bool();
    info.customProperties = r.Table();
    r.EndArray();
    m.rooms.push_back(std::move(info));
  }
  r.EndArray();
  return r.Done();
}

std::vector<std::uint8_t> Encode(const OpFailed& m) {
  return MessageWriter(Op::OpFailed, 3).Int(static_cast<int>(m.op)).Int(static_cast<int>(m.code)).String(m.message).Take();
}
bool Decode(MessageReader& r, OpFailed& m) {
  // Any byte is accepted as the op, known or not; code that switches on it has to cope with other
  // values.
  m.op = static_cast<Op>(r.Int(0, 255));
  // The full 16-bit range is needed because codes lie on both sides of zero, from -3 to 32766.
  // Unlisted codes pass as well and get the fallback text of ErrorText.
  m.code = static_cast<ErrorCode>(r.Int(std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
  m.message = r.String();
  return r.Done();
}

std::vector<std::uint8_t> Encode(const Joined& m) {
  const Room& room = m.room;
  // Eleven fields: five in the next line, then the listed properties, the master and the local
  // actor, which makes eight, then the lists of players, objects and events.
  MessageWriter w(Op::Joined, 11);
  w.String(room.name).Int(room.maxPlayers).Bool(room.isOpen).Bool(room.isVisible).Table(room.customProperties);
  w.Strings(room.propertiesListedInLobby).Int(room.masterClientId).Int(m.localActor);
  w.Array(room.players.size());
  // The map's key is not written, as the decoder rebuilds it from the player's own actor number.
  for (const auto& [actor, p] : room.players) {
    w.Array(3);
    WritePlayer(w, p);
  }
  w.Array(m.objects.size());
  for (const InstantiateData& o : m.objects) {
    w.Array(7);
    WriteObject(w, o);
  }
  w.Array(m.events.size());
  for (const EventData& e : m.events) {
    w.Array(3);
    WriteEvent(w, e);
  }
  return w.Take();
}
bool Decode(MessageReader& r, Joined& m) {
  Room& room = m.room;
  room.name = r.String();
  room.maxPlayers = static_cast<int>(r.Int(0, 255));
  room.isOpen = r.Bool();
  room.isVisible = r.Bool();
  room.customProperties = r.Table();
  room.propertiesListedInLobby = r.Strings();
  room.masterClientId = Actor(r);
  m.localActor = Actor(r);
  const std::size_t playerCount = r.Array(256);
  for (std::size_t i = 0; i < playerCount && r.Ok(); ++i) {
    r.Array(3);
    Player p = ReadPlayer(r);
    // Works because localActor stands before the players on the wire; moving it behind them would
    // break this comparison.
    p.isLocal = p.actorNumber == m.localActor;
    r.EndArray();
    const int actor = p.actorNumber;
    // Two entries with the same actor number end up as one, the later replacing the earlier, so
    // the map can be smaller than playerCount.
    room.players[actor] = std::move(p);
  }
  r.EndArray();
  const std::size_t objectCount = r.Array(8192);
  for (std::size_t i = 0; i < objectCount && r.Ok(); ++i) {
    r.Array(7);
    m.objects.push_back(ReadObject(r));
    r.EndArray();
  }
  r.EndArray();
  const std::size_t eventCount = r.Array(8192);
  for (std::size_t i = 0; i < eventCount && r.Ok(); ++i) {
    r.Array(3);
    m.events.push_back(ReadEvent(r));
    r.EndArray();
  }
  r.EndArray();
  return r.Done();
}

std::vector<std::uint8_t> Encode(const LeftRoom&) { return Empty(Op::LeftRoom); }
bool Decode(MessageReader& r, LeftRoom&) { return r.Done(); }

std::vector<std::uint8_t> Encode(const PlayerJoined& m) {
  MessageWriter w(Op::PlayerJoined, 3);
  WritePlayer(w, m.player);
  return w.Take();
}
bool Decode(MessageReader& r, PlayerJoined& m) {
  // isLocal keeps its default here, as only the joined-room snapshot carries the local actor to
  // compare with.
  m.player = ReadPlayer(r);
  return r.Done();
}

std::vector<std::uint8_t> Encode(const PlayerLeft& m) { return MessageWriter(Op::PlayerLeft, 1).Int(m.actor).Take(); }
bool Decode(MessageReader& r, PlayerLeft& m) {
  m.actor = Actor(r);
  return r.Done();
}

std::vector<std::uint8_t> Encode(const MasterChanged& m) {
  return MessageWriter(Op::MasterChanged, 1).Int(m.actor).Take();
}
bool Decode(MessageReader& r, MasterChanged& m) {
  m.actor = Actor(r);
  return r.Done();
}

std::vector<std::uint8_t> Encode(const PlayerProperties& m) {
  return MessageWriter(Op::PlayerProperties, 2).Int(m.actor).Table(m.changed).Take();
}
bool Decode(MessageReader& r, PlayerProperties& m) {
  m.actor = Actor(r);
  m.changed = r.Table();
  return r.Done();
}

std::vector<std::uint8_t> Encode(const RoomProperties& m) {
  return MessageWriter(Op::RoomProperties, 1).Table(m.changed).Take();
}
bool Decode(MessageReader& r, RoomProperties& m) {
  m.changed = r.Table();
  return r.Done();
}

std::vector<std::uint8_t> Encode(const RoomState& m) {
  return MessageWriter(Op::RoomState, 2).Bool(m.open).Bool(m.visible).Take();
}
bool Decode(MessageReader& r, RoomState& m) {
  m.open = r.Bool();
  m.visible = r.Bool();
  return r.Done();
}

std::vector<std::uint8_t> Encode(const EventRaised& m) {
  MessageWriter w(Op::EventRaised, 3);
  WriteEvent(w, m.event);
  return w.Take();
}
bool Decode(MessageReader& r, EventRaised& m) {
  m.event = ReadEvent(r);
  return r.Done();
}

std::vector<std::uint8_t> Encode(const Instantiated& m) {
  // Seven must equal the number of fields WriteObject writes.
  MessageWriter w(Op::Instantiated, 7);
  WriteObject(w, m.object);
  return w.Take();
}
bool Decode(MessageReader& r, Instantiated& m) {
  m.object = ReadObject(r);
  return r.Done();
}

std::vector<std::uint8_t> Encode(const Destroyed& m) { return MessageWriter(Op::Destroyed, 1).Int(m.viewId).Take(); }
bool Decode(MessageReader& r, Destroyed& m) {
  m.viewId = ViewId(r);
  return r.Done();
}

std::vector<std::uint8_t> Encode(const RpcCalled& m) {
  return MessageWriter(Op::RpcCalled, 5).Int(m.viewId).String(m.method).Values(m.args).Int(m.sender).Int(m.serverTimeMs).Take();
}
bool Decode(MessageReader& r, RpcCalled& m) {
  m.viewId = ViewId(r);
  m.method = r.String();
  m.args = r.Values();
  m.sender = Actor(r);
  m.serverTimeMs = r.Int(0, kInt64Max);
  return r.Done();
}

std::vector<std::uint8_t> Encode(const PlayerRenamed& m) {
  return MessageWriter(Op::PlayerRenamed, 2).Int(m.actor).String(m.nickName).Take();
}
bool Decode(MessageReader& r, PlayerRenamed& m) {
  m.actor = Actor(r);
  m.nickName = r.String();
  return r.Done();
}

std::vector<std::uint8_t> Encode(const Redirect& m) {
  return MessageWriter(Op::Redirect, 3).Int(static_cast<int>(m.op)).String(m.address).String(m.room).Take();
}
bool Decode(MessageReader& r, Redirect& m) {
  m.op = static_cast<Op>(r.Int(0, 255));
  m.address = r.String();
  m.room = r.String();
  const bool matchmaking = m.op == Op::CreateRoom || m.op == Op::JoinRoom || m.op == Op::JoinRandom;
  // Stricter than the other decoders: a well-formed message still fails if its op is not one of
  // the three matchmaking operations or if the address or room is empty. A redirected LeaveRoom,
  // for example, is refused.
  return r.Done() && matchmaking && !m.address.empty() && !m.room.empty();
}

// --- state stream --------------------------------------------------------------------------

std::vector<std::uint8_t> Encode(const State& m) { return MessageWriter(Op::State, 1).Bin(m.body).Take(); }
bool Decode(MessageReader& r, State& m) {
  m.body = r.Bin();
  return r.Done();
}

std::vector<std::uint8_t> Encode(const StateBatch& m) {
  // The bodies are the message's direct fields, without a list around them, so their number is the
  // field count.
  MessageWriter w(Op::StateBatch, m.bodies.size());
  for (const auto body : m.bodies) w.Bin(body);
  return w.Take();
}
bool Decode(MessageReader& r, StateBatch& m) {
  // The field count from the header says how many bodies follow; the first one that cannot be read
  // ends the loop.
  for (std::size_t i = 0; i < r.FieldCount() && r.Ok(); ++i) m.bodies.push_back(r.Bin());
  return r.Done();
}

// Recognises the short form of a State message without a reader and returns a view into the
// message, valid only as long as its bytes are. A body of 10 bytes makes a message of 14, and the
// length byte 10 equals 14 - 4. No result does not mean a bad message: a body above 255 bytes has
// a longer header and needs the ordinary Decode.
std::optional<std::span<const std::uint8_t>> PeekStateBody(std::span<const std::uint8_t> message) {
  // 0x92: an array of two; then the op code as a positive fixint; 0xC4: bin8 with its length.
  if (message.size() >= 4 && message[0] == 0x92 && message[1] == static_cast<std::uint8_t>(Op::State) &&
      message[2] == 0xC4 && message[3] == message.size() - 4)
    return message.subspan(4);
  return std::nullopt;
}

// Copies the body behind its msgpack header, so the caller's buffer is not needed afterwards. A
// body of 200 bytes starts with C4 C8, one of 300 with C5 01 2C. The two length bytes of the
// longer form can state at most 65535.
void StateBatchBuilder::Add(std::span<const std::uint8_t> body) {
  if (body.size() <= 0xFF) {  // msgpack bin8
    m_Framed.push_back(0xC4);
    m_Framed.push_back(static_cast<std::uint8_t>(body.size()));
  } else {  // bin16, big-endian length
    m_Framed.push_back(0xC5);
    m_Framed.push_back(static_cast<std::uint8_t>(body.size() >> 8));
    m_Framed.push_back(static_cast<std::uint8_t>(body.size() & 0xFF));
  }
  m_Framed.insert(m_Framed.end(), body.begin(), body.end());
  ++m_Count;
}

// Gives the same layout as Encode for StateBatch. The header comes first but depends on the number
// of bodies, which is why Add collects them apart and the message is put together only here.
std::vector<std::uint8_t> StateBatchBuilder::Take() {
  // [StateBatch, bin, bin, ...]: the array header, the op code, then the framed bodies.
  std::vector<std::uint8_t> message;
  // Four bytes are the most that can precede the bodies: three for the long array header and one
  // for the op code.
  message.reserve(m_Framed.size() + 4);
  const std::size_t items = m_Count + 1;
  // The one-byte array header holds counts up to 15, and the op code is one of the items. So 14
  // bodies give 9F, while 15 bodies make 16 items and give DC 00 10.
  if (items <= 15) {
    message.push_back(static_cast<std::uint8_t>(0x90 | items));
  } else {
    message.push_back(0xDC);
    message.push_back(static_cast<std::uint8_t>(items >> 8));
    message.push_back(static_cast<std::uint8_t>(items));
  }
  // A single byte is a complete msgpack integer for values up to 127, so the op code must stay
  // within that.
  message.push_back(static_cast<std::uint8_t>(Op::StateBatch));
  message.insert(message.end(), m_Framed.begin(), m_Framed.end());
  // Empties the builder for the next batch, after the bodies have been copied out.
  Clear();
  return message;
}

// Bytes and count have to be reset together, as the header written by Take would otherwise
// announce bodies that are not there. The vector keeps its capacity, which spares the next batch
// allocations.
void StateBatchBuilder::Clear() {
  m_Framed.clear();
  m_Count = 0;
}

}  // namespace net::msg
