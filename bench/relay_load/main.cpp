// relay_load: relays on loopback under N simulated clients in rooms of 8, each streaming a car
// state (position, rotation, velocity, angular speed, two inputs, hand brake) at the client's
// send rate.
//
// The relays run in a child process, each worker on its own thread and port pinned to its own
// core (--workers W; rooms go to the workers in turn), so their CPU time and memory are their
// own; the clients run on the other cores in this process, each with its own ENet host
// (socket), over the real client library. Prints: clients, states delivered of those expected,
// relay CPU, bytes per car-state message (ENet payload and on the wire), p50/p99 added latency
// (send on one client to receipt on another), relay memory per client.
//
// --sweep raises the client count until a run delivers under 99 % of its states or its p99
// passes 20 ms, and reports the largest count that held both (the figure to size relays by; a
// saturated run's clients-per-core is not). --directory-ops measures the room directory in a
// Redis started here: create, join and list with 10,000 listed rooms, and a relay's loop turn
// that sends its lobby the change of one room on another relay.
//
//   relay_load [--clients N] [--seconds S] [--batch-ms W] [--threads T] [--port P] [--workers W]
//              [--sweep] [--directory-ops]

#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/MemoryNetwork.h"
#include "server/relay/RedisDirectory.h"
#include "server/relay/RelayServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options {
  int clients = 400;
  int seconds = 10;
  int batchMs = 0;
  int threads = 8;
  int port = 17055;
  int workers = 1;
  bool sweep = false;
  bool directoryOps = false;
};

struct Result {
  int clients = 0;
  int streaming = 0;
  double expected = 0;   // deliveries per second
  double delivered = 0;  // deliveries per second measured
  double p50 = 0, p99 = 0;
  double cpu = 0;        // cores used by the relays
  unsigned long long in = 0, bytesIn = 0, out = 0, bytesOut = 0, wireOut = 0;
  std::size_t samples = 0;
  double clientLoopMs = 0;
  long rssAfter = 0, rssIdle = 0;
  double Share() const { return expected > 0 ? delivered / expected : 0; }
};

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void Pin(int core) {
  cpu_set_t set;
  CPU_ZERO(&set);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());  // 0 when unknown
  CPU_SET(static_cast<unsigned>(core) % cores, &set);
  sched_setaffinity(0, sizeof set, &set);
}

volatile sig_atomic_t g_Stop = 0;  // the child relay's stop request (signal handler)
void StopRelay(int) { g_Stop = 1; }

// One relay worker: serves until the stop request, then adds its counters to the totals.
void RunWorker(const Options& o, int worker, std::mutex& lock, relay::RelayStats& totals, std::uint64_t& wire) {
  Pin(worker);
  relay::RelayConfig config;
  config.port = static_cast<std::uint16_t>(o.port + worker);
  config.maxClients = static_cast<std::size_t>(o.clients / o.workers) + 64;
  config.batchWindowMs = static_cast<std::uint32_t>(o.batchMs);
  config.maxConnectionsPerAddress = 0;  // every simulated client comes from 127.0.0.1
  config.statusIntervalMs = 0;
  auto transport = net::EnetTransport::Listen(config.port, std::min<std::size_t>(config.maxClients + 8, net::EnetTransport::kMaxPeers));
  if (!transport) _exit(1);
  net::SteadyClock clock;
  relay::RelayServer server(*transport, clock, config);
  while (!g_Stop) server.Service(1);  // wakes as soon as a datagram arrives
  const std::lock_guard<std::mutex> hold(lock);
  const auto& s = server.Stats();
  totals.messagesIn += s.messagesIn;
  totals.bytesIn += s.bytesIn;
  totals.messagesOut += s.messagesOut;
  totals.bytesOut += s.bytesOut;
  wire += transport->BytesSent();
}

// The relay child: its workers serve until SIGTERM, then it writes their counters to the pipe.
[[noreturn]] void RunRelayChild(const Options& o, int out) {
  engine::Log::SetPrintLevel(engine::LogLevel::Warning);
  signal(SIGTERM, StopRelay);
  std::mutex lock;
  relay::RelayStats s;
  std::uint64_t wire = 0;
  std::vector<std::thread> workers;
  for (int w = 0; w < o.workers; ++w) workers.emplace_back([&, w] { RunWorker(o, w, lock, s, wire); });
  for (auto& w : workers) w.join();
  char line[256];
  const int n = std::snprintf(line, sizeof line, "%llu %llu %llu %llu %llu\n", static_cast<unsigned long long>(s.messagesIn),
                              static_cast<unsigned long long>(s.bytesIn),
                              static_cast<unsigned long long>(s.messagesOut), static_cast<unsigned long long>(s.bytesOut),
                              static_cast<unsigned long long>(wire));
  if (n > 0 && write(out, line, static_cast<std::size_t>(n)) < 0) _exit(2);
  _exit(0);
}

// CPU seconds (user + system) and resident kilobytes of a process.
std::pair<double, long> ProcessUsage(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  const auto close = text.rfind(')');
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

struct Sim : net::ObjectHandler {
  Sim(const net::Clock& clock, int i) : client(clock, [] { return net::EnetTransport::CreateClient(2); }), index(i) {
    client.SetObjectHandler(this);
  }
  net::Client client;
  int index;
  bool asked = false;
  bool streaming = false;
  std::vector<float>* samples = nullptr;
  std::atomic<bool>* measuring = nullptr;

  void OnInstantiate(net::View& view) override {
    if (view.IsMine()) return;
    view.SetObserver([this](net::Stream& s, const net::MessageInfo&) {
      const float sent = s.ReceiveVector().x;  // send time, ms modulo 8000
      float lag = static_cast<float>(std::fmod(NowMs(), 8000.0)) - sent;
      if (lag < -4000) lag += 8000;
      if (measuring->load(std::memory_order_relaxed)) samples->push_back(lag);
    });
  }
  void OnDestroy(net::View&) override {}
};

Result RunOnce(const Options& o) {
  Result result;
  result.clients = o.clients;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return result;
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    RunRelayChild(o, pipeFds[1]);
  }
  close(pipeFds[1]);
  engine::Log::SetPrintLevel(engine::LogLevel::Error);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const long rssIdle = ProcessUsage(child).second;

  net::SteadyClock clock;
  // Room r is on worker r % workers; a client connects straight to its room's worker.
  const auto settingsFor = [&](int index) {
    net::ConnectionSettings settings;
    const int worker = (index / 8) % o.workers;
    settings.regions = {{"local", "127.0.0.1:" + std::to_string(o.port + worker)}};
    settings.disconnectTimeoutMs = 30000;
    return settings;
  };
  const net::ConnectionSettings settings = settingsFor(0);
  std::atomic<int> phase{0};  // 0 connect, 1 creators create, 2 others join, 3 stream
  std::atomic<bool> measuring{false};
  std::atomic<bool> done{false};
  std::atomic<int> ready{0};
  std::vector<std::vector<float>> samples(static_cast<std::size_t>(o.threads));
  std::vector<std::atomic<int>> connected(static_cast<std::size_t>(o.threads));
  std::vector<std::atomic<int>> inRoom(static_cast<std::size_t>(o.threads));
  std::vector<std::atomic<int>> streaming(static_cast<std::size_t>(o.threads));
  const auto total = [](const std::vector<std::atomic<int>>& counts) {
    int n = 0;
    for (const auto& c : counts) n += c.load();
    return n;
  };
  std::vector<double> loopMs(static_cast<std::size_t>(o.threads), 0.0);
  std::vector<long> loops(static_cast<std::size_t>(o.threads), 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < o.threads; ++t) {
    threads.emplace_back([&, t] {
      Pin(o.workers + t);
      std::vector<std::unique_ptr<Sim>> mine;
      for (int i = t; i < o.clients; i += o.threads) {
        mine.push_back(std::make_unique<Sim>(clock, i));
        mine.back()->samples = &samples[static_cast<std::size_t>(t)];
        mine.back()->measuring = &measuring;
        mine.back()->client.Connect(settingsFor(i));
      }
      int seenPhase = -1;
      while (!done.load()) {
        const double loopStart = NowMs();
        const int p = phase.load();
        for (auto& s : mine) {
          s->client.Service();
          const bool creator = s->index % 8 == 0;
          const std::string room = "room" + std::to_string(s->index / 8);
          // A refused create or join (room not there yet) is asked again.
          if (s->asked && s->client.State() == net::ClientState::ConnectedToMaster) s->asked = false;
          if (!s->client.IsConnected()) s->client.Connect(settingsFor(s->index));
          if (p >= 1 && creator && !s->asked && s->client.State() == net::ClientState::ConnectedToMaster) {
            s->asked = s->client.CreateRoom(room, {});
          }
          if (p >= 2 && !creator && !s->asked && s->client.State() == net::ClientState::ConnectedToMaster) {
            s->asked = s->client.JoinRoom(room);
          }
          if (p >= 3 && !s->streaming && s->client.InRoom()) {
            net::View* v = s->client.Instantiate("Car", {}, {1, 0, 0, 0});
            v->SetObserver([](net::Stream& st, const net::MessageInfo&) {
              st.SendNext(net::Vector3(static_cast<float>(std::fmod(NowMs(), 8000.0)), 0.5f, 120.25f));
              st.SendNext(net::Quaternion(0.92f, 0.0f, 0.38f, 0.0f));
              st.SendNext(net::Vector3(21.5f, 0.0f, -3.25f));
              st.SendNext(0.75f);
              st.SendNext(-0.3f);
              st.SendNext(1.0f);
              st.SendNext(false);
            });
            s->streaming = true;
          }
        }
        int connectedHere = 0, inRoomHere = 0, streamingHere = 0;
        for (auto& s : mine) {
          connectedHere += s->client.IsConnectedAndReady() ? 1 : 0;
          inRoomHere += s->client.InRoom() ? 1 : 0;
          streamingHere += s->streaming && s->client.InRoom() ? 1 : 0;
        }
        connected[static_cast<std::size_t>(t)] = connectedHere;
        inRoom[static_cast<std::size_t>(t)] = inRoomHere;
        streaming[static_cast<std::size_t>(t)] = streamingHere;
        (void)seenPhase;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (measuring.load(std::memory_order_relaxed)) {
          loopMs[static_cast<std::size_t>(t)] += NowMs() - loopStart;
          ++loops[static_cast<std::size_t>(t)];
        }
      }
      (void)ready;
    });
  }
  const auto wait = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  // Each phase waits until every client got there, or 60 s.
  const auto waitFor = [&](const std::function<bool()>& done_) {
    for (int i = 0; i < 600 && !done_(); ++i) wait(100);
  };
  const int creators = (o.clients + 7) / 8;
  waitFor([&] { return total(connected) >= o.clients; });
  phase = 1;
  waitFor([&] { return total(inRoom) >= creators; });
  phase = 2;
  waitFor([&] { return total(inRoom) >= o.clients; });
  phase = 3;
  waitFor([&] { return total(streaming) >= o.clients; });
  wait(1000);
  const int streamingClients = total(streaming);

  const auto [cpuBefore, rssBefore] = ProcessUsage(child);
  (void)rssBefore;
  const double start = NowMs();
  measuring = true;
  wait(o.seconds * 1000);
  measuring = false;
  const double wall = (NowMs() - start) / 1000.0;
  const auto [cpuAfter, rssAfter] = ProcessUsage(child);
  kill(child, SIGTERM);
  char buffer[256] = {};
  const ssize_t got = read(pipeFds[0], buffer, sizeof buffer - 1);
  int status = 0;
  waitpid(child, &status, 0);
  done = true;
  for (auto& th : threads) th.join();

  if (got > 0)
    std::sscanf(buffer, "%llu %llu %llu %llu %llu", &result.in, &result.bytesIn, &result.out, &result.bytesOut,
                &result.wireOut);
  std::vector<float> all;
  for (auto& s : samples) all.insert(all.end(), s.begin(), s.end());
  std::sort(all.begin(), all.end());
  const auto pct = [&](double q) {
    return all.empty() ? 0.0 : static_cast<double>(all[static_cast<std::size_t>(q * static_cast<double>(all.size() - 1))]);
  };
  result.streaming = streamingClients;
  // Each state goes to the 7 others of its room, from every client the room filled with.
  result.expected = static_cast<double>(o.clients) * settings.sendRate * 7.0;
  result.delivered = static_cast<double>(all.size()) / wall;
  result.p50 = pct(0.5);
  result.p99 = pct(0.99);
  result.samples = all.size();
  result.cpu = (cpuAfter - cpuBefore) / wall;
  result.rssAfter = rssAfter;
  result.rssIdle = rssIdle;
  double loopSum = 0;
  long loopCount = 0;
  for (int t = 0; t < o.threads; ++t) {
    loopSum += loopMs[static_cast<std::size_t>(t)];
    loopCount += loops[static_cast<std::size_t>(t)];
  }
  result.clientLoopMs = loopCount ? loopSum / static_cast<double>(loopCount) : 0.0;
  return result;
}

void Print(const Options& o, const Result& r) {
  std::printf("clients                      %d (rooms of 8, 40 Hz car state), %d streaming, %d relay worker(s)\n",
              r.clients, r.streaming, o.workers);
  std::printf("states delivered             %.0f of %.0f expected per second (%.1f %%)\n", r.delivered, r.expected,
              r.Share() * 100.0);
  std::printf("batching window              %d ms\n", o.batchMs);
  std::printf("relay messages in/out total  %llu / %llu\n", r.in, r.out);
  std::printf("relay CPU                    %.1f%% of one core (all workers)\n", r.cpu * 100.0);
  std::printf("bytes per car-state message  %.1f ENet payload as sent (view and stamp included)\n",
              r.in ? static_cast<double>(r.bytesIn) / static_cast<double>(r.in) : 0.0);
  std::printf("bytes per relayed datagram   %.1f ENet payload, %.1f on the wire with ENet's headers\n",
              r.out ? static_cast<double>(r.bytesOut) / static_cast<double>(r.out) : 0.0,
              r.out ? static_cast<double>(r.wireOut) / static_cast<double>(r.out) : 0.0);
  std::printf("added latency                p50 %.2f ms, p99 %.2f ms (%zu samples)\n", r.p50, r.p99, r.samples);
  std::printf("client loop period           %.2f ms mean (a receiver sees a state up to one period late)\n", r.clientLoopMs);
  std::printf("relay memory                 %ld KiB resident: %.1f KiB per client in all, %.1f KiB per client "
              "above the idle relay\n",
              r.rssAfter, r.clients ? static_cast<double>(r.rssAfter) / r.clients : 0.0,
              r.clients ? static_cast<double>(r.rssAfter - r.rssIdle) / r.clients : 0.0);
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

bool Holds(const Result& r) { return r.Share() >= 0.99 && r.p99 <= 20.0 && r.samples > 0; }

// Raises the count by a quarter while runs hold, then halves the step between the last good
// and the first bad count three times.
int Sweep(Options o) {
  std::printf("load average before: %s", [] {
    std::ifstream in("/proc/loadavg");
    std::string line;
    std::getline(in, line);
    return line + "\n";
  }().c_str());
  int good = 0, bad = 0;
  o.clients = std::max(64, o.clients);
  while (bad == 0) {
    const Result r = RunOnce(o);
    std::printf("  %5d clients: %5.1f %% delivered, p99 %6.2f ms, relay CPU %5.1f %%  %s\n", r.clients, r.Share() * 100.0,
                r.p99, r.cpu * 100.0, Holds(r) ? "holds" : "fails");
    std::fflush(stdout);
    if (Holds(r)) good = o.clients;
    else bad = o.clients;
    if (o.clients >= 4000 * o.workers) break;
    o.clients = (o.clients * 5 / 4 + 7) / 8 * 8;
  }
  for (int i = 0; i < 3 && bad > 0 && bad - good > 64; ++i) {
    o.clients = (good + bad) / 2 / 8 * 8;
    const Result r = RunOnce(o);
    std::printf("  %5d clients: %5.1f %% delivered, p99 %6.2f ms, relay CPU %5.1f %%  %s\n", r.clients, r.Share() * 100.0,
                r.p99, r.cpu * 100.0, Holds(r) ? "holds" : "fails");
    std::fflush(stdout);
    if (Holds(r)) good = o.clients;
    else bad = o.clients;
  }
  std::printf("largest count holding >= 99 %% delivered at p99 <= 20 ms: %d clients on %d worker(s), batching %d ms\n",
              good, o.workers, o.batchMs);
  return 0;
}


}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--sweep") {
      o.sweep = true;
      continue;
    }
    if (a == "--directory-ops") {
      o.directoryOps = true;
      continue;
    }
    const int v = i + 1 < argc ? std::atoi(argv[++i]) : 0;
    if (a == "--clients") o.clients = v;
    else if (a == "--seconds") o.seconds = v;
    else if (a == "--batch-ms") o.batchMs = v;
    else if (a == "--threads") o.threads = v;
    else if (a == "--port") o.port = v;
    else if (a == "--workers") o.workers = std::max(1, v);
    else {
      std::fprintf(stderr,
                   "usage: relay_load [--clients N] [--seconds S] [--batch-ms W] [--threads T] [--port P] [--workers W] "
                   "[--sweep] [--directory-ops]\n");
      return 2;
    }
  }
  if (o.directoryOps) return DirectoryOps();
  if (o.sweep) return Sweep(o);
  Print(o, RunOnce(o));
  return 0;
}
