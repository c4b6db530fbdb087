/*
 * Plays one fuzz input against an in-process relay and aborts as soon as the relay sends something
 * a correct relay would not. Harness feeds the relay transport events by hand, moves a manual
 * clock and lets RecordingTransport log what the relay sends and whom it drops. After each
 * delivered message, disconnect and service call, CheckOutput walks the new log entries in order
 * and updates a PeerView per receiver, which later entries are judged against. What hostile peers
 * send is noted before the relay sees it, because the relay may answer within the same call.
 */
#include "RelayHarness.h"

#include "FuzzInput.h"

#include "platform/net/MemoryNetwork.h"
#include "platform/net/Messages.h"
#include "platform/net/StateCodec.h"
#include "server/relay/RelayServer.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fuzzharness {
namespace {

using net::Op;
namespace msg = net::msg;

constexpr net::PeerId kGood = 1;
// The offset keeps input clients clear of kGood, so no record can speak as the well-behaved
// client: client 0 becomes peer 2 and client 7 peer 9.
constexpr net::PeerId PeerOf(std::size_t client) { return static_cast<net::PeerId>(client + 2); }

// The message being checked, shown when an invariant breaks.
std::span<const std::uint8_t> g_Current;

// Prints the reason and the bytes of the message under check, then aborts, which a fuzzer records
// as a crash. It never returns, so callers go on to use the value they just tested without a
// second check. `op` is -1 where no message code is reported and 0 where the failure is not about
// one message.
[[noreturn]] void Broken(const char* what, net::PeerId peer, int op) {
  std::fprintf(stderr, "relay invariant broken: %s (peer %u, op %d)\n", what, peer, op);
  if (!g_Current.empty()) {
    std::fprintf(stderr, "message:");
    for (const std::uint8_t b : g_Current) std::fprintf(stderr, " %02x", b);
    std::fprintf(stderr, "\n");
  }
  std::abort();
}

// One thing the relay did: sent a message, or dropped the peer.
struct Sent {
  net::PeerId peer;
  net::Channel channel;
  std::vector<std::uint8_t> bytes;
  // Stored at send time because the check runs later, when the peer may already have gone.
  bool toConnected = true;  // the peer was connected when the relay sent it
  bool drop = false;
};

// Keeps what the relay sends and whom it drops; knows which peers are connected.
class RecordingTransport final : public net::Transport {
 public:
  std::set<net::PeerId> connected;
  std::vector<Sent> sent;  // in the order the relay did it

  net::PeerId Connect(std::string_view) override { return 0; }
  // Logs the message even when the peer is not connected, so that Check can report it; the relay
  // only sees a false result.
  bool Send(net::PeerId peer, net::Channel channel, std::span<const std::uint8_t> data) override {
    const bool ok = connected.contains(peer);
    sent.push_back({peer, channel, std::vector<std::uint8_t>(data.begin(), data.end()), ok, false});
    return ok;
  }
  // Nothing to poll: the harness passes its events straight to RelayServer::HandleEvent.
  void Poll(std::vector<net::TransportEvent>&) override {}
  // The relay closing a connection. It is logged in sequence with the messages, so whatever was
  // sent before the drop is still judged by the view the peer had then. Harness::Disconnect does
  // not come through here, so a client that leaves by itself is not counted as a drop.
  void Disconnect(net::PeerId peer, std::uint32_t) override {
    sent.push_back({peer, net::Channel::Reliable, {}, connected.contains(peer), true});
    connected.erase(peer);
  }
  void Flush() override {}
  std::uint64_t BytesSent() const override { return 0; }
};

// What each peer was told by the relay: its room, its actor number and the room's roster.
struct PeerView {
  std::string room;  // empty: in no room
  int actor = 0;
  std::set<int> roster;
};

// The client's decoders run over any message, as if a server had sent it.
bool DecodesAsServerMessage(std::span<const std::uint8_t> bytes) {
  net::MessageReader r(bytes, msg::ServerMessageLimits());
  if (!r.Ok()) return false;
  // Takes the message by value so that a temporary can be passed; State and StateBatch need their
  // bodies afterwards and so use named objects.
  auto decode = [&](auto m) { return msg::Decode(r, m); };
  switch (r.Code()) {
    case Op::Welcome: return decode(msg::Welcome{});
    case Op::Pong: return decode(msg::Pong{});
    case Op::LobbyJoined: return decode(msg::LobbyJoined{});
    case Op::LobbyLeft: return decode(msg::LobbyLeft{});
    case Op::RoomList: return decode(msg::RoomList{});
    case Op::OpFailed: return decode(msg::OpFailed{});
    case Op::Joined: return decode(msg::Joined{});
    case Op::LeftRoom: return decode(msg::LeftRoom{});
    case Op::PlayerJoined: return decode(msg::PlayerJoined{});
    case Op::PlayerLeft: return decode(msg::PlayerLeft{});
    case Op::MasterChanged: return decode(msg::MasterChanged{});
    case Op::PlayerProperties: return decode(msg::PlayerProperties{});
    case Op::RoomProperties: return decode(msg::RoomProperties{});
    case Op::RoomState: return decode(msg::RoomState{});
    case Op::EventRaised: return decode(msg::EventRaised{});
    case Op::Instantiated: return decode(msg::Instantiated{});
    case Op::Destroyed: return decode(msg::Destroyed{});
    case Op::RpcCalled: return decode(msg::RpcCalled{});
    case Op::PlayerRenamed: return decode(msg::PlayerRenamed{});
    case Op::Redirect: return decode(msg::Redirect{});
    case Op::State: {
      msg::State m;
      return msg::Decode(r, m) && net::DecodeState(m.body).has_value();
    }
    case Op::StateBatch: {
      msg::StateBatch m;
      if (!msg::Decode(r, m)) return false;
      for (const auto body : m.bodies)
        if (!net::DecodeState(body)) return false;
      return true;
    }
    default: return false;
  }
}

class Harness {
 public:
  explicit Harness(bool batching) {
    relay::RelayConfig config;
    // The same seed in every run, so that it does not vary between replays of an input.
    config.seed = 1;
    config.batchWindowMs = batching ? 10 : 0;
    m_Server = std::make_unique<relay::RelayServer>(m_Transport, m_Clock, config);
    GreetGoodClient();
  }

  // Plays one record, then moves the clock by the record's own step, services the relay and checks
  // the outcome. A periodic record adds both moves: with a step of 20 ms the clock goes forward
  // 1120 ms before Service runs.
  void Apply(const fuzzinput::Record& rec) {
    const net::PeerId peer = PeerOf(rec.client);
    switch (rec.kind) {
      case fuzzinput::Kind::Message:
        // Also true after the relay dropped the peer, so a dropped client comes back with its next
        // message.
        if (!m_Transport.connected.contains(peer)) Connect(peer);
        // Both notes must precede Deliver: an unbatched relay may pass the state on during that
        // call, and CheckStateBody would then find no entry in m_Allowed and report a false break.
        NoteStateSent(peer, rec.bytes);
        NoteHello(peer, rec.bytes);
        (void)DecodesAsServerMessage(rec.bytes);
        Deliver(peer, rec.unreliable ? net::Channel::Unreliable : net::Channel::Reliable, rec.bytes);
        break;
      case fuzzinput::Kind::Reconnect:
        if (m_Transport.connected.contains(peer)) Disconnect(peer);
        Connect(peer);
        break;
      case fuzzinput::Kind::Disconnect:
        if (m_Transport.connected.contains(peer)) Disconnect(peer);
        break;
      case fuzzinput::Kind::Periodic: m_Clock.Advance(fuzzinput::kPeriodicMs); break;
    }
    m_Clock.Advance(rec.advanceMs);
    m_Server->Service();
    CheckOutput();
  }

  // The well-behaved client is still served: its ping is answered and its own property change
  // comes back to it.
  void Finish() {
    // Only answers logged from here on count, not a Pong or property change from earlier in the
    // run.
    const std::size_t from = m_Transport.sent.size();
    Deliver(kGood, net::Channel::Reliable, msg::Encode(msg::Ping{7}));
    Deliver(kGood, net::Channel::Reliable, msg::Encode(msg::SetPlayerProperties{m_Views[kGood].actor, {{"ir", true}}}));
    // Twice the 10 ms batching window, so nothing is still waiting for the window when Service
    // runs.
    m_Clock.Advance(20);
    m_Server->Service();
    bool pong = false;
    bool properties = false;
    for (std::size_t i = from; i < m_Transport.sent.size(); ++i) {
      const Sent& s = m_Transport.sent[i];
      if (s.peer != kGood || s.drop) continue;
      net::MessageReader r(s.bytes, msg::ServerMessageLimits());
      pong = pong || r.Code() == Op::Pong;
      properties = properties || r.Code() == Op::PlayerProperties;
    }
    CheckOutput();
    if (!pong || !properties) Broken("the well-behaved client is no longer served", kGood, 0);
    // No CheckOutput follows, so closing the good client's connection during shutdown does not
    // count as dropping it.
    m_Server->Shutdown();
  }

  Summary Seen() const { return {m_Messages, m_StateBodies, m_Drops}; }

 private:
  // Runs from the constructor, before any record, so every input meets the same room "r" with the
  // good client as its first member. The hello comes first, then the room, then the car that lives
  // in it.
  void GreetGoodClient() {
    Connect(kGood);
    Deliver(kGood, net::Channel::Reliable, msg::Encode(msg::Hello{net::kProtocolVersion, "Good"}));
    // Set by hand because NoteHello is called only from Apply.
    m_Versions[kGood] = net::kProtocolVersion;
    net::RoomOptions options;
    options.maxPlayers = 8;
    options.customProperties = {{"rc", "Good"}, {"tn", "Coastline"}};
    options.customRoomPropertiesForLobby = {"rc", "tn"};
    Deliver(kGood, net::Channel::Reliable, msg::Encode(msg::CreateRoom{"r", options}));
    net::InstantiateData car;
    // The first view id of actor 1: 64 + 1 = 65.
    car.viewId = net::kViewsPerActor + 1;
    car.templateName = "Car";
    Deliver(kGood, net::Channel::Reliable, msg::Encode(msg::Instantiate{car}));
    m_Server->Service();
    CheckOutput();
    // Without the room the later room checks would have little to work on, so a failed setup ends
    // the run at once.
    if (m_Views[kGood].room != "r") Broken("the well-behaved client could not make its room", kGood, 0);
  }

  void Connect(net::PeerId peer) {
    // Marked connected before the event, so that a reply sent from within HandleEvent counts as
    // sent to a connected peer.
    m_Transport.connected.insert(peer);
    net::TransportEvent e;
    e.kind = net::TransportEvent::Kind::Connected;
    e.peer = peer;
    m_Server->HandleEvent(e);
  }

  void Disconnect(net::PeerId peer) {
    // Forgotten before the event, so that anything the relay still sends to this peer while
    // handling its departure breaks an invariant.
    m_Transport.connected.erase(peer);
    m_Views.erase(peer);
    m_Versions.erase(peer);
    net::TransportEvent e;
    e.kind = net::TransportEvent::Kind::Disconnected;
    e.peer = peer;
    m_Server->HandleEvent(e);
    CheckOutput();
  }

  void Deliver(net::PeerId peer, net::Channel channel, std::span<const std::uint8_t> bytes) {
    net::TransportEvent e;
    e.kind = net::TransportEvent::Kind::Received;
    e.peer = peer;
    e.channel = channel;
    e.data.assign(bytes.begin(), bytes.end());
    m_Server->HandleEvent(e);
    // Checking after every single message keeps the views current for the next one and ties a
    // break to the message that caused it.
    CheckOutput();
  }

  // A state body the peer sends for a view it owns, in the room it is in, may be relayed to
  // that room.
  void NoteStateSent(net::PeerId peer, std::span<const std::uint8_t> bytes) {
    auto view = m_Views.find(peer);
    if (view == m_Views.end() || view->second.room.empty()) return;
    // Default limits here, not ServerMessageLimits, since these bytes come from a client.
    net::MessageReader r(bytes);
    msg::State m;
    if (!r.Ok() || r.Code() != Op::State || !msg::Decode(r, m)) return;
    const auto state = net::DecodeState(m.body);
    // Ownership follows from the id alone: view 129 belongs to actor 2, so the same body from
    // actor 3 is not noted, and relaying it breaks an invariant.
    if (!state || net::ViewOwnerFromId(state->viewId) != view->second.actor) return;
    m_Allowed.emplace(view->second.room, std::vector<std::uint8_t>(m.body.begin(), m.body.end()));
  }

  // The version of a peer's first hello: version 3 peers share their room's batches, their
  // own states among the bodies.
  void NoteHello(net::PeerId peer, std::span<const std::uint8_t> bytes) {
    // Later hellos are ignored. A hello that does not decode leaves no entry, and Check then
    // treats the peer as one that must not see its own states.
    if (m_Versions.contains(peer)) return;
    net::MessageReader r(bytes);
    msg::Hello m;
    if (r.Ok() && r.Code() == Op::Hello && msg::Decode(r, m)) m_Versions[peer] = m.version;
  }

  // Checks each log entry once, in the order the relay produced it; m_Checked is the index of the
  // first unchecked one.
  void CheckOutput() {
    for (std::size_t i = m_Checked; i < m_Transport.sent.size(); ++i) Check(m_Transport.sent[i]);
    m_Checked = m_Transport.sent.size();
    if (m_Transport.sent.size() > 4096) {  // keep memory flat on long inputs
      m_Transport.sent.clear();
      // Must go back to 0 with the cleared log, or the next entries would be skipped.
      m_Checked = 0;
    }
  }

  void InRoster(const PeerView& v, int actor, const Sent& s, int op) {
    if (!v.roster.contains(actor)) Broken("a room message names an actor outside the receiver's room", s.peer, op);
  }

  // ownAllowed: a room batch shared by every member, the receiver's own states among them.
  void CheckStateBody(const PeerView& v, std::span<const std::uint8_t> body, const Sent& s, int op, bool ownAllowed) {
    ++m_StateBodies;
    const auto state = net::DecodeState(body);
    if (!state) Broken("a relayed state body does not decode", s.peer, op);
    if (!ownAllowed && net::ViewOwnerFromId(state->viewId) == v.actor)
      Broken("a state was echoed to its own sender", s.peer, op);
    if (!m_Allowed.contains({v.room, std::vector<std::uint8_t>(body.begin(), body.end())}))
      Broken("a state was relayed that no member of the room sent for a view it owns", s.peer, op);
  }

  // Judges one log entry by what its receiver has been told so far, then applies what the entry
  // tells it. Entries must arrive in log order: a PlayerLeft for actor 2 followed by an event from
  // actor 2 is a break, the reverse is fine.
  void Check(const Sent& s) {
    if (s.drop) {
      ++m_Drops;
      if (s.peer == kGood) Broken("the well-behaved client was dropped", s.peer, 0);
      m_Views.erase(s.peer);
      return;
    }
    g_Current = s.bytes;
    if (!s.toConnected) Broken("a message to a peer that is not connected", s.peer, -1);
    ++m_Messages;
    net::MessageReader r(s.bytes, msg::ServerMessageLimits());
    if (!r.Ok()) Broken("a message the client cannot read", s.peer, -1);
    const int op = static_cast<int>(r.Code());
    // Creates an empty view, in no room, for a peer not heard of before. The reference stays valid
    // because nothing in the switch adds or erases a map entry.
    PeerView& v = m_Views[s.peer];
    // Taken before the switch, so it tells whether the peer was in a room before this message.
    const bool inRoom = !v.room.empty();
    auto decode = [&](auto& m) {
      if (!msg::Decode(r, m)) Broken("a message the client's decoder refuses", s.peer, op);
    };
    auto needRoom = [&] {
      if (!inRoom) Broken("a room message to a peer in no room", s.peer, op);
    };
    switch (r.Code()) {
      case Op::Welcome: { msg::Welcome m; decode(m); break; }
      case Op::Pong: { msg::Pong m; decode(m); break; }
      case Op::LobbyJoined: { msg::LobbyJoined m; decode(m); break; }
      case Op::LobbyLeft: { msg::LobbyLeft m; decode(m); break; }
      case Op::RoomList: { msg::RoomList m; decode(m); break; }
      case Op::OpFailed: { msg::OpFailed m; decode(m); break; }
      case Op::Joined: {
        msg::Joined m;
        decode(m);
        if (inRoom) Broken("joined a second room without leaving the first", s.peer, op);
        if (!m.room.players.contains(m.localActor)) Broken("a room snapshot without its receiver", s.peer, op);
        v.room = m.room.name;
        v.actor = m.localActor;
        v.roster.clear();
        for (const auto& [actor, p] : m.room.players) v.roster.insert(actor);
        break;
      }
      case Op::LeftRoom: {
        msg::LeftRoom m;
        decode(m);
        needRoom();
        // Back to no room, so another Joined is accepted and any room message before it is a
        // break.
        v = PeerView{};
        break;
      }
      case Op::PlayerJoined: {
        msg::PlayerJoined m;
        decode(m);
        needRoom();
        // The snapshot in Joined already holds the receiver, so a PlayerJoined about itself fails
        // here as well.
        if (!v.roster.insert(m.player.actorNumber).second) Broken("an actor joined twice", s.peer, op);
        break;
      }
      case Op::PlayerLeft: {
        msg::PlayerLeft m;
        decode(m);
        needRoom();
        // Has to come before the erase; a second PlayerLeft for the same actor then fails.
        InRoster(v, m.actor, s, op);
        v.roster.erase(m.actor);
        break;
      }
      case Op::MasterChanged: { msg::MasterChanged m; decode(m); needRoom(); InRoster(v, m.actor, s, op); break; }
      case Op::PlayerProperties: { msg::PlayerProperties m; decode(m); needRoom(); InRoster(v, m.actor, s, op); break; }
      case Op::RoomProperties: { msg::RoomProperties m; decode(m); needRoom(); break; }
      case Op::RoomState: { msg::RoomState m; decode(m); needRoom(); break; }
      // Holds for late deliveries too: the sender must be in the receiver's roster at the time the
      // event arrives.
      case Op::EventRaised: { msg::EventRaised m; decode(m); needRoom(); InRoster(v, m.event.sender, s, op); break; }
      case Op::Instantiated: { msg::Instantiated m; decode(m); needRoom(); InRoster(v, m.object.owner, s, op); break; }
      case Op::Destroyed: { msg::Destroyed m; decode(m); needRoom(); break; }
      case Op::RpcCalled: { msg::RpcCalled m; decode(m); needRoom(); InRoster(v, m.sender, s, op); break; }
      case Op::PlayerRenamed: { msg::PlayerRenamed m; decode(m); needRoom(); InRoster(v, m.actor, s, op); break; }
      case Op::State: {
        msg::State m;
        decode(m);
        needRoom();
        CheckStateBody(v, m.body, s, op, false);
        break;
      }
      case Op::StateBatch: {
        msg::StateBatch m;
        decode(m);
        needRoom();
        const auto version = m_Versions.find(s.peer);
        // A version 2 receiver, or one with no noted hello, must not find its own states in a
        // batch.
        const bool shared = version != m_Versions.end() && version->second >= 3;
        for (const auto body : m.bodies) CheckStateBody(v, body, s, op, shared);
        break;
      }
      default: Broken("a message with a code no client knows", s.peer, op);
    }
  }

  // Declared before m_Server, with the clock, so that both outlive the server built on them.
  RecordingTransport m_Transport;
  net::ManualClock m_Clock{1000};
  std::unique_ptr<relay::RelayServer> m_Server;
  std::map<net::PeerId, PeerView> m_Views;
  std::map<net::PeerId, std::int64_t> m_Versions;
  // Pairs of room name and exact body bytes. Entries stay for the whole run, so a batched state
  // remains valid after its sender has left, and a body that the relay altered would not match.
  std::set<std::pair<std::string, std::vector<std::uint8_t>>> m_Allowed;
  std::size_t m_Checked = 0;
  std::size_t m_Messages = 0;
  std::size_t m_StateBodies = 0;
  std::size_t m_Drops = 0;
};

}  // namespace

// An empty input is valid: it runs unbatched with no records, so just the greeting and the final
// check take place.
Summary Run(const std::uint8_t* data, std::size_t size) {
  fuzzinput::InputReader input({data, size});
  Harness harness(input.Batching());
  while (const auto record = input.Next()) harness.Apply(*record);
  harness.Finish();
  // Read after Finish, so the totals include the answers to the good client.
  const Summary seen = harness.Seen();
  if (std::getenv("FUZZ_HARNESS_VERBOSE"))
    std::fprintf(stderr, "checked %zu messages, %zu relayed state bodies, %zu peers dropped\n", seen.messages,
                 seen.stateBodies, seen.drops);
  return seen;
}

}  // namespace fuzzharness
