// backend_load: the back-end's figures on this machine.
//
//  1. Logins over HTTP: a server (SQLite) in a child process pinned to one core, loaded by
//     client threads on the other cores over keep-alive loopback connections. First logins
//     (each creates an account) and repeat logins. Prints logins per second, p50/p99 latency
//     and logins per second of server CPU (= per core).
//  2. A board of N players (default 1,000,000) in a SQLite file: memory of its in-process rank
//     index, and inside the server the p50/p99 of a player's rank (the index lookup, and the
//     whole around-the-player request with its name lookup) and of a top-100 page.
//  3. The same board served over HTTP by a child process: p50/p99 of around-the-player
//     requests end to end, with the player's ticket.
//  4. With --pg URL --redis HOST:PORT (servers you started): the rank and top-100 figures on
//     PostgreSQL + Redis for the same number of players.
//
//   backend_load [--players N] [--seconds S] [--clients C] [--server-threads T] [--dir D]
//                [--pg URL --redis HOST:PORT [--pg-only 1]]

#include "platform/backend/HttpConnection.h"
#include "platform/backend/Protocol.h"
#include "platform/backend/service/RankIndex.h"
#include "platform/backend/service/Secrets.h"
#include "platform/backend/service/Service.h"
#include "platform/backend/service/SqliteStore.h"
#include "platform/engine/Log.h"
#include "server/backend/HttpServer.h"
#include "server/backend/PgRedisStore.h"

#include <hiredis.h>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include <malloc.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;
namespace P = backend::Protocol;

struct Options {
  std::int64_t players = 1'000'000;
  double seconds = 5.0;
  int clients = 8;
  int serverThreads = 16;  // more than the clients: a keep-alive connection holds a worker thread
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "countersteer-backend-load";
  std::string pg, redis;
  bool pgOnly = false;
};

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

struct Percentiles {
  double p50 = 0, p99 = 0;
};
Percentiles Of(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))]; };
  return {at(0.50), at(0.99)};
}

// Server CPU seconds (user + system) of a process.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const auto close = text.rfind(')');
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stod(field);
    if (i == 15) stime = std::stod(field);
  }
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double RssMiB(pid_t pid) {
  std::ifstream in("/proc/" + (pid ? std::to_string(pid) : std::string("self")) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

void Pin(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(static_cast<std::size_t>(cpu), &set);
  sched_setaffinity(0, sizeof set, &set);
}
void PinAllBut(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  for (long i = 0; i < n; ++i)
    if (i != cpu) CPU_SET(static_cast<std::size_t>(i), &set);
  sched_setaffinity(0, sizeof set, &set);
}

// Forks a server on `file` pinned to core 0; answers its pid once it answers.
pid_t ServeInChild(const std::filesystem::path& file, int port, int threads) {
  const pid_t pid = fork();
  if (pid == 0) {
    Pin(0);
    engine::Log::SetPrintLevel(engine::LogLevel::Warning);
    backend::SqliteStore store(file);
    backend::ServiceConfig config;
    config.perAddress = {0, 0};
    config.perTicket = {0, 0};
    backend::Service service(store, config);
    backendserver::HttpServer server(service, {"127.0.0.1", port, threads});
    std::string error;
    if (!server.Start(error)) _exit(1);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    int sig = 0;
    sigwait(&set, &sig);
    server.Stop();
    _exit(0);
  }
  backend::HttpConnection probe("http://127.0.0.1:" + std::to_string(port));
  for (int i = 0; i < 6000; ++i) {
    if (probe.Exchange({std::string(P::kLogin), "{}", "", ""}).status != 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return pid;
}

void StopChild(pid_t pid) {
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

int FreePort() {
  static int next = 17900 + static_cast<int>(getpid() % 1000);
  return next++;
}

// Logs in devices "<prefix><n>" on `clients` threads for `seconds`; `fixed` > 0 cycles over
// that many devices (repeat logins), else every login is a new device.
void LoginPhase(const char* label, const std::string& url, pid_t server, const Options& o, const std::string& prefix,
                std::int64_t fixed) {
  std::atomic<std::int64_t> next{0};
  std::atomic<bool> stop{false};
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(o.clients));
  std::atomic<int> failures{0};
  const double cpuBefore = CpuSeconds(server);
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < o.clients; ++t) {
    threads.emplace_back([&, t] {
      backend::HttpConnection c(url);
      auto& mine = latencies[static_cast<std::size_t>(t)];
      while (!stop) {
        std::int64_t n = next++;
        if (fixed > 0) n %= fixed;
        const std::string body = json{{"deviceId", prefix + std::to_string(n)}, {"deviceModel", "bench"}}.dump();
        const auto t0 = Clock::now();
        const auto r = c.Exchange({std::string(P::kLogin), body, "", ""});
        mine.push_back(Micros(Clock::now() - t0));
        if (r.status != 200 && failures++ == 0)
          std::fprintf(stderr, "a login failed: HTTP %d %s\n", r.status, r.body.c_str());
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
  stop = true;
  for (auto& t : threads) t.join();
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = CpuSeconds(server) - cpuBefore;
  std::vector<double> all;
  for (auto& v : latencies) all.insert(all.end(), v.begin(), v.end());
  const Percentiles p = Of(all);
  std::printf("%-22s %8.0f logins/s  p50 %6.2f ms  p99 %6.2f ms  server CPU %.2f cores  %8.0f logins/s per core  (%d failed)\n",
              label, static_cast<double>(all.size()) / wall, p.p50 / 1000, p.p99 / 1000, cpu / wall,
              cpu > 0 ? static_cast<double>(all.size()) / cpu : 0.0, failures.load());
}

// Times `op` over `runs` random players; prints p50 and p99.
template <class Op>
void Time(const char* label, int runs, Op op) {
  std::vector<double> us;
  us.reserve(static_cast<std::size_t>(runs));
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    op(i);
    us.push_back(Micros(Clock::now() - t0));
  }
  const Percentiles p = Of(us);
  std::printf("%-44s p50 %9.2f us  p99 %9.2f us\n", label, p.p50, p.p99);
}

void BoardFigures(const char* store, backend::Store& s, const std::vector<std::int64_t>& accounts) {
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<std::size_t> pick(0, accounts.size() - 1);
  Time((std::string(store) + ": rank (around the player, max 1)").c_str(), 20000,
       [&](int) { (void)s.Around("DriftScore", accounts[pick(rng)], 1); });
  Time((std::string(store) + ": top-100 page").c_str(), 2000, [&](int) { (void)s.Page("DriftScore", 0, 100); });
  Time((std::string(store) + ": page of 100 from the middle").c_str(), 2000,
       [&](int) { (void)s.Page("DriftScore", static_cast<std::int64_t>(accounts.size() / 2), 100); });
}

// Sections 1 to 3: logins, and the board on SQLite inside the server and over HTTP.
void SqliteFigures(const Options& o) {
  const auto board = o.dir / "board.db";
  std::vector<std::int64_t> accounts;
  // 1. Logins.
  {
    const int port = FreePort();
    const pid_t server = ServeInChild(o.dir / "logins.db", port, o.serverThreads);
    PinAllBut(0);
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    LoginPhase("first logins (new)", url, server, o, "new-", 0);
    LoginPhase("repeat logins", url, server, o, "new-", 5000);
    StopChild(server);
  }

  // 2. The board inside the server.
  {
    const auto t0 = Clock::now();
    backend::SqliteStore s(board);
    accounts = s.CreateAccounts(static_cast<std::size_t>(o.players), "player-", "Player ");
    std::mt19937 rng(1);
    std::uniform_int_distribution<std::int64_t> score(0, 10'000'000);
    std::vector<std::pair<std::int64_t, std::int64_t>> scores;
    scores.reserve(accounts.size());
    for (auto a : accounts) scores.emplace_back(a, score(rng));
    s.SubmitScores("DriftScore", scores);
    std::printf("filled a board of %zu players in %.1f s\n", accounts.size(),
                std::chrono::duration<double>(Clock::now() - t0).count());
  }
  {
    const double before = static_cast<double>(mallinfo2().uordblks);
    backend::SqliteStore s(board);
    const double after = static_cast<double>(mallinfo2().uordblks);
    std::printf("SQLite store open (rank index + SQLite cache): %.1f MiB for %zu players (%.0f bytes per player)\n",
                (after - before) / (1024 * 1024), accounts.size(), (after - before) / static_cast<double>(accounts.size()));
    backend::RankIndex index;
    {
      std::mt19937 rng(3);
      for (auto a : accounts) index.Set(a, static_cast<std::int64_t>(rng() % 10'000'000));
    }
    std::mt19937_64 rng(5);
    std::uniform_int_distribution<std::size_t> pick(0, accounts.size() - 1);
    Time("SQLite: rank index lookup alone", 100000, [&](int) { (void)index.Position(accounts[pick(rng)]); });
    BoardFigures("SQLite", s, accounts);
  }

  // 3. The board over HTTP.
  {
    const int port = FreePort();
    const pid_t server = ServeInChild(board, port, o.serverThreads);
    std::printf("server with the board: %.1f MiB resident\n", RssMiB(server));
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    backend::HttpConnection c(url);
    std::vector<std::string> tickets;
    std::mt19937_64 rng(9);
    std::uniform_int_distribution<std::size_t> pick(0, accounts.size() - 1);
    for (int i = 0; i < 200; ++i) {
      const auto r = c.Exchange({std::string(P::kLogin), json{{"deviceId", "player-" + std::to_string(pick(rng))}}.dump(), "", ""});
      tickets.push_back(json::parse(r.body)["data"]["sessionTicket"]);
    }
    Time("HTTP: rank (around the player, max 1)", 20000, [&](int i) {
      (void)c.Exchange({std::string(P::kAroundPlayer), R"({"statistic":"DriftScore","max":1})",
                        tickets[static_cast<std::size_t>(i) % tickets.size()], ""});
    });
    Time("HTTP: top-100 page", 5000, [&](int i) {
      (void)c.Exchange({std::string(P::kLeaderboard), R"({"statistic":"DriftScore","start":0,"max":100})",
                        tickets[static_cast<std::size_t>(i) % tickets.size()], ""});
    });
    StopChild(server);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--players") o.players = std::stoll(argv[i + 1]);
    else if (a == "--seconds") o.seconds = std::stod(argv[i + 1]);
    else if (a == "--clients") o.clients = std::stoi(argv[i + 1]);
    else if (a == "--server-threads") o.serverThreads = std::stoi(argv[i + 1]);
    else if (a == "--dir") o.dir = argv[i + 1];
    else if (a == "--pg") o.pg = argv[i + 1];
    else if (a == "--redis") o.redis = argv[i + 1];
    else if (a == "--pg-only") o.pgOnly = std::string(argv[i + 1]) == "1";
    else {
      std::fprintf(stderr, "usage: backend_load [--players N] [--seconds S] [--clients C] [--server-threads T] "
                           "[--dir D] [--pg URL --redis HOST:PORT]\n");
      return 2;
    }
  }
  engine::Log::SetPrintLevel(engine::LogLevel::Warning);
  std::filesystem::remove_all(o.dir);
  std::filesystem::create_directories(o.dir);
  std::printf("backend_load: %lld players, %d client threads, server: %d threads pinned to 1 core\n",
              static_cast<long long>(o.players), o.clients, o.serverThreads);

  if (!o.pgOnly) SqliteFigures(o);

  // 4. PostgreSQL + Redis, when given.
  if (!o.pg.empty() && !o.redis.empty()) {
    try {
      // Filled in PostgreSQL by one statement, then put on the Redis board by the store's own
      // rebuild (the board is dropped first), as after a Redis loss.
      const auto t0 = Clock::now();
      {
        pqxx::connection c(o.pg);
        pqxx::work w(c);
        w.exec("DROP TABLE IF EXISTS scores, tickets, accounts");
        w.commit();
      }
      { backendserver::PgRedisStore schema(o.pg, o.redis, backend::ServiceConfig{}, 1); }
      {
        pqxx::connection c(o.pg);
        pqxx::work w(c);
        w.exec_params("INSERT INTO accounts(id, player_id, device_key, display_name, name_key) "
                      "SELECT i, upper(substr(md5(i::text), 1, 16)), 'bench:' || i, 'Player ' || i, 'player ' || i "
                      "FROM generate_series(1, $1::bigint) AS i",
                      o.players);
        w.exec_params("INSERT INTO scores(statistic, account, value) "
                      "SELECT 'DriftScore', i, (i * 7919) % 10000000 FROM generate_series(1, $1::bigint) AS i",
                      o.players);
        w.commit();
      }
      redisContext* r = redisConnect(o.redis.substr(0, o.redis.rfind(':')).c_str(), std::stoi(o.redis.substr(o.redis.rfind(':') + 1)));
      if (r) {
        freeReplyObject(redisCommand(r, "DEL countersteer:board:DriftScore"));
        redisFree(r);
      }
      const auto t1 = Clock::now();
      backendserver::PgRedisStore s(o.pg, o.redis, backend::ServiceConfig{}, 4);
      std::printf("PostgreSQL + Redis: %lld players filled in %.1f s, board rebuilt into Redis in %.1f s\n",
                  static_cast<long long>(o.players), std::chrono::duration<double>(t1 - t0).count(),
                  std::chrono::duration<double>(Clock::now() - t1).count());
      std::vector<std::int64_t> pgAccounts;
      for (std::int64_t i = 1; i <= o.players; ++i) pgAccounts.push_back(i);
      BoardFigures("PostgreSQL + Redis", s, pgAccounts);
    } catch (const std::exception& e) {
      std::printf("PostgreSQL + Redis: %s\n", e.what());
    }
  }
  std::filesystem::remove_all(o.dir);
  return 0;
}
