// relay_load: relays on loopback under N simulated racers in rooms of 8, each streaming a car
// state (position, rotation, velocity, angular speed, two inputs, hand brake) at 40 Hz.
//
// The relays run in a child process, each worker on its own thread and port (--workers W;
// rooms go to the workers in turn; --pin puts each on a core of its own). The racers are spread over generator
// processes (--generators G, forked), each holding several ENet hosts of many connections, and
// speak the protocol directly with the project's codec: one state out per racer every 25 ms,
// every batch in read down to the sent time in each body. That keeps the generators far
// cheaper than the relay they load, so the figures are the relay's: its CPU is read from
// /proc/<pid>/stat beside the generators' own.
//
// Prints: clients, states delivered of those the others sent, relay CPU (and the generators'),
// p50/p99 added latency (send on one racer to receipt on another), datagrams and bytes down
// per client, relay memory per client.
//
// --sweep raises the client count until a run delivers under 99 % of its states or its p99
// passes the bound (--p99-ms, 20), and reports the largest count that held both (the figure to
// size relays by; a saturated run's clients-per-core is not). --directory-ops measures the
// room directory in a Redis started here: create, join and list with 10,000 listed rooms, and
// a relay's loop turn that sends its lobby the change of one room on another relay.
//
//   relay_load [--clients N] [--seconds S] [--batch-ms W] [--generators G] [--port P]
//              [--workers W] [--p99-ms L] [--version V] [--pin] [--sweep] [--directory-ops]

#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/MemoryNetwork.h"
#include "platform/net/Messages.h"
#include "platform/net/StateCodec.h"
#include "server/relay/RedisDirectory.h"
#include "server/relay/RelayRunner.h"
#include "server/relay/RelayServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/socket.h>

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

namespace msg = net::msg;

constexpr int kRoomSize = 8;
constexpr double kSendPeriodMs = 25.0;  // 40 Hz
constexpr int kMaxGenerators = 32;
constexpr int kMaxWorkers = 16;
constexpr int kPeersPerHost = 256;
constexpr int kConnectsPerLoop = 8;
constexpr std::size_t kConnectsInFlight = 64;  // per generator
constexpr double kBucketMs = 0.05;  // latency histogram resolution
constexpr int kBuckets = 40000;     // up to 2 s

struct Options {
  int clients = 400;
  int seconds = 8;
  int batchMs = 10;
  int generators = 4;
  int port = 17055;
  int workers = 1;
  int version = static_cast<int>(net::kProtocolVersion);
  double p99Ms = 20.0;
  bool sweep = false;
  bool directoryOps = false;
  bool pin = false;  // each worker on a core of its own, the generators on the others
};

// One generator's counters, in memory shared by every process of the run.
struct GeneratorShare {
  std::atomic<int> connected{0}, inRoom{0}, streaming{0};
  std::atomic<std::uint64_t> sent{0};       // states sent while measuring
  std::atomic<std::uint64_t> received{0};   // others' states received while measuring
  std::atomic<std::uint64_t> own{0};        // own states that came back in shared batches
  std::uint32_t latency[kBuckets];          // added latency of each state received, measuring
};

// A relay worker's running totals, refreshed by the worker as it serves.
struct WorkerShare {
  std::atomic<std::uint64_t> messagesIn{0}, messagesOut{0}, bytesOut{0}, dropped{0};
  std::atomic<std::uint32_t> wireBytes{0}, datagrams{0};
};

struct Shared {
  std::atomic<int> phase{0};  // 0 connect, 1 creators create, 2 others join, 3 stream, 4 stop
  std::atomic<int> measuring{0};
  std::atomic<int> relayStop{0};
  GeneratorShare generators[kMaxGenerators];
  WorkerShare workers[kMaxWorkers];
};

struct Result {
  int clients = 0;
  int streaming = 0;
  double sentPerSecond = 0;   // states, all racers
  double expected = 0;        // deliveries per second: what the others should get
  double delivered = 0;       // deliveries per second measured
  double ownBack = 0;         // own states that came back in shared batches, per second
  double p50 = 0, p99 = 0;
  double cpu = 0;             // cores used by the relays
  double generatorCpu = 0;    // cores used by the generators
  double datagramsDown = 0;   // per client per second
  double bytesDown = 0;       // ENet bytes per client per second (its headers included)
  double messagesOut = 0;     // relay messages out per second
  std::uint64_t samples = 0;
  std::uint64_t dropped = 0;   // clients the relay dropped in the whole run
  std::uint64_t udpDrops = 0;  // datagrams the machine's kernel dropped meanwhile (any socket)
  long rssAfter = 0, rssIdle = 0;
  double Share() const { return expected > 0 ? delivered / expected : 0; }
};

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

unsigned Cores() { return std::max(1u, std::thread::hardware_concurrency()); }

void Pin(int core) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(static_cast<unsigned>(core) % Cores(), &set);
  sched_setaffinity(0, sizeof set, &set);
}

// Every core but the relays' ones, for the generators.
void PinAwayFrom(int relayCores) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (unsigned c = static_cast<unsigned>(relayCores); c < Cores(); ++c) CPU_SET(c, &set);
  if (CPU_COUNT(&set) > 0) sched_setaffinity(0, sizeof set, &set);
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string line;
  std::getline(in, line);
  return line;
}

// UDP datagrams the kernel dropped for full receive buffers, machine-wide (/proc/net/snmp).
std::uint64_t UdpReceiveErrors() {
  std::ifstream in("/proc/net/snmp");
  std::string line, names;
  while (std::getline(in, line)) {
    if (line.rfind("Udp:", 0) != 0) continue;
    if (names.empty()) {
      names = line;
      continue;
    }
    std::istringstream n(names), v(line);
    std::string name, value;
    while (n >> name && v >> value)
      if (name == "RcvbufErrors") return std::stoull(value);
  }
  return 0;
}

// CPU seconds (user + system) and resident kilobytes of a process.
std::pair<double, long> ProcessUsage(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  const auto close = text.rfind(')');
  if (close == std::string::npos) return {0.0, 0};
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  std::vector<std::string> fields;
  while (rest >> field) fields.push_back(field);
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  const double cpu = (std::stod(fields.at(11)) + std::stod(fields.at(12))) / ticks;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  long rss = 0;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) rss = std::stol(line.substr(6));
  return {cpu, rss};
}

// --- the relays --------------------------------------------------------------------------------

void RunWorker(const Options& o, int worker, Shared& shared) {
  if (o.pin) Pin(worker);
  relay::RelayConfig config;
  config.port = static_cast<std::uint16_t>(o.port + worker);
  config.maxClients = static_cast<std::size_t>(o.clients / o.workers) + 64;
  config.batchWindowMs = static_cast<std::uint32_t>(o.batchMs);
  config.maxConnectionsPerAddress = 0;  // every simulated racer comes from 127.0.0.1
  config.statusIntervalMs = 0;
  auto transport = net::EnetTransport::Listen(
      config.port, std::min<std::size_t>(config.maxClients + 16, net::EnetTransport::kMaxPeers), config.MaxIncomingMessage());
  if (!transport) _exit(1);
  net::SteadyClock clock;
  relay::RelayServer server(*transport, clock, config);
  WorkerShare& out = shared.workers[worker];
  relay::ServePaced(server, 1, [&] {  // the loop of `countersteer relay`
    const auto& s = server.Stats();
    out.messagesIn.store(s.messagesIn, std::memory_order_relaxed);
    out.messagesOut.store(s.messagesOut, std::memory_order_relaxed);
    out.bytesOut.store(s.bytesOut, std::memory_order_relaxed);
    out.dropped.store(s.dropped, std::memory_order_relaxed);
    out.wireBytes.store(static_cast<std::uint32_t>(transport->BytesSent()), std::memory_order_relaxed);
    out.datagrams.store(transport->DatagramsSent(), std::memory_order_relaxed);
    return shared.relayStop.load(std::memory_order_relaxed) == 0;
  });
}

[[noreturn]] void RunRelayChild(const Options& o, Shared& shared) {
  engine::Log::SetPrintLevel(engine::LogLevel::Error);
  std::vector<std::thread> workers;
  for (int w = 0; w < o.workers; ++w) workers.emplace_back([&, w] { RunWorker(o, w, shared); });
  for (auto& w : workers) w.join();
  _exit(0);
}

// --- the racers --------------------------------------------------------------------------------

// One simulated racer: a connection on one of its generator's hosts.
struct Racer {
  int index = 0;
  net::EnetTransport* host = nullptr;
  net::PeerId peer = 0;
  bool connected = false, greeted = false, asked = false, inRoom = false;
  int actor = 0;
  std::int32_t view = 0;
  double phaseMs = 0;   // where in the send period this racer sends: racers are not in step
  double nextSend = 0;  // 0 until it streams
  double askAgainAt = 0;
};

std::string RoomOf(int index) { return "room" + std::to_string(index / kRoomSize); }
int WorkerOf(const Options& o, int index) { return (index / kRoomSize) % o.workers; }

std::vector<std::uint8_t> CarState(std::int32_t view, double now) {
  const net::StateMessage state{view, static_cast<std::uint16_t>(static_cast<std::uint64_t>(now)),
                                {net::Vector3(static_cast<float>(std::fmod(now, 8000.0)), 0.5f, 120.25f),
                                 net::Quaternion(0.92f, 0.0f, 0.38f, 0.0f), net::Vector3(21.5f, 0.0f, -3.25f), 0.75f,
                                 -0.3f, 1.0f, false}};
  return msg::Encode(msg::State{net::EncodeState(state)});
}

class Generator {
 public:
  Generator(const Options& o, int id, Shared& shared) : m_Options(o), m_Share(shared.generators[id]), m_Shared(shared) {
    for (int i = id; i < o.clients; i += o.generators) {
      Racer r;
      r.index = i;
      m_Racers.push_back(r);
    }
    const std::size_t hosts = (m_Racers.size() + kPeersPerHost - 1) / kPeersPerHost;
    for (std::size_t h = 0; h < hosts; ++h) {
      m_Hosts.push_back(net::EnetTransport::CreateClient(kPeersPerHost));
      if (!m_Hosts.back()) _exit(3);
      m_Hosts.back()->SetSocketBuffers(net::EnetTransport::kListenBufferBytes);
    }
    std::mt19937 random(static_cast<std::uint32_t>(id + 1));
    std::uniform_real_distribution<double> phase(0.0, kSendPeriodMs);
    for (std::size_t i = 0; i < m_Racers.size(); ++i) {
      Racer& r = m_Racers[i];
      r.host = m_Hosts[i / kPeersPerHost].get();
      r.phaseMs = phase(random);
    }
  }

  void Run() {
    std::vector<net::TransportEvent> events;
    int connected = -1, inRoom = -1, streaming = -1;
    std::size_t connecting = 0;  // racers that asked to connect
    while (m_Shared.phase.load() < 4) {
      const double now = NowMs();
      // A few connections at a time: thousands of handshakes at once overflow the relay's
      // socket and time out.
      for (int n = 0; n < kConnectsPerLoop && connecting < m_Racers.size() &&
                      connecting - static_cast<std::size_t>(std::max(0, connected)) < kConnectsInFlight;
           ++n, ++connecting)
        Connect(m_Racers[connecting], connecting);
      const int phase = m_Shared.phase.load(std::memory_order_relaxed);
      m_Measuring = m_Shared.measuring.load(std::memory_order_relaxed) != 0;
      for (auto& host : m_Hosts) {
        events.clear();
        host->Poll(events);
        for (const auto& e : events) Handle(host.get(), e, now);
      }
      int c = 0, in = 0, st = 0;
      for (Racer& r : m_Racers) {
        c += r.greeted ? 1 : 0;
        in += r.inRoom ? 1 : 0;
        st += r.inRoom && r.view ? 1 : 0;
        Step(r, phase, now);
      }
      if (c != connected) m_Share.connected.store(connected = c);
      if (in != inRoom) m_Share.inRoom.store(inRoom = in);
      if (st != streaming) m_Share.streaming.store(streaming = st);
      for (auto& host : m_Hosts) host->Flush();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

 private:
  static std::uint64_t Key(const net::EnetTransport* host, net::PeerId peer) {
    return (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(host)) << 20) ^ peer;
  }

  void Connect(Racer& r, std::size_t slot) {
    r.peer = r.host->Connect("127.0.0.1:" + std::to_string(m_Options.port + WorkerOf(m_Options, r.index)));
    m_ByPeer[Key(r.host, r.peer)] = slot;
  }

  void Send(Racer& r, const std::vector<std::uint8_t>& bytes, net::Channel channel = net::Channel::Reliable) {
    r.host->Send(r.peer, channel, bytes);
  }

  void Step(Racer& r, int phase, double now) {
    if (!r.greeted || r.inRoom) {
      if (!r.inRoom || !r.view || phase < 3) return;
      if (r.nextSend == 0) r.nextSend = now + r.phaseMs;
      if (now >= r.nextSend) {
        Send(r, CarState(r.view, now), net::Channel::Unreliable);
        if (m_Measuring) m_Share.sent.fetch_add(1, std::memory_order_relaxed);
        // Behind by more than a period (a busy machine): no burst to catch up, same phase.
        r.nextSend += kSendPeriodMs * std::max(1.0, std::ceil((now - r.nextSend) / kSendPeriodMs));
      }
      return;
    }
    if (r.asked || now < r.askAgainAt) return;
    const bool creator = r.index % kRoomSize == 0;
    if (creator && phase >= 1) {
      net::RoomOptions options;
      options.maxPlayers = kRoomSize;
      Send(r, msg::Encode(msg::CreateRoom{RoomOf(r.index), options}));
      r.asked = true;
    } else if (!creator && phase >= 2) {
      Send(r, msg::Encode(msg::JoinRoom{RoomOf(r.index)}));
      r.asked = true;
    }
  }

  void Handle(net::EnetTransport* host, const net::TransportEvent& e, double now) {
    const auto it = m_ByPeer.find(Key(host, e.peer));
    if (it == m_ByPeer.end()) return;
    Racer& r = m_Racers[it->second];
    if (e.kind == net::TransportEvent::Kind::Connected) {
      r.connected = true;
      Send(r, msg::Encode(msg::Hello{m_Options.version, "racer" + std::to_string(r.index)}));
      return;
    }
    if (e.kind == net::TransportEvent::Kind::Disconnected) {
      std::fprintf(stderr, "racer %d was disconnected (reason %u)\n", r.index, e.reason);
      r = Racer{r.index, r.host, 0};
      return;
    }
    net::MessageReader reader(e.data, msg::ServerMessageLimits());
    if (!reader.Ok()) return;
    switch (reader.Code()) {
      case net::Op::Welcome: r.greeted = true; break;
      case net::Op::OpFailed:  // the room is not there yet, or the join raced: ask again soon
        r.asked = false;
        r.askAgainAt = now + 50;
        break;
      case net::Op::Joined: {
        msg::Joined joined;
        if (!msg::Decode(reader, joined)) return;
        r.inRoom = true;
        r.actor = joined.localActor;
        r.view = r.actor * net::kViewsPerActor + 1;
        net::InstantiateData car;
        car.viewId = r.view;
        car.templateName = "Car";
        car.rotation = net::Quaternion(0, 0, 0, 1);
        Send(r, msg::Encode(msg::Instantiate{car}));
        break;
      }
      case net::Op::State: {
        msg::State state;
        if (msg::Decode(reader, state)) Receive(r, state.body, now);
        break;
      }
      case net::Op::StateBatch: {
        msg::StateBatch batch;
        if (!msg::Decode(reader, batch)) return;
        for (const auto body : batch.bodies) Receive(r, body, now);
        break;
      }
      default: break;
    }
  }

  void Receive(const Racer& r, std::span<const std::uint8_t> body, double now) {
    if (!m_Measuring) return;
    const auto view = net::PeekStateView(body);
    if (!view) return;
    if (net::ViewOwnerFromId(*view) == r.actor) {
      m_Share.own.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    const auto state = net::DecodeState(body);
    if (!state || state->items.empty()) return;
    const auto* position = state->items.front().As<net::Vector3>();
    if (!position) return;
    double lag = std::fmod(now, 8000.0) - static_cast<double>(position->x);
    if (lag < -4000) lag += 8000;
    const int bucket = std::clamp(static_cast<int>(lag / kBucketMs), 0, kBuckets - 1);
    ++m_Share.latency[bucket];
    m_Share.received.fetch_add(1, std::memory_order_relaxed);
  }

  const Options& m_Options;
  GeneratorShare& m_Share;
  Shared& m_Shared;
  std::vector<std::unique_ptr<net::EnetTransport>> m_Hosts;
  std::vector<Racer> m_Racers;
  std::unordered_map<std::uint64_t, std::size_t> m_ByPeer;
  bool m_Measuring = false;
};

[[noreturn]] void RunGeneratorChild(const Options& o, int id, Shared& shared) {
  engine::Log::SetPrintLevel(engine::LogLevel::Error);
  if (o.pin) PinAwayFrom(o.workers);
  Generator generator(o, id, shared);
  generator.Run();
  _exit(0);
}

// --- one run -----------------------------------------------------------------------------------

struct RelaySnapshot {
  std::uint64_t messagesOut = 0, bytesOut = 0, dropped = 0;
  std::uint32_t wire = 0, datagrams = 0;
};

RelaySnapshot Snapshot(const Options& o, const Shared& shared) {
  RelaySnapshot s;
  for (int w = 0; w < o.workers; ++w) {
    s.messagesOut += shared.workers[w].messagesOut.load();
    s.bytesOut += shared.workers[w].bytesOut.load();
    s.dropped += shared.workers[w].dropped.load();
    s.wire += shared.workers[w].wireBytes.load();  // each wraps at 2^32; the sum's deltas stay right
    s.datagrams += shared.workers[w].datagrams.load();
  }
  return s;
}

Result RunOnce(const Options& o) {
  Result result;
  result.clients = o.clients;
  void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return result;
  Shared& shared = *new (memory) Shared();
  const pid_t relayPid = fork();
  if (relayPid == 0) RunRelayChild(o, shared);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  result.rssIdle = ProcessUsage(relayPid).second;
  std::vector<pid_t> generators;
  for (int g = 0; g < o.generators; ++g) {
    const pid_t pid = fork();
    if (pid == 0) RunGeneratorChild(o, g, shared);
    generators.push_back(pid);
  }
  const auto total = [&](std::atomic<int> GeneratorShare::*field) {
    int n = 0;
    for (int g = 0; g < o.generators; ++g) n += (shared.generators[g].*field).load();
    return n;
  };
  bool relayGone = false;
  const auto waitFor = [&](const std::function<bool()>& done) {  // each phase: at most 60 s
    for (int i = 0; i < 600 && !done() && !relayGone; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      relayGone = waitpid(relayPid, nullptr, WNOHANG) == relayPid;
    }
  };
  const int creators = (o.clients + kRoomSize - 1) / kRoomSize;
  waitFor([&] { return total(&GeneratorShare::connected) >= o.clients; });
  shared.phase = 1;
  waitFor([&] { return total(&GeneratorShare::inRoom) >= creators; });
  shared.phase = 2;
  waitFor([&] { return total(&GeneratorShare::inRoom) >= o.clients; });
  shared.phase = 3;
  waitFor([&] { return total(&GeneratorShare::streaming) >= o.clients; });
  if (relayGone) {
    std::fprintf(stderr, "the relay did not start (is port %d in use?)\n", o.port);
    shared.phase = 4;
    for (pid_t pid : generators) waitpid(pid, nullptr, 0);
    return result;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // every stream under way
  result.streaming = total(&GeneratorShare::streaming);

  const auto generatorCpu = [&] {
    double cpu = 0;
    for (pid_t pid : generators) cpu += ProcessUsage(pid).first;
    return cpu;
  };
  const std::uint64_t dropsBefore = UdpReceiveErrors();
  const double relayCpuBefore = ProcessUsage(relayPid).first;
  const double generatorCpuBefore = generatorCpu();
  const RelaySnapshot before = Snapshot(o, shared);
  const double start = NowMs();
  shared.measuring = 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(o.seconds * 1000));
  shared.measuring = 0;
  const double wall = (NowMs() - start) / 1000.0;
  const RelaySnapshot after = Snapshot(o, shared);
  const auto [relayCpuAfter, rssAfter] = ProcessUsage(relayPid);
  const double generatorCpuAfter = generatorCpu();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the last states in flight land
  shared.phase = 4;
  for (pid_t pid : generators) waitpid(pid, nullptr, 0);
  shared.relayStop = 1;
  waitpid(relayPid, nullptr, 0);
  result.udpDrops = UdpReceiveErrors() - dropsBefore;

  std::uint64_t sent = 0, received = 0, own = 0;
  std::vector<std::uint64_t> histogram(kBuckets, 0);
  for (int g = 0; g < o.generators; ++g) {
    const GeneratorShare& s = shared.generators[g];
    sent += s.sent.load();
    received += s.received.load();
    own += s.own.load();
    for (int b = 0; b < kBuckets; ++b) histogram[static_cast<std::size_t>(b)] += s.latency[b];
  }
  const auto percentile = [&](double q) {
    const auto rank = static_cast<std::uint64_t>(q * static_cast<double>(received));
    std::uint64_t seen = 0;
    for (int b = 0; b < kBuckets; ++b) {
      seen += histogram[static_cast<std::size_t>(b)];
      if (seen > rank) return (b + 1) * kBucketMs;
    }
    return kBuckets * kBucketMs;
  };
  const double clients = static_cast<double>(o.clients);
  result.sentPerSecond = static_cast<double>(sent) / wall;
  // Each state is for the 7 others of its sender's room.
  result.expected = result.sentPerSecond * (kRoomSize - 1);
  result.delivered = static_cast<double>(received) / wall;
  result.ownBack = static_cast<double>(own) / wall;
  result.samples = received;
  result.p50 = percentile(0.5);
  result.p99 = percentile(0.99);
  result.cpu = (relayCpuAfter - relayCpuBefore) / wall;
  result.generatorCpu = (generatorCpuAfter - generatorCpuBefore) / wall;
  result.messagesOut = static_cast<double>(after.messagesOut - before.messagesOut) / wall;
  const double datagrams = static_cast<double>(static_cast<std::uint32_t>(after.datagrams - before.datagrams));
  const double wire = static_cast<double>(static_cast<std::uint32_t>(after.wire - before.wire));
  result.datagramsDown = datagrams / wall / clients;
  result.bytesDown = wire / wall / clients;
  result.rssAfter = rssAfter;
  result.dropped = Snapshot(o, shared).dropped;
  shared.~Shared();
  munmap(memory, sizeof(Shared));
  return result;
}

void Print(const Options& o, const Result& r) {
  constexpr double kUdpIpHeader = 28;  // IPv4 and UDP, per datagram
  std::printf("load average                 %s\n", LoadAverage().c_str());
  std::printf("clients                      %d (rooms of %d, 40 Hz car state, protocol %d), %d streaming, %d relay "
              "worker(s), %d generator process(es)\n",
              r.clients, kRoomSize, o.version, r.streaming, o.workers, o.generators);
  std::printf("states sent                  %.0f per second (%.1f %% of 40 Hz)\n", r.sentPerSecond,
              r.clients ? r.sentPerSecond / (40.0 * r.clients) * 100.0 : 0.0);
  std::printf("states delivered             %.0f of %.0f expected per second (%.2f %%)\n", r.delivered, r.expected,
              r.Share() * 100.0);
  std::printf("batching window              %d ms\n", o.batchMs);
  std::printf("clients dropped by the relay %llu in the whole run\n", static_cast<unsigned long long>(r.dropped));
  std::printf("UDP receive drops            %llu while measuring (the whole machine's)\n",
              static_cast<unsigned long long>(r.udpDrops));
  std::printf("added latency                p50 %.2f ms, p99 %.2f ms (%llu samples)\n", r.p50, r.p99,
              static_cast<unsigned long long>(r.samples));
  std::printf("relay CPU                    %.1f %% of one core (all workers); generators %.1f %%\n", r.cpu * 100.0,
              r.generatorCpu * 100.0);
  std::printf("relay cost per delivery      %.2f us\n", r.delivered > 0 ? r.cpu * 1e6 / r.delivered : 0.0);
  std::printf("relay messages out           %.0f per second; datagrams down %.1f per client per second\n",
              r.messagesOut, r.datagramsDown);
  std::printf("own states back              %.0f per second (shared batches; skipped by the receiver)\n", r.ownBack);
  std::printf("bytes down per client        %.2f KiB/s ENet (its headers included), %.2f KiB/s with UDP/IP\n",
              r.bytesDown / 1024.0, (r.bytesDown + kUdpIpHeader * r.datagramsDown) / 1024.0);
  std::printf("relay memory                 %ld KiB resident: %.2f KiB per client above the idle relay (%.1f KiB "
              "per client in all)\n",
              r.rssAfter, r.clients ? static_cast<double>(r.rssAfter - r.rssIdle) / r.clients : 0.0,
              r.clients ? static_cast<double>(r.rssAfter) / r.clients : 0.0);
  std::fflush(stdout);
}

// A redis-server on a free loopback port in a temporary folder, for the directory figures.
struct BenchRedis {
  pid_t pid = -1;
  int port = 0;
  std::string dir;
  bool Start() {
    dir = (std::filesystem::temp_directory_path() / "relay-load-XXXXXX").string();
    if (!mkdtemp(dir.data())) return false;
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(sock, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(sock, reinterpret_cast<sockaddr*>(&a), &len);
    close(sock);
    port = ntohs(a.sin_port);
    pid = fork();
    if (pid == 0) {
      const std::string p = std::to_string(port);
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      execlp("redis-server", "redis-server", "--port", p.c_str(), "--bind", "127.0.0.1", "--save", "", "--appendonly", "no",
             "--dir", dir.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 200; ++i) {
      relay::DirectorySettings s;
      s.redis = "127.0.0.1:" + std::to_string(port);
      s.publicAddress = "probe:1";
      relay::RedisDirectory probe(s);
      if (probe.Relays()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }
  ~BenchRedis() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
};

// The directory's own cost per room operation, with 10,000 rooms listed over 8 relays.
int DirectoryOps() {
  BenchRedis redis;
  if (!redis.Start()) {
    std::fprintf(stderr, "redis-server did not start (scripts/bootstrap installs it)\n");
    return 1;
  }
  engine::Log::SetPrintLevel(engine::LogLevel::Error);
  const auto settingsOf = [&](const std::string& address) {
    relay::DirectorySettings s;
    s.redis = "127.0.0.1:" + std::to_string(redis.port);
    s.publicAddress = address;
    s.expiryMs = 60000;
    return s;
  };
  constexpr int kRelays = 8, kRooms = 10000, kOps = 2000;
  std::vector<std::unique_ptr<relay::RedisDirectory>> relays;
  for (int r = 0; r < kRelays; ++r) {
    relays.push_back(std::make_unique<relay::RedisDirectory>(settingsOf("10.0.0.1:" + std::to_string(7781 + r))));
    relays.back()->Register(0, 0);
  }
  const auto roomOf = [](int i) {
    relay::DirectoryRoom room;
    room.name = "room " + std::to_string(i);
    room.playerCount = 3;
    room.maxPlayers = 8;
    room.properties = {{"tn", "Harbour"}, {"rc", "Ann"}, {"mode", i % 2 == 0 ? "race" : "drift"}};
    room.lobbyKeys = {"tn", "rc"};
    return room;
  };
  for (int r = 0; r < kRelays; ++r) {
    std::vector<relay::DirectoryRoom> rooms;
    for (int i = r; i < kRooms; i += kRelays) {
      rooms.push_back(roomOf(i));
      relays[static_cast<std::size_t>(r)]->Claim(rooms.back().name);
    }
    relays[static_cast<std::size_t>(r)]->Publish(rooms, {}, 3 * rooms.size(), rooms.size());
  }
  relay::RedisDirectory front(settingsOf("10.0.0.1:7780"));
  std::size_t listedCount = 0;
  if (const relay::RoomsByRelay* listed = front.Rooms())
    for (const auto& [address, held] : *listed) listedCount += held.size();
  std::printf("load average: %s", [] {
    std::ifstream in("/proc/loadavg");
    std::string line;
    std::getline(in, line);
    return line + "\n";
  }().c_str());
  std::printf("directory: %d relays, %zu rooms listed\n", kRelays, listedCount);
  const auto measure = [&](const char* what, const std::function<void(int)>& op,
                           const std::function<void()>& after = [] {}) {
    std::vector<double> ms;
    for (int i = 0; i < kOps; ++i) {
      const double start = NowMs();
      op(i);
      ms.push_back(NowMs() - start);
      after();  // not measured
    }
    std::sort(ms.begin(), ms.end());
    std::printf("  %-52s p50 %.3f ms, p99 %.3f ms\n", what, ms[ms.size() / 2], ms[ms.size() * 99 / 100]);
  };
  measure("create (front: relays, name; holder: claim, publish)", [&](int i) {
    const std::string name = "new " + std::to_string(i);
    front.Relays();
    front.Locate(name);
    auto& holder = *relays[static_cast<std::size_t>(i % kRelays)];
    holder.Claim(name);
    relay::DirectoryRoom room = roomOf(kRooms + i);
    room.name = name;
    holder.Publish({room}, {}, 0, 0);
  });
  measure("join by name (front: locate; holder: publish count)", [&](int i) {
    const auto holder = front.Locate("room " + std::to_string(i % kRooms));
    relay::DirectoryRoom room = roomOf(i % kRooms);
    room.playerCount = 4;
    relays[static_cast<std::size_t>(i % kRelays)]->Publish({room}, {}, 0, 0);
    (void)holder;
  });
  measure("list, no relay changed (front: registrations)", [&](int) { front.Rooms(); });
  measure("list after one relay changed (front: its change log)", [&](int i) {
    relay::DirectoryRoom room = roomOf(i % kRooms);
    relays[static_cast<std::size_t>(i % kRelays)]->Publish({room}, {}, 0, 0);
    front.Rooms();
  });
  // A relay's whole loop turn when its lobby's list falls due, one room of another relay changed.
  net::MemoryNetwork network({}, 1);
  const auto host = network.Listen("front:7790");
  relay::RedisDirectory own(settingsOf("10.0.0.1:7790"), &network.Clock());
  relay::RelayServer server(*host, network.Clock());
  server.UseDirectory(&own);
  net::Client watcher(network.Clock(), [&network] { return network.CreateClient(); });
  net::ConnectionSettings connection;
  connection.regions = {{"eu", "front:7790"}};
  watcher.Connect(connection);
  const auto step = [&](std::uint64_t ms) {
    network.Advance(ms);
    server.Service();
    watcher.Service();
  };
  for (int i = 0; i < 500 && !watcher.IsConnectedAndReady(); ++i) step(10);
  watcher.JoinLobby();
  for (int i = 0; i < 500 && watcher.RoomList().size() < listedCount; ++i) step(10);
  std::printf("  (a lobby member of the measured relay lists %zu rooms)\n", watcher.RoomList().size());
  measure("relay loop with a lobby update after one relay changed", [&](int i) {
    relay::DirectoryRoom room = roomOf(i % kRooms);
    room.playerCount = 1 + i % 7;
    relays[static_cast<std::size_t>(i % kRelays)]->Publish({room}, {}, 0, 0);
    network.Advance(server.Config().roomListIntervalMs);
    server.Service();
  }, [&] { watcher.Service(); });
  return 0;
}


bool Holds(const Options& o, const Result& r) {
  return r.Share() >= 0.99 && r.p99 <= o.p99Ms && r.samples > 0 && r.streaming == r.clients;
}

void PrintLine(const Result& r, const Options& o) {
  std::printf("  %5d clients: %6.2f %% delivered, p99 %6.2f ms, relay CPU %5.1f %%, generators %5.1f %%, "
              "%.1f datagrams down/client/s  %s\n",
              r.clients, r.Share() * 100.0, r.p99, r.cpu * 100.0, r.generatorCpu * 100.0, r.datagramsDown,
              Holds(o, r) ? "holds" : "fails");
  std::fflush(stdout);
}

// Raises the count by a quarter while runs hold, then halves the step between the last good
// and the first bad count three times.
int Sweep(Options o) {
  std::printf("load average before: %s\n", LoadAverage().c_str());
  int good = 0, bad = 0;
  o.clients = std::max(64, o.clients) / kRoomSize * kRoomSize;
  const int most = static_cast<int>(net::EnetTransport::kMaxPeers - 80) * o.workers;
  while (bad == 0) {
    const Result r = RunOnce(o);
    PrintLine(r, o);
    if (Holds(o, r)) good = o.clients;
    else bad = o.clients;
    if (o.clients >= most) break;
    o.clients = std::min(most, (o.clients * 5 / 4 + kRoomSize - 1) / kRoomSize * kRoomSize);
  }
  for (int i = 0; i < 3 && bad > 0 && bad - good > 64; ++i) {
    o.clients = (good + bad) / 2 / kRoomSize * kRoomSize;
    const Result r = RunOnce(o);
    PrintLine(r, o);
    if (Holds(o, r)) good = o.clients;
    else bad = o.clients;
  }
  std::printf("load average after: %s\n", LoadAverage().c_str());
  std::printf("largest count holding >= 99 %% delivered at p99 <= %.0f ms: %d clients on %d worker(s), batching %d ms%s\n",
              o.p99Ms, good, o.workers, o.batchMs, bad == 0 ? " (the largest tried)" : "");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  const char* usage =
      "usage: relay_load [--clients N] [--seconds S] [--batch-ms W] [--generators G] [--port P] [--workers W]\n"
      "                  [--p99-ms L] [--version V] [--pin] [--sweep] [--directory-ops]\n"
      "  --clients N      simulated racers, in rooms of 8 (400)\n"
      "  --seconds S      measured seconds per run (8)\n"
      "  --batch-ms W     the relay's batching window, 0 for none (10)\n"
      "  --generators G   load generator processes (4)\n"
      "  --port P         the first relay worker's UDP port (17055)\n"
      "  --workers W      relay workers, each on its own core and port (1)\n"
      "  --p99-ms L       the latency bound a sweep holds to (20)\n"
      "  --version V      the protocol version the racers speak (3; 2 for batches made per receiver)\n"
      "  --pin            pins worker w to core w and the generators to the other cores (on a\n"
      "                   machine shared with other work a pinned relay waits for its core)\n"
      "  --sweep          the largest client count that holds the bounds\n"
      "  --directory-ops  the room directory's cost per operation, in a Redis started here\n";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::printf("%s", usage);
      return 0;
    }
    if (a == "--sweep") {
      o.sweep = true;
      continue;
    }
    if (a == "--directory-ops") {
      o.directoryOps = true;
      continue;
    }
    if (a == "--pin") {
      o.pin = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "%s needs a value\n%s", a.c_str(), usage);
      return 2;
    }
    const std::string value = argv[++i];
    char* end = nullptr;
    const double v = std::strtod(value.c_str(), &end);
    if (end == value.c_str() || *end != '\0' || v < 0) {
      std::fprintf(stderr, "%s takes a number, not \"%s\"\n", a.c_str(), value.c_str());
      return 2;
    }
    const int n = static_cast<int>(v);
    if (a == "--clients") o.clients = n;
    else if (a == "--seconds") o.seconds = std::max(1, n);
    else if (a == "--batch-ms") o.batchMs = n;
    else if (a == "--generators") o.generators = std::clamp(n, 1, kMaxGenerators);
    else if (a == "--port") o.port = n;
    else if (a == "--workers") o.workers = std::clamp(n, 1, kMaxWorkers);
    else if (a == "--p99-ms") o.p99Ms = v;
    else if (a == "--version") o.version = n;
    else {
      std::fprintf(stderr, "unknown option %s\n%s", a.c_str(), usage);
      return 2;
    }
  }
  if (o.directoryOps) return DirectoryOps();
  if (o.sweep) return Sweep(o);
  Print(o, RunOnce(o));
  return 0;
}
