#pragma once
// A relay server and clients on one in-memory network, stepped together; or several relays
// sharing a room directory in a real Redis on loopback, the clients connecting to the first.

#include "platform/net/Client.h"
#include "platform/net/MemoryNetwork.h"
#include "platform/net/Wire.h"
#include "server/relay/RedisDirectory.h"
#include "server/relay/RelayServer.h"
#include "support/LocalRedis.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nettest {

// Records every notification a client receives.
struct Recorder : net::Callbacks {
  std::vector<std::string> log;
  std::vector<net::EventData> events;
  std::vector<std::vector<net::RoomInfo>> roomLists;
  std::vector<std::pair<int, net::PropertyTable>> playerChanges;
  std::vector<net::PropertyTable> roomChanges;
  std::vector<std::pair<net::Op, net::ErrorCode>> failures;
  std::vector<int> masters;
  net::DisconnectCause cause = net::DisconnectCause::None;

  void OnConnectedToMaster() override { log.push_back("master"); }
  void OnDisconnected(net::DisconnectCause c) override {
    cause = c;
    log.push_back("disconnected");
  }
  void OnJoinedLobby() override { log.push_back("lobby"); }
  void OnRoomListUpdate(const std::vector<net::RoomInfo>& rooms) override { roomLists.push_back(rooms); }
  void OnCreatedRoom() override { log.push_back("created"); }
  void OnJoinedRoom() override { log.push_back("joined"); }
  void OnLeftRoom() override { log.push_back("left"); }
  void OnCreateRoomFailed(net::ErrorCode c, const std::string&) override { failures.emplace_back(net::Op::CreateRoom, c); }
  void OnJoinRoomFailed(net::ErrorCode c, const std::string&) override { failures.emplace_back(net::Op::JoinRoom, c); }
  void OnJoinRandomFailed(net::ErrorCode c, const std::string&) override { failures.emplace_back(net::Op::JoinRandom, c); }
  void OnOperationFailed(net::Op op, net::ErrorCode c, const std::string&) override { failures.emplace_back(op, c); }
  void OnPlayerEnteredRoom(const net::Player& p) override { log.push_back("entered " + std::to_string(p.actorNumber)); }
  void OnPlayerLeftRoom(const net::Player& p) override { log.push_back("left " + std::to_string(p.actorNumber)); }
  void OnRoomPropertiesUpdate(const net::PropertyTable& t) override { roomChanges.push_back(t); }
  void OnPlayerPropertiesUpdate(const net::Player& p, const net::PropertyTable& t) override {
    playerChanges.emplace_back(p.actorNumber, t);
  }
  void OnMasterClientSwitched(const net::Player& p) override { masters.push_back(p.actorNumber); }
  void OnEvent(const net::EventData& e) override { events.push_back(e); }

  bool Has(const std::string& entry) const {
    for (const auto& l : log)
      if (l == entry) return true;
    return false;
  }
};

// Keeps a list of the views a client was told to create and destroy.
struct ObjectLog : net::ObjectHandler {
  std::vector<std::string> created;
  std::vector<std::int32_t> destroyed;
  void OnInstantiate(net::View& view) override { created.push_back(view.Data().templateName); }
  void OnDestroy(net::View& view) override { destroyed.push_back(view.ViewId()); }
};

struct TestClient {
  explicit TestClient(net::MemoryNetwork& network)
      : TestClient(network.Clock(), [&network] { return network.CreateClient(); }) {}
  TestClient(const net::Clock& clock, net::TransportFactory factory) : client(clock, std::move(factory)) {
    client.AddCallbackTarget(&rec);
    client.SetObjectHandler(&objects);
  }
  net::Client client;
  Recorder rec;
  ObjectLog objects;
};

// One Redis for the test program, started on first use.
inline testsupport::LocalRedis& SharedRedis() {
  static testsupport::LocalRedis redis;
  return redis;
}

// Directory settings for a relay at publicAddress, under a prefix of its own world.
inline relay::DirectorySettings DirectoryFor(const std::string& publicAddress, const std::string& prefix) {
  relay::DirectorySettings s;
  s.redis = SharedRedis().Url();
  s.publicAddress = publicAddress;
  s.prefix = prefix;
  s.expiryMs = 1000;
  s.registerMs = 200;
  return s;
}

// A relay of a directory world beyond the first.
struct ExtraRelay {
  std::unique_ptr<net::Transport> host;
  std::unique_ptr<relay::RedisDirectory> directory;
  std::unique_ptr<relay::RelayServer> server;
  bool running = true;  // false: stepped no more, as if its process died
};

class NetWorld {
 public:
  // relays: 1 is a relay alone; more share a room directory in Redis (the test skips when
  // redis-server is missing: check DirectoryUnavailable()).
  explicit NetWorld(net::LinkConditions conditions = {}, relay::RelayConfig config = {}, int relays = 1)
      : network(conditions, 7) {
    config.seed = 11;
    if (relays <= 1) {
      serverHost = network.Listen("eu");
      server = std::make_unique<relay::RelayServer>(*serverHost, network.Clock(), config);
      return;
    }
    if (!SharedRedis().Unavailable().empty()) return;
    static int worlds = 0;
    m_Prefix = "world" + std::to_string(++worlds) + ":";
    serverHost = network.Listen(m_Front);
    // The relays' shared clock reads the network's, as the hosts' system clocks agree.
    m_Directory = std::make_unique<relay::RedisDirectory>(DirectoryFor(m_Front, m_Prefix), &network.Clock());
    server = std::make_unique<relay::RelayServer>(*serverHost, network.Clock(), config);
    server->UseDirectory(m_Directory.get());
    for (int i = 1; i < relays; ++i) AddRelay(config);
  }
  // One more relay in the directory, at relayN:PORT; it takes rooms at once.
  ExtraRelay& AddRelay(relay::RelayConfig config = {}) {
    const int i = static_cast<int>(more.size()) + 1;
    const std::string address = "relay" + std::to_string(i + 1) + ":" + std::to_string(7781 + i);
    auto extra = std::make_unique<ExtraRelay>();
    extra->host = network.Listen(address);
    extra->directory = std::make_unique<relay::RedisDirectory>(DirectoryFor(address, m_Prefix), &network.Clock());
    config.seed = 11 + static_cast<std::uint32_t>(i);
    extra->server = std::make_unique<relay::RelayServer>(*extra->host, network.Clock(), config);
    extra->server->UseDirectory(extra->directory.get());
    more.push_back(std::move(extra));
    return *more.back();
  }
  const std::string& Prefix() const { return m_Prefix; }
  // Why a directory world could not be made; empty when it was (or is a relay alone).
  std::string DirectoryUnavailable() const { return server ? std::string() : SharedRedis().Unavailable(); }

  net::ConnectionSettings Settings() const {
    net::ConnectionSettings s;
    s.regions = {{"eu", m_Directory ? m_Front : std::string("eu")}};
    return s;
  }

  TestClient& AddClient(const std::string& nick, bool toLobby = true) { return AddClientAt(nick, "", toLobby); }
  // A client of the relay at address (empty: the first relay).
  TestClient& AddClientAt(const std::string& nick, const std::string& address, bool toLobby = true) {
    clients.push_back(std::make_unique<TestClient>(network));
    TestClient& c = *clients.back();
    c.client.SetNickName(nick);
    net::ConnectionSettings settings = Settings();
    if (!address.empty()) settings.regions.front().address = address;
    c.client.Connect(settings);
    RunUntil([&] { return c.client.IsConnectedAndReady(); });
    if (toLobby) {
      c.client.JoinLobby();
      RunUntil([&] { return c.client.InLobby(); });
    }
    return c;
  }

  void Step(std::uint64_t ms = 10) {
    network.Advance(ms);
    if (server) server->Service();
    for (auto& r : more)
      if (r->running) r->server->Service();
    for (auto& c : clients) c->client.Service();
    for (auto& f : extraServices) f();
  }

  // Steps until pred holds; false after maxMs of network time.
  bool RunUntil(const std::function<bool()>& pred, std::uint64_t maxMs = 20000) {
    for (std::uint64_t t = 0; t <= maxMs; t += 10) {
      if (pred()) return true;
      Step();
    }
    return pred();
  }
  void Run(std::uint64_t ms) {
    for (std::uint64_t t = 0; t < ms; t += 10) Step();
  }

  net::MemoryNetwork network;
  std::unique_ptr<net::Transport> serverHost;
  std::unique_ptr<relay::RelayServer> server;
  std::vector<std::unique_ptr<ExtraRelay>> more;  // the other relays of a directory world
  std::vector<std::unique_ptr<TestClient>> clients;
  std::vector<std::function<void()>> extraServices;

 private:
  std::string m_Front = "relay1:7781";
  std::string m_Prefix;
  std::unique_ptr<relay::RedisDirectory> m_Directory;
};

// A peer that speaks the protocol by hand, for messages the client library would never send.
class RawPeer {
 public:
  RawPeer(NetWorld& world, const std::string& address = "eu") : m_World(world), m_Host(world.network.CreateClient()) {
    m_Peer = m_Host->Connect(address);
    world.extraServices.push_back([this] { Poll(); });
  }
  void Send(const std::vector<std::uint8_t>& bytes, net::Channel channel = net::Channel::Reliable) {
    m_Host->Send(m_Peer, channel, bytes);
  }
  void Hello(std::uint32_t version = net::kProtocolVersion) {
    m_World.RunUntil([&] { return connected; });
    Send(net::MessageWriter(net::Op::Hello, 2).Int(version).String("raw").Take());
    m_World.RunUntil([&] { return Count(net::Op::Welcome) > 0; });
  }
  int Count(net::Op op) const {
    int n = 0;
    for (const auto& m : received) {
      net::MessageReader r(m);
      if (r.Ok() && r.Code() == op) ++n;
    }
    return n;
  }
  void Poll() {
    if (!reading) return;  // a slow reader: what the server sends waits in its queue
    std::vector<net::TransportEvent> events;
    m_Host->Poll(events);
    for (auto& e : events) {
      if (e.kind == net::TransportEvent::Kind::Connected) connected = true;
      if (e.kind == net::TransportEvent::Kind::Received) received.push_back(e.data);
      if (e.kind == net::TransportEvent::Kind::Disconnected) {
        disconnected = true;
        reason = e.reason;
      }
    }
  }

  bool reading = true;
  bool connected = false;
  bool disconnected = false;
  std::uint32_t reason = 0;
  std::vector<std::vector<std::uint8_t>> received;

 private:
  NetWorld& m_World;
  std::unique_ptr<net::Transport> m_Host;
  net::PeerId m_Peer = 0;
};

}  // namespace nettest
