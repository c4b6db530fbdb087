// docs/protocol.md against the codec: every message has a worked example there, and each
// example's bytes decode with the codec's own decoder to the message the test expects and
// encode back to the same bytes. Run with COUNTERSTEER_PRINT_PROTOCOL_EXAMPLES=1 to print the
// blocks the document should hold.

#include "net/NetFixture.h"
#include "platform/net/Messages.h"
#include "platform/net/StateCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace msg = net::msg;
using Bytes = std::vector<std::uint8_t>;

// Writes 16 bytes to a line and ends with a newline, so the result fits straight between the
// fences of a block: 17 bytes give one line of 16 and one of 1. No bytes give an empty string.
std::string Hex(const Bytes& bytes) {
  std::string out;
  char buffer[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, "%02x", bytes[i]);
    out += buffer;
    out += (i + 1) % 16 == 0 || i + 1 == bytes.size() ? "\n" : " ";
  }
  return out;
}

// The ```hex NAME blocks of the document, by name.
std::map<std::string, Bytes> ReadExamples(const std::string& path) {
  // A file that cannot be opened yields no lines and so an empty map, which the first test rejects
  // before it looks for an example.
  std::ifstream in(path);
  std::map<std::string, Bytes> blocks;
  std::string line;
  std::string name;
  while (std::getline(in, line)) {
    // An empty name means the reader is outside a hex block, so one variable holds both the state
    // and the name. Text and other kinds of block are passed over.
    if (name.empty()) {
      if (line.rfind("```hex ", 0) == 0) {
        name = line.substr(7);
        // Creates the entry even if no bytes follow, so an empty block still counts as present. A
        // name used twice would add its bytes to the first block's.
        blocks[name];
      }
      continue;
    }
    if (line.rfind("```", 0) == 0) {
      name.clear();
      continue;
    }
    // Line breaks and spacing carry no meaning. A word that does not start as a hex number makes
    // stoul throw, which fails the test.
    std::istringstream words(line);
    std::string word;
    while (words >> word) blocks[name].push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
  }
  return blocks;
}

// Pairs a block name with the codec's bytes and a check. decodesTo is handed the document's bytes,
// not the bytes field, so the decoder is tried on what the document really shows.
struct Example {
  std::string name;
  Bytes bytes;                                   // what the codec writes
  std::function<bool(const Bytes&)> decodesTo;   // the document's bytes decode to the example
};

// An example of a whole message: decoded by the codec it must equal m.
template <class M>
Example Of(const std::string& name, const M& m) {
  // m is captured by value because the Example is used after the message passed in is gone. The
  // check asks for a readable message, the right operation and equality of the whole, in that
  // order, so Decode does not run on a message of another kind.
  return {name, msg::Encode(m), [m](const Bytes& bytes) {
            net::MessageReader r(bytes, msg::ServerMessageLimits());
            M decoded;
            return r.Ok() && r.Code() == M::kOp && msg::Decode(r, decoded) && decoded == m;
          }};
}

// The car's state as the document's state examples carry it: view 129, stamp 0x1234, position
// (1.5, 0, -2.25), identity rotation, velocity (0.5, 0, 4), angular speed 0.25, steering -1,
// throttle 1, hand brake true.
net::StateMessage CarState() {
  return {129, 0x1234,
          {net::Vector3(1.5f, 0.0f, -2.25f), net::Quaternion(1.0f, 0.0f, 0.0f, 0.0f), net::Vector3(0.5f, 0.0f, 4.0f),
           0.25f, -1.0f, 1.0f, true}};
}

bool IsCarState(std::span<const std::uint8_t> body) {
  const auto decoded = net::DecodeState(body);
  if (!decoded) return false;
  const net::StateMessage expected = CarState();
  if (decoded->viewId != expected.viewId || decoded->stamp != expected.stamp) return false;
  if (decoded->items.size() != expected.items.size()) return false;
  for (std::size_t i = 0; i < expected.items.size(); ++i) {
    // A quaternion and its negative are the same rotation, and decoding may round, so the absolute
    // dot product is held against 0.9999: (1, 0, 0, 0) against (-1, 0, 0, 0) gives -1, then 1, and
    // passes. Other items have to match exactly.
    const auto* q = decoded->items[i].As<net::Quaternion>();
    if (q ? std::abs(glm::dot(*q, *expected.items[i].As<net::Quaternion>())) < 0.9999f
          : !(decoded->items[i] == expected.items[i]))
      return false;
  }
  return true;
}

// The names have to equal the block names in the document; for an operation that is also its
// OpName, by which the coverage test looks the block up. Room r1, actor 2 and view 129 recur
// across the examples because the session test sends them one after another, so a change to one of
// these has to be made in all of them and in the document.
std::vector<Example> Examples() {
  using net::EventCaching;
  using net::ReceiverGroup;
  net::RoomOptions options;
  options.maxPlayers = 4;
  options.customProperties = {{"rc", "Ann"}, {"tn", "Coastline"}};
  options.customRoomPropertiesForLobby = {"rc", "tn"};

  net::InstantiateData car;
  car.viewId = 129;
  car.owner = 2;
  car.templateName = "Car";
  car.position = net::Vector3(1.5f, 0.0f, -2.25f);
  car.rotation = net::Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
  car.group = 0;
  car.data = {net::Value(3)};
  net::InstantiateData asked = car;
  asked.owner = 0;  // the creator's request does not carry the owner

  msg::Joined joined;
  joined.room.name = "r1";
  joined.room.maxPlayers = 4;
  joined.room.customProperties = {{"rc", "Ann"}, {"tn", "Coastline"}};
  joined.room.propertiesListedInLobby = {"rc", "tn"};
  joined.room.masterClientId = 1;
  joined.room.players[1] = net::Player{1, "Ann", {{"ir", true}}, false};
  joined.room.players[2] = net::Player{2, "Bob", {}, true};
  joined.localActor = 2;
  joined.objects = {car};
  joined.events = {net::EventData{0, {}, 1}};

  net::RoomInfo listed{"r1", 2, 4, true, true, false, {{"rc", "Ann"}, {"tn", "Coastline"}}};
  net::RoomInfo removed{"r0", 0, 4, false, true, true, {}};

  // The same body goes into StateBody, State and StateBatch, so a reader can find the bare bytes
  // again inside both wrappings.
  const Bytes body = net::EncodeState(CarState());
  std::vector<Example> examples = {
      Of("Hello", msg::Hello{net::kProtocolVersion, "Ann"}),
      Of("Ping", msg::Ping{1000}),
      Of("SetNickName", msg::SetNickName{"Bob"}),
      Of("JoinLobby", msg::JoinLobby{}),
      Of("LeaveLobby", msg::LeaveLobby{}),
      Of("CreateRoom", msg::CreateRoom{"r1", options}),
      Of("JoinRoom", msg::JoinRoom{"r1"}),
      Of("JoinRandom", msg::JoinRandom{{{"rr", true}}, 0}),
      Of("LeaveRoom", msg::LeaveRoom{}),
      Of("SetPlayerProperties", msg::SetPlayerProperties{2, {{"cn", "Hatch"}, {"cci", 1}, {"ir", false}}}),
      Of("SetRoomProperties", msg::SetRoomProperties{{{"tn", "Harbour"}}}),
      Of("SetRoomState", msg::SetRoomState{false, false}),
      Of("RaiseEvent", msg::RaiseEvent{1, {}, ReceiverGroup::All, EventCaching::DoNotCache}),
      Of("Instantiate", msg::Instantiate{asked}),
      Of("Destroy", msg::Destroy{129}),
      Of("Rpc", msg::Rpc{129, "RPCOnFinishRace", ReceiverGroup::Others, {81.5f}}),
      Of("CloseConnection", msg::CloseConnection{3}),
      Of("Welcome", msg::Welcome{5000}),
      Of("Pong", msg::Pong{1000, 5020}),
      Of("LobbyJoined", msg::LobbyJoined{}),
      Of("LobbyLeft", msg::LobbyLeft{}),
      Of("RoomList", msg::RoomList{{listed, removed}}),
      Of("OpFailed", msg::OpFailed{net::Op::JoinRoom, net::ErrorCode::RoomFull, "Game full"}),
      Of("Joined", joined),
      Of("LeftRoom", msg::LeftRoom{}),
      Of("PlayerJoined", msg::PlayerJoined{net::Player{3, "Cid", {}, false}}),
      Of("PlayerLeft", msg::PlayerLeft{3}),
      Of("MasterChanged", msg::MasterChanged{2}),
      Of("PlayerProperties", msg::PlayerProperties{2, {{"ir", true}, {"cci", net::Value()}}}),
      Of("RoomProperties", msg::RoomProperties{{{"tn", "Harbour"}}}),
      Of("RoomState", msg::RoomState{false, false}),
      Of("EventRaised", msg::EventRaised{net::EventData{1, {}, 2}}),
      Of("Instantiated", msg::Instantiated{car}),
      Of("Destroyed", msg::Destroyed{129}),
      Of("RpcCalled", msg::RpcCalled{129, "RPCOnFinishRace", {81.5f}, 2, 61234}),
      Of("PlayerRenamed", msg::PlayerRenamed{2, "Bobby"}),
      Of("Redirect", msg::Redirect{net::Op::JoinRoom, "10.0.0.2:7782", "Race 1"}),
      Of("Values", msg::SetRoomProperties{{{"n", net::Value()},
                                           {"b", true},
                                           {"i", -200},
                                           {"f", 0.5f},
                                           {"w", 2.0f},
                                           {"s", "é"},
                                           {"v", net::Vector3(1.0f, 2.0f, 3.0f)},
                                           {"q", net::Quaternion(1.0f, 0.0f, 0.0f, 0.0f)}}}),
      {"StateBody", body, [](const Bytes& bytes) { return IsCarState(bytes); }},
      {"State", msg::Encode(msg::State{body}),
       [](const Bytes& bytes) {
         // Decoding gives a body that is still encoded, so IsCarState decodes it in a second
         // stage, with its tolerance for the rotation.
         net::MessageReader r(bytes, msg::ServerMessageLimits());
         msg::State m;
         return r.Ok() && r.Code() == net::Op::State && msg::Decode(r, m) && IsCarState(m.body);
       }},
  };
  msg::StateBatchBuilder batch;
  batch.Add(body);
  batch.Add(body);
  examples.push_back({"StateBatch", batch.Take(), [](const Bytes& bytes) {
                        net::MessageReader r(bytes, msg::ServerMessageLimits());
                        msg::StateBatch m;
                        return r.Ok() && r.Code() == net::Op::StateBatch && msg::Decode(r, m) && m.bodies.size() == 2 &&
                               IsCarState(m.bodies[0]) && IsCarState(m.bodies[1]);
                      }});
  return examples;
}

const std::string kDocument = std::string(COUNTERSTEER_CONTENT_DIR) + "/../docs/protocol.md";

TEST(ProtocolDocument, EveryExampleDecodesToItsMessageAndEncodesBackToItsBytes) {
  const auto examples = Examples();
  // Printed before the document is read, so the blocks can be had even when the file is missing or
  // out of date.
  if (std::getenv("COUNTERSTEER_PRINT_PROTOCOL_EXAMPLES"))
    for (const auto& e : examples) std::printf("```hex %s\n%s```\n\n", e.name.c_str(), Hex(e.bytes).c_str());
  const auto blocks = ReadExamples(kDocument);
  ASSERT_FALSE(blocks.empty()) << "no ```hex blocks in " << kDocument;
  for (const auto& e : examples) {
    auto it = blocks.find(e.name);
    // A missing example ends the test, since there is nothing to compare, while differing bytes or
    // a failed decode are noted and the loop goes on.
    ASSERT_NE(it, blocks.end()) << "docs/protocol.md has no example for " << e.name << "; it would be:\n```hex "
                                << e.name << "\n" << Hex(e.bytes) << "```";
    EXPECT_EQ(it->second, e.bytes) << e.name << " in docs/protocol.md differs from the codec's bytes:\n"
                                   << Hex(e.bytes);
    EXPECT_TRUE(e.decodesTo(it->second)) << e.name << "'s example does not decode to its message";
  }
  // The other direction: a block in the document with no example here would otherwise go
  // unnoticed, for instance after an example is renamed in the list.
  for (const auto& block : blocks) {
    const std::string& name = block.first;
    const bool known = std::any_of(examples.begin(), examples.end(), [&](const Example& e) { return e.name == name; });
    EXPECT_TRUE(known) << "docs/protocol.md has an example no test checks: " << name;
  }
}

TEST(ProtocolDocument, HasAnExampleOfEveryOperation) {
  const auto blocks = ReadExamples(kDocument);
  // Tries all the values a byte can hold and skips those without a name, so an operation newly
  // named in OpName needs a block without any change to this test.
  for (int code = 0; code < 256; ++code) {
    const auto op = static_cast<net::Op>(code);
    if (std::string(net::OpName(op)).empty()) continue;
    EXPECT_TRUE(blocks.contains(std::string(net::OpName(op)))) << "no example for operation " << code;
  }
}

// The document's client-to-server examples are one session that a real relay accepts, sent as
// an outside client would send them: byte for byte from the document.
TEST(ProtocolDocument, TheExamplesAreASessionTheRelayAccepts) {
  auto blocks = ReadExamples(kDocument);
  nettest::NetWorld world;
  // Each RawPeer hooks its Poll into the world's step, so stepping the world fills its received
  // list. The peers are declared after the world because they keep a reference to it.
  nettest::RawPeer ann(world);
  nettest::RawPeer bob(world);
  world.RunUntil([&] { return ann.connected && bob.connected; });
  // Sends one example and waits up to 2000 ms until the receiving peer has one more answer of the
  // given kind. The count is taken before sending, so an answer from an earlier step does not pass
  // for the new one.
  const auto step = [&](nettest::RawPeer& peer, const std::string& example, net::Op answer, nettest::RawPeer& to,
                        net::Channel channel = net::Channel::Reliable) {
    SCOPED_TRACE(example);
    ASSERT_TRUE(blocks.contains(example));
    const int before = to.Count(answer);
    peer.Send(blocks[example], channel);
    EXPECT_TRUE(world.RunUntil([&] { return to.Count(answer) > before; }, 2000));
  };
  // Both peers send the same bytes, so Bob too introduces himself as Ann until SetNickName renames
  // him.
  step(ann, "Hello", net::Op::Welcome, ann);
  step(bob, "Hello", net::Op::Welcome, bob);
  step(ann, "Ping", net::Op::Pong, ann);
  step(ann, "CreateRoom", net::Op::Joined, ann);      // room "r1", Ann is actor 1
  step(bob, "JoinLobby", net::Op::RoomList, bob);
  step(bob, "JoinRoom", net::Op::Joined, bob);        // Bob is actor 2
  // The order from here is bound by the bytes: SetPlayerProperties names actor 2, and Rpc, State
  // and Destroy name view 129, so Bob has to join second and create his car before those three are
  // sent.
  step(bob, "SetPlayerProperties", net::Op::PlayerProperties, ann);
  step(bob, "Instantiate", net::Op::Instantiated, ann);  // view 129, Bob's first
  step(bob, "Rpc", net::Op::RpcCalled, ann);
  step(bob, "State", net::Op::State, ann, net::Channel::Unreliable);
  // This example is addressed to All, so the sender hears its own event and the answer can be
  // awaited on Bob.
  step(bob, "RaiseEvent", net::Op::EventRaised, bob);
  step(bob, "SetNickName", net::Op::PlayerRenamed, ann);
  step(ann, "SetRoomProperties", net::Op::RoomProperties, bob);
  step(bob, "Destroy", net::Op::Destroyed, ann);
  step(ann, "CloseConnection", net::Op::OpFailed, ann);  // there is no actor 3: refused, not dropped
  step(ann, "SetRoomState", net::Op::RoomState, bob);
  step(bob, "LeaveRoom", net::Op::LeftRoom, bob);
  step(bob, "JoinRandom", net::Op::OpFailed, bob);  // nothing matches {"rr": true}
  step(bob, "LeaveLobby", net::Op::LobbyLeft, bob);
  EXPECT_FALSE(ann.disconnected);
  EXPECT_FALSE(bob.disconnected);
}

}  // namespace
