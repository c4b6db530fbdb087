// relay_hostile: a real `countersteer relay` process on loopback under hostile clients, and the
// relay's memory (resident set, from /proc) while they work.
//
// Phases, each after the relay holds `rooms` rooms with large lobby-listed properties:
//   lobby    slow readers ask for the room list over and over (JoinLobby, and LeaveLobby +
//            JoinLobby), under the message rate bound, and read a datagram now and then;
//   snapshot slow readers join and leave a room whose cache (objects, cached events) is full;
//   huge     senders each send one message of 32 MiB, ENet's own bound.
// Prints per phase the relay's peak and final resident set, and how many of the hostile
// clients the relay dropped. Every address is 127.0.0.1 and every loop stops by itself.
//
//   relay_hostile [--relay PATH] [--seconds S] [--readers N] [--senders N] [--rooms N]
//                 [--protocol V] [--port P]

#include "platform/net/Messages.h"

#include <enet/enet.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options {
  std::string relay = COUNTERSTEER_BIN;
  int seconds = 10;
  int readers = 8;
  int senders = 32;
  int rooms = 200;
  int protocol = static_cast<int>(net::kProtocolVersion);
  int port = 17093;
};

using Clock = std::chrono::steady_clock;

// Resident set of a process in KiB, and its peak.
std::pair<long, long> Rss(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long rss = 0, peak = 0;
  while (in >> key) {
    if (key == "VmRSS:") in >> rss;
    else if (key == "VmHWM:") in >> peak;
    else in.ignore(1 << 16, '\n');
  }
  return {rss, peak};
}

// One ENet connection to the relay that speaks the protocol by hand.
class Peer {
 public:
  Peer(int port, std::size_t receiveBuffer = 0) {
    m_Host = enet_host_create(nullptr, 1, 2, 0, 0);
    if (!m_Host) return;
    if (receiveBuffer) enet_socket_set_option(m_Host->socket, ENET_SOCKOPT_RCVBUF, static_cast<int>(receiveBuffer));
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = static_cast<enet_uint16>(port);
    m_Peer = enet_host_connect(m_Host, &address, 2, 0);
  }
  ~Peer() {
    if (m_Host) enet_host_destroy(m_Host);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  bool Connect() {
    const auto until = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < until && !m_Connected && !m_Closed) Read(10);
    return m_Connected;
  }
  void Send(const std::vector<std::uint8_t>& bytes, bool reliable = true) {
    if (m_Closed || !m_Peer) return;
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (enet_peer_send(m_Peer, 0, p) != 0) enet_packet_destroy(p);
  }
  // Puts what is queued on the wire without reading anything.
  void Flush() { enet_host_flush(m_Host); }
  // Reads (and acknowledges) what has arrived, waiting up to waitMs for the first.
  void Read(std::uint32_t waitMs = 0) {
    ENetEvent e;
    int rc = enet_host_service(m_Host, &e, waitMs);
    while (rc > 0) {
      if (e.type == ENET_EVENT_TYPE_CONNECT) m_Connected = true;
      if (e.type == ENET_EVENT_TYPE_DISCONNECT) m_Closed = true;
      if (e.type == ENET_EVENT_TYPE_RECEIVE) {
        m_Received += e.packet->dataLength;
        enet_packet_destroy(e.packet);
      }
      rc = enet_host_check_events(m_Host, &e);
    }
  }
  bool Closed() const { return m_Closed; }

 private:
  ENetHost* m_Host = nullptr;
  ENetPeer* m_Peer = nullptr;
  bool m_Connected = false;
  bool m_Closed = false;
  std::size_t m_Received = 0;
};

void Hello(Peer& p, int protocol) {
  p.Send(net::msg::Encode(net::msg::Hello{protocol, "load"}));
}

// Samples the relay's memory while work runs; returns the peak resident set seen (KiB).
long Watch(pid_t relay, int seconds, const std::function<void()>& step) {
  long peak = 0;
  const auto until = Clock::now() + std::chrono::seconds(seconds);
  auto nextSample = Clock::now();
  while (Clock::now() < until) {
    step();
    if (Clock::now() >= nextSample) {
      peak = std::max(peak, Rss(relay).first);
      nextSample += std::chrono::milliseconds(50);
    }
  }
  return std::max(peak, Rss(relay).first);
}

void Report(const char* phase, pid_t relay, long peak, const std::vector<std::unique_ptr<Peer>>& hostile,
            long baseline) {
  // Let the relay settle, then read what it keeps.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const long now = Rss(relay).first;
  const auto dropped = std::count_if(hostile.begin(), hostile.end(), [](const auto& p) { return p->Closed(); });
  std::printf("%-9s peak RSS %7.1f MiB (+%6.1f over the staged relay), after %7.1f MiB; %zu of %zu hostile clients closed\n",
              phase, static_cast<double>(peak) / 1024.0, static_cast<double>(peak - baseline) / 1024.0,
              static_cast<double>(now) / 1024.0, static_cast<std::size_t>(dropped), hostile.size());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--relay") o.relay = argv[i + 1];
    else if (a == "--seconds") o.seconds = std::atoi(argv[i + 1]);
    else if (a == "--readers") o.readers = std::atoi(argv[i + 1]);
    else if (a == "--senders") o.senders = std::atoi(argv[i + 1]);
    else if (a == "--rooms") o.rooms = std::atoi(argv[i + 1]);
    else if (a == "--protocol") o.protocol = std::atoi(argv[i + 1]);
    else if (a == "--port") o.port = std::atoi(argv[i + 1]);
    else {
      std::fprintf(stderr, "usage: relay_hostile [--relay PATH] [--seconds S] [--readers N] [--senders N] [--rooms N] "
                           "[--protocol V] [--port P]\n");
      return 2;
    }
  }
  if (enet_initialize() != 0) return 1;
  // The relay's own defaults, but staging needs more than the default connections from one address.
  const std::string config = "/tmp/relay_hostile_" + std::to_string(getpid()) + ".json";
  std::ofstream(config) << R"({"maxConnectionsPerAddress": 0, "statusIntervalMs": 0})";
  const pid_t relay = fork();
  if (relay == 0) {
    const std::string port = std::to_string(o.port);
    // An older relay knows no such settings: it then runs with none.
    const bool withConfig = std::getenv("RELAY_HOSTILE_NO_CONFIG") == nullptr;
    if (withConfig)
      execl(o.relay.c_str(), o.relay.c_str(), "relay", "--port", port.c_str(), "--config", config.c_str(),
            static_cast<char*>(nullptr));
    else
      execl(o.relay.c_str(), o.relay.c_str(), "relay", "--port", port.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  // Staging: rooms with large lobby-listed properties, and one room with a full cache.
  std::vector<std::unique_ptr<Peer>> holders;
  const std::string big(200, 'h');
  for (int i = 0; i < o.rooms; ++i) {
    auto p = std::make_unique<Peer>(o.port);
    if (!p->Connect()) {
      std::fprintf(stderr, "relay_hostile: no relay answers on port %d\n", o.port);
      kill(relay, SIGTERM);
      return 1;
    }
    Hello(*p, o.protocol);
    net::msg::CreateRoom create;
    create.name = "room-" + std::to_string(i);
    create.options.customProperties = {{"rc", big}, {"tn", big}, {"xa", big}};
    create.options.customRoomPropertiesForLobby = {"rc", "tn", "xa"};
    p->Send(net::msg::Encode(create));
    p->Read(1);
    holders.push_back(std::move(p));
  }
  net::msg::RaiseEvent cached;
  cached.code = 1;
  cached.content = {std::string(250, 'c'), std::string(250, 'c'), std::string(250, 'c')};
  cached.caching = net::EventCaching::AddToRoomCacheGlobal;
  for (int i = 0; i < 100; ++i) {  // up to the room's cache bound (or 100 events)
    holders[0]->Send(net::msg::Encode(cached));
    holders[0]->Read(10);  // under the message rate bound
  }
  auto serviceHolders = [&] {
    for (auto& h : holders) h->Read();
  };
  for (int i = 0; i < 50; ++i) {
    serviceHolders();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const long baseline = Rss(relay).first;
  std::printf("relay %s, protocol %d: %d rooms staged, RSS %.1f MiB\n", o.relay.c_str(), o.protocol, o.rooms,
              static_cast<double>(baseline) / 1024.0);

  // Slow readers: a 4 KiB socket buffer, read twice a second; 100 requests a second each.
  auto slowReaders = [&](const std::function<void(Peer&, int)>& request) {
    std::vector<std::unique_ptr<Peer>> readers;
    for (int i = 0; i < o.readers; ++i) {
      auto p = std::make_unique<Peer>(o.port, 4096);
      if (!p->Connect()) continue;
      Hello(*p, o.protocol);
      readers.push_back(std::move(p));
    }
    int tick = 0;
    auto lastRead = Clock::now();
    const long peak = Watch(relay, o.seconds, [&] {
      for (auto& r : readers) {
        request(*r, tick);
        r->Flush();
      }
      ++tick;
      if (Clock::now() - lastRead > std::chrono::milliseconds(500)) {
        for (auto& r : readers) r->Read();
        lastRead = Clock::now();
      }
      serviceHolders();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    return std::make_pair(peak, std::move(readers));
  };

  {
    auto [peak, readers] = slowReaders([](Peer& p, int tick) {
      // JoinLobby again and again for the first half, then LeaveLobby + JoinLobby.
      if (tick < 300 || tick % 2 == 0) p.Send(net::msg::Encode(net::msg::JoinLobby{}));
      else p.Send(net::msg::Encode(net::msg::LeaveLobby{}));
    });
    Report("lobby", relay, peak, readers, baseline);
  }
  {
    auto [peak, readers] = slowReaders([](Peer& p, int tick) {
      if (tick % 2 == 0) p.Send(net::msg::Encode(net::msg::JoinRoom{"room-0"}));
      else p.Send(net::msg::Encode(net::msg::LeaveRoom{}));
    });
    Report("snapshot", relay, peak, readers, baseline);
  }
  {
    // Each sender starts one message of 32 MiB and keeps its connection serviced.
    std::vector<std::unique_ptr<Peer>> senders;
    const std::vector<std::uint8_t> huge(32u << 20, 0x41);
    for (int i = 0; i < o.senders; ++i) {
      auto p = std::make_unique<Peer>(o.port);
      if (!p->Connect()) continue;
      Hello(*p, o.protocol);
      p->Send(huge);
      senders.push_back(std::move(p));
    }
    const long peak = Watch(relay, o.seconds, [&] {
      for (auto& s : senders) s->Read();
      serviceHolders();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    Report("huge", relay, peak, senders, baseline);
  }
  const auto [rss, hwm] = Rss(relay);
  std::printf("relay at the end: RSS %.1f MiB, peak over the whole run %.1f MiB\n", static_cast<double>(rss) / 1024.0,
              static_cast<double>(hwm) / 1024.0);
  kill(relay, SIGTERM);
  waitpid(relay, nullptr, 0);
  std::remove(config.c_str());
  enet_deinitialize();
  return 0;
}
