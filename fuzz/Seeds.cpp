/*
 * Builds the fuzzer's starting inputs: short scripted sessions whose messages come from the real
 * encoders, so that mutation starts from bytes the relay can decode. Small helpers encode the
 * common messages, each scenario function chains them into an InputWriter, and MakeSeeds gathers
 * the results under names. The scripts lean on the harness having already made room "r" with the
 * good client as actor 1. Actor numbers, and with them view ids, follow from the order in which
 * clients join, so moving a JoinRoom changes which ViewOf values a client owns.
 */
#include "Seeds.h"

#include "FuzzInput.h"

#include "platform/net/Messages.h"
#include "platform/net/StateCodec.h"

#include <limits>
#include <string>

namespace fuzzseeds {
namespace {
using fuzzinput::InputWriter;
namespace msg = net::msg;

// The good client is actor 1 of room "r" with view 65; hostile clients that join "r" after it
// get actors 2, 3, ... and own views from actor * 64 + 1.
constexpr std::int32_t ViewOf(int actor) { return actor * net::kViewsPerActor + 1; }

std::vector<std::uint8_t> Hello(const char* nick, std::uint32_t version = net::kProtocolVersion) {
  return msg::Encode(msg::Hello{version, nick});
}

// `keys` names the entries of `props` that the lobby may see; an empty list, as in Matchmaking,
// publishes none.
std::vector<std::uint8_t> Create(const std::string& name, net::PropertyTable props, std::vector<std::string> keys) {
  net::RoomOptions options;
  options.maxPlayers = 4;
  options.customProperties = std::move(props);
  options.customRoomPropertiesForLobby = std::move(keys);
  return msg::Encode(msg::CreateRoom{name, options});
}

std::vector<std::uint8_t> Car(std::int32_t viewId) {
  net::InstantiateData d;
  d.viewId = viewId;
  d.templateName = "Car";
  d.position = net::Vector3(10.0f, 0.0f, -4.0f);
  d.data = {net::Value(3)};
  return msg::Encode(msg::Instantiate{d});
}

// Only the view, stamp and x vary. A different stamp or x gives each state its own bytes, which
// lets the harness tell relayed bodies apart.
std::vector<std::uint8_t> CarState(std::int32_t viewId, std::uint16_t stamp, float x) {
  const net::StateMessage state{viewId, stamp,
                                {net::Vector3(x, 0.0f, 120.25f), net::Quaternion(0.92f, 0.0f, 0.38f, 0.0f),
                                 net::Vector3(21.5f, 0.0f, -3.25f), 0.4f, -0.25f, 1.0f, false}};
  return msg::Encode(msg::State{net::EncodeState(state)});
}

// Ann watches the lobby while Bob's room appears, changes and goes. The Periodic records move the
// clock 1100 ms so that lobby lists fall due between the changes. Both clients need no connect
// record: the first message connects them.
InputWriter Lobby() {
  InputWriter w(false);
  w.Message(0, Hello("Ann")).Message(0, msg::Encode(msg::JoinLobby{})).Periodic();
  w.Message(1, Hello("Bob")).Message(1, Create("lobby-room", {{"rc", "Bob"}, {"tn", "Coastline"}}, {"rc", "tn"}));
  w.Periodic().Message(1, msg::Encode(msg::SetRoomState{false, false})).Periodic();
  w.Message(1, msg::Encode(msg::SetRoomState{true, true})).Message(1, msg::Encode(msg::LeaveRoom{})).Periodic();
  w.Message(0, msg::Encode(msg::SetNickName{"Ann 2"})).Message(0, msg::Encode(msg::LeaveLobby{}));
  w.Message(0, msg::Encode(msg::JoinLobby{})).Message(0, msg::Encode(msg::Ping{1234}));
  return w;
}

// The first JoinRandom comes before any room with "rr" exists, the second after Ann has made one,
// so both outcomes are covered. Cid then asks for a room that does not exist and tries to create
// "r", a name the harness has already taken.
InputWriter Matchmaking() {
  InputWriter w(false);
  const net::PropertyTable random{{"rr", true}};
  w.Message(0, Hello("Ann")).Message(0, msg::Encode(msg::JoinRandom{random, 0}));
  w.Message(0, Create("random-room", random, {"rr"}));
  w.Message(1, Hello("Bob")).Message(1, msg::Encode(msg::JoinRandom{random, 4}));
  w.Message(2, Hello("Cid")).Message(2, msg::Encode(msg::JoinRoom{"r"})).Message(2, msg::Encode(msg::LeaveRoom{}));
  w.Message(2, msg::Encode(msg::JoinRoom{"missing"})).Message(2, Create("r", {}, {}));
  w.Message(1, msg::Encode(msg::LeaveRoom{})).Message(0, msg::Encode(msg::LeaveRoom{})).Periodic();
  return w;
}

// Ann is actor 2 in "r" and not its master, so after changing her own properties she tries things
// meant for others: actor 1's properties, the room's properties and state, and closing the good
// client's connection. Bob then makes similar room requests in a room he created himself, where he
// is actor 1 and Cid actor 2.
InputWriter Properties() {
  InputWriter w(false);
  w.Message(0, Hello("Ann")).Message(0, msg::Encode(msg::JoinRoom{"r"}));
  w.Message(0, msg::Encode(msg::SetPlayerProperties{2, {{"cn", "Hatch"}, {"cci", 2}, {"ir", false}}}));
  // Sends an empty Value for a key that was set just before.
  w.Message(0, msg::Encode(msg::SetPlayerProperties{2, {{"ir", true}, {"cci", net::Value()}}}));
  w.Message(0, msg::Encode(msg::SetPlayerProperties{1, {{"ir", true}}}));
  w.Message(0, msg::Encode(msg::SetRoomProperties{{{"tn", "Harbour"}}}));
  w.Message(0, msg::Encode(msg::SetRoomState{false, false})).Message(0, msg::Encode(msg::CloseConnection{1}));
  w.Message(0, msg::Encode(msg::SetNickName{"Renamed"}));
  w.Message(1, Hello("Bob")).Message(1, Create("own", {{"rc", "Bob"}, {"tn", "Coastline"}}, {"rc", "tn"}));
  // Adds a float and a vector, value types that the earlier tables do not use.
  w.Message(1, msg::Encode(msg::SetRoomProperties{{{"tn", "Harbour"}, {"f", 1.5f}, {"v", net::Vector3(1, 2, 3)}}}));
  w.Message(2, Hello("Cid")).Message(2, msg::Encode(msg::JoinRoom{"own"}));
  w.Message(1, msg::Encode(msg::CloseConnection{2})).Periodic();
  return w;
}

// Covers the receiver groups and caching modes. Bob joins while the sender of the cached events is
// still there, Cid after she has gone, so anything replayed to Cid is checked against a roster
// without Ann.
InputWriter Events() {
  InputWriter w(false);
  w.Message(0, Hello("Ann")).Message(0, msg::Encode(msg::JoinRoom{"r"}));
  using net::EventCaching;
  using net::ReceiverGroup;
  w.Message(0, msg::Encode(msg::RaiseEvent{0, {}, ReceiverGroup::All, EventCaching::DoNotCache}));
  w.Message(0, msg::Encode(msg::RaiseEvent{1, {net::Value(2.5f)}, ReceiverGroup::Others, EventCaching::AddToRoomCache}));
  w.Message(0, msg::Encode(msg::RaiseEvent{7, {"x", 3}, ReceiverGroup::MasterClient, EventCaching::AddToRoomCacheGlobal}));
  // The one event on the unreliable channel.
  w.Message(0, msg::Encode(msg::RaiseEvent{2, {true}, ReceiverGroup::Others, EventCaching::DoNotCache}), true);
  w.Message(1, Hello("Bob")).Message(1, msg::Encode(msg::JoinRoom{"r"}));
  w.Disconnect(0).Message(2, Hello("Cid")).Message(2, msg::Encode(msg::JoinRoom{"r"}));
  return w;
}

// Ann first calls RPCs on her own car, view 129, once per receiver group, then acts on view 65,
// which belongs to the good client: an RPC, a destroy and an instantiate. At the end she destroys
// her car, while Bob leaves with his, view 193, still in the room.
InputWriter Objects() {
  InputWriter w(false);
  w.Message(0, Hello("Ann")).Message(0, msg::Encode(msg::JoinRoom{"r"})).Message(0, Car(ViewOf(2)));
  w.Message(0, msg::Encode(msg::Rpc{ViewOf(2), "RPCOnFinishRace", net::ReceiverGroup::All, {81.5f}}));
  w.Message(0, msg::Encode(msg::Rpc{ViewOf(2), "UpdateTotalScore", net::ReceiverGroup::Others, {1200.0f}}));
  w.Message(0, msg::Encode(msg::Rpc{ViewOf(2), "Hello", net::ReceiverGroup::MasterClient, {}}));
  w.Message(0, msg::Encode(msg::Rpc{ViewOf(1), "RPCOnFinishRace", net::ReceiverGroup::All, {1.0f}}));
  w.Message(0, msg::Encode(msg::Destroy{ViewOf(1)})).Message(0, Car(ViewOf(1)));
  w.Message(1, Hello("Bob")).Message(1, msg::Encode(msg::JoinRoom{"r"})).Message(1, Car(ViewOf(3)));
  w.Message(0, msg::Encode(msg::Destroy{ViewOf(2)})).Message(1, msg::Encode(msg::LeaveRoom{}));
  return w;
}

// oldAnn: Ann speaks the oldest version the relay serves, and gets batches of her own.
InputWriter States(bool batching, bool oldAnn = false) {
  InputWriter w(batching);
  // Ann has to join before Bob: that makes her actor 2 and him actor 3, the owners of the views
  // used below.
  w.Message(0, Hello("Ann", oldAnn ? net::kOldestProtocolVersion : net::kProtocolVersion));
  w.Message(0, msg::Encode(msg::JoinRoom{"r"})).Message(0, Car(ViewOf(2)));
  w.Message(1, Hello("Bob")).Message(1, msg::Encode(msg::JoinRoom{"r"})).Message(1, Car(ViewOf(3)));
  for (int i = 0; i < 6; ++i) {
    // Stamps run from 1000 to 1125 in steps of 25, the same for both cars in a round.
    const auto stamp = static_cast<std::uint16_t>(1000 + 25 * i);
    // Step 2 moves the clock 20 ms, past the 10 ms batching window; Bob's step 1 moves it just 3
    // ms. His state and Ann's next one therefore fall into one window and can share a batch.
    w.Message(0, CarState(ViewOf(2), stamp, 10.0f + static_cast<float>(i)), true, 2);
    w.Message(1, CarState(ViewOf(3), stamp, 30.0f + static_cast<float>(i)), true, 1);
  }
  w.Message(0, CarState(ViewOf(1), 2000, 5.0f), true);  // a view it does not own
  // Every item kind of the state stream, and numbers no client can use (not relayed).
  const net::StateMessage kinds{ViewOf(2), 2001,
                                {net::Vector3(1e5f, 0.0f, -2.0f), 5000.0f, -123456, std::string("ok"), net::Value(),
                                 false, true}};
  w.Message(0, msg::Encode(msg::State{net::EncodeState(kinds)}), true);
  // Infinity is a legal float to encode, so the message is well formed and only its value is
  // unusable.
  const net::StateMessage unusable{ViewOf(2), 2001, {net::Vector3(std::numeric_limits<float>::infinity(), 0.0f, 0.0f)}};
  w.Message(0, msg::Encode(msg::State{net::EncodeState(unusable)}), true);
  // A state still in Bob's batching window when he leaves: it must not follow him out.
  w.Message(0, CarState(ViewOf(2), 2002, 6.0f), true, 0).Message(1, msg::Encode(msg::LeaveRoom{}), false, 0);
  // Step 3 moves the clock 150 ms, so the batching window has passed by the next Service.
  w.Message(0, CarState(ViewOf(2), 2003, 7.0f), true, 3);
  w.Message(0, CarState(ViewOf(2), 2004, 8.0f), false);  // on the reliable channel: dropped
  return w;
}

// Connections that come and go in batching mode. Ann disconnects 3 ms after sending a state,
// inside the 10 ms window. Her second join counts as a new one, hence ViewOf(3) instead of
// ViewOf(2) for the new car.
InputWriter Churn() {
  InputWriter w(true);
  w.Message(0, Hello("Ann")).Message(0, msg::Encode(msg::JoinRoom{"r"})).Message(0, Car(ViewOf(2)));
  w.Message(0, CarState(ViewOf(2), 10, 1.0f), true).Disconnect(0);
  w.Message(0, Hello("Ann")).Message(0, msg::Encode(msg::JoinRoom{"r"})).Message(0, Car(ViewOf(3)));
  w.Reconnect(0).Message(1, msg::Encode(msg::JoinLobby{}));  // before hello: dropped
  w.Message(2, Hello("Cid")).Message(2, Hello("Cid"));       // a second hello: dropped
  // Client 3 connects and says nothing for 9 x 1100 = 9900 ms, the case hello time-outs exist for.
  w.Reconnect(3).Periodic().Periodic().Periodic().Periodic().Periodic().Periodic().Periodic().Periodic().Periodic();
  return w;
}

// Messages near the relay's bounds: a room made with a table close to the largest reliable
// message, then one message past it.
InputWriter Limits() {
  InputWriter w(false);
  net::PropertyTable big;
  // 14 values of 250 characters make 3500 bytes before keys and framing.
  for (int i = 0; i < 14; ++i) big.Set("k" + std::to_string(i), std::string(250, static_cast<char>('a' + i)));
  w.Message(0, Hello("Ann")).Message(0, Create("big", big, {"k0", "k1"}));
  w.Message(1, Hello("Bob")).Message(1, msg::Encode(msg::JoinLobby{})).Periodic();
  std::vector<std::uint8_t> huge = msg::Encode(msg::SetRoomProperties{big});
  // Pads the encoded message to 4200 bytes, the most InputReader takes for one message; bytes
  // beyond that would be read as the head of the next record.
  huge.resize(fuzzinput::kMaxRecordBytes, 0xC0);
  w.Message(0, huge);
  return w;
}

}  // namespace

// Every value in the scenarios is fixed, so each call yields the same bytes. States appears three
// times: unbatched, batched, and batched with Ann on the oldest protocol version, which takes the
// separate-batch path.
std::vector<Seed> MakeSeeds() {
  return {
      {"lobby", Lobby().Bytes()},
      {"matchmaking", Matchmaking().Bytes()},
      {"properties", Properties().Bytes()},
      {"events", Events().Bytes()},
      {"objects", Objects().Bytes()},
      {"states", States(false).Bytes()},
      {"states-batched", States(true).Bytes()},
      {"states-batched-old-peer", States(true, true).Bytes()},
      {"churn", Churn().Bytes()},
      {"limits", Limits().Bytes()},
  };
}

}  // namespace fuzzseeds
