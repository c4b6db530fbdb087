// relay_load: a relay on loopback under N simulated clients in rooms of 8, each streaming a
// car state (position, rotation, velocity, angular speed, two inputs, hand brake) at the client's
// send rate.
//
// The relay runs in a child process pinned to one core, so its CPU time and memory are its own;
// the clients run on the other cores in this process, each with its own ENet host (socket), over
// the real client library. Prints: clients, messages relayed per second, relay CPU per core and
// clients per relay core, bytes per car-state message (ENet payload and on the wire), p50/p99
// added latency (send on one client to receipt on another), relay memory per client.
//
//   relay_load [--clients N] [--seconds S] [--batch-ms W] [--threads T] [--port P]

#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/net/EnetTransport.h"
#include "server/relay/RelayServer.h"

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

// The relay child: serves until SIGTERM, then writes its counters to the pipe.
[[noreturn]] void RunRelayChild(const Options& o, int out) {
  Pin(0);
  engine::Log::SetPrintLevel(engine::LogLevel::Warning);
  signal(SIGTERM, StopRelay);
  relay::RelayConfig config;
  config.port = static_cast<std::uint16_t>(o.port);
  config.maxClients = static_cast<std::size_t>(o.clients) + 8;
  config.batchWindowMs = static_cast<std::uint32_t>(o.batchMs);
  config.maxConnectionsPerAddress = 0;  // every simulated client comes from 127.0.0.1
  config.statusIntervalMs = 0;
  auto transport = net::EnetTransport::Listen(config.port, std::min<std::size_t>(config.maxClients + 8, net::EnetTransport::kMaxPeers));
  if (!transport) _exit(1);
  net::SteadyClock clock;
  relay::RelayServer server(*transport, clock, config);
  std::vector<float> loopMs;
  loopMs.reserve(1 << 22);
  while (!g_Stop) {
    const double start = NowMs();
    server.Service(1);  // wakes as soon as a datagram arrives
    if (loopMs.size() < loopMs.capacity()) loopMs.push_back(static_cast<float>(NowMs() - start));
  }
  std::sort(loopMs.begin(), loopMs.end());
  if (!loopMs.empty() && std::getenv("RELAY_LOAD_LOOPS"))
    std::fprintf(stderr, "relay loop: %zu loops, p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", loopMs.size(),
                 static_cast<double>(loopMs[loopMs.size() / 2]), static_cast<double>(loopMs[loopMs.size() * 99 / 100]),
                 static_cast<double>(loopMs.back()));
  const auto& s = server.Stats();
  char line[256];
  const int n = std::snprintf(line, sizeof line, "%llu %llu %llu %llu %llu\n", static_cast<unsigned long long>(s.messagesIn),
                              static_cast<unsigned long long>(s.bytesIn),
                              static_cast<unsigned long long>(s.messagesOut), static_cast<unsigned long long>(s.bytesOut),
                              static_cast<unsigned long long>(transport->BytesSent()));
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

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    const int v = std::atoi(argv[i + 1]);
    if (a == "--clients") o.clients = v;
    else if (a == "--seconds") o.seconds = v;
    else if (a == "--batch-ms") o.batchMs = v;
    else if (a == "--threads") o.threads = v;
    else if (a == "--port") o.port = v;
    else {
      std::fprintf(stderr, "usage: relay_load [--clients N] [--seconds S] [--batch-ms W] [--threads T] [--port P]\n");
      return 2;
    }
  }
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return 1;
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
  net::ConnectionSettings settings;
  settings.regions = {{"local", "127.0.0.1:" + std::to_string(o.port)}};
  settings.disconnectTimeoutMs = 30000;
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
      Pin(1 + t);
      std::vector<std::unique_ptr<Sim>> mine;
      for (int i = t; i < o.clients; i += o.threads) {
        mine.push_back(std::make_unique<Sim>(clock, i));
        mine.back()->samples = &samples[static_cast<std::size_t>(t)];
        mine.back()->measuring = &measuring;
        mine.back()->client.Connect(settings);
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
          if (!s->client.IsConnected()) s->client.Connect(settings);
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

  unsigned long long in = 0, bytesIn = 0, out = 0, bytesOut = 0, wireOut = 0;
  if (got > 0) std::sscanf(buffer, "%llu %llu %llu %llu %llu", &in, &bytesIn, &out, &bytesOut, &wireOut);
  std::vector<float> all;
  for (auto& s : samples) all.insert(all.end(), s.begin(), s.end());
  std::sort(all.begin(), all.end());
  const auto pct = [&](double q) {
    return all.empty() ? 0.0 : static_cast<double>(all[static_cast<std::size_t>(q * static_cast<double>(all.size() - 1))]);
  };
  const double cpuShare = (cpuAfter - cpuBefore) / wall;
  std::printf("clients                      %d (rooms of 8, %d Hz car state), %d streaming\n", o.clients,
              settings.sendRate, streamingClients);
  std::printf("expected deliveries          %.0f per second (each state to the 7 others of its room)\n",
              streamingClients * settings.sendRate * 7.0);
  std::printf("batching window              %d ms\n", o.batchMs);
  std::printf("states received per second   %.0f (relayed deliveries measured at the clients)\n", static_cast<double>(all.size()) / wall);
  std::printf("relay messages in/out total  %llu / %llu\n", in, out);
  std::printf("relay CPU                    %.1f%% of one core\n", cpuShare * 100.0);
  std::printf("clients per relay core       %.0f\n", cpuShare > 0 ? o.clients / cpuShare : 0.0);
  std::printf("bytes per car-state message  %.1f ENet payload as sent (view and stamp included)\n",
              in ? static_cast<double>(bytesIn) / static_cast<double>(in) : 0.0);
  std::printf("bytes per relayed datagram   %.1f ENet payload, %.1f on the wire with ENet's headers\n",
              out ? static_cast<double>(bytesOut) / static_cast<double>(out) : 0.0,
              out ? static_cast<double>(wireOut) / static_cast<double>(out) : 0.0);
  std::printf("added latency                p50 %.2f ms, p99 %.2f ms (%zu samples)\n", pct(0.5), pct(0.99), all.size());
  double loopSum = 0;
  long loopCount = 0;
  for (int t = 0; t < o.threads; ++t) {
    loopSum += loopMs[static_cast<std::size_t>(t)];
    loopCount += loops[static_cast<std::size_t>(t)];
  }
  std::printf("client loop period           %.2f ms mean (a receiver sees a state up to one period late)\n",
              loopCount ? loopSum / static_cast<double>(loopCount) : 0.0);
  std::printf("relay memory                 %ld KiB resident: %.1f KiB per client in all, %.1f KiB per client "
              "above the idle relay\n",
              rssAfter, o.clients ? static_cast<double>(rssAfter) / o.clients : 0.0,
              o.clients ? static_cast<double>(rssAfter - rssIdle) / o.clients : 0.0);
  return 0;
}
