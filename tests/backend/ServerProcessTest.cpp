// The real `countersteer backend` process: a kill -9 in the middle of a stream of score
// writes loses none that were acknowledged (checked in the file with the sqlite3 tool and on
// the board after a restart), and SIGTERM stops it cleanly.

#include "backend/LocalServers.h"
#include "backend/Processes.h"
#include "backend/StoreFixture.h"
#include "platform/backend/HttpConnection.h"
#include "platform/backend/Protocol.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace backendtest {
namespace {

using nlohmann::json;
namespace P = backend::Protocol;

// Each test has its own folder for the config, the database file and the server log. Start()
// overwrites `port`, so Url() names the server started last; a test that runs two servers must
// keep the first URL itself.
class ServerProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Zero rate and burst mean no limit. The kill test needs hundreds of quick writes from one
    // address to be answered with 200, which a limit would cut short.
    std::ofstream(dir.Path() / "config.json") << R"({"perTicket": {"perSecond": 0, "burst": 0},
                                                     "perAddress": {"perSecond": 0, "burst": 0}})";
  }

  // Starts a server on the SQLite file, or on the given store arguments.
  pid_t Start(std::vector<std::string> store = {}) {
    // The default is a fixed file in the test's folder, so a second Start() opens the data the
    // first server left behind.
    if (store.empty()) store = {"--db", (dir.Path() / "b.db").string()};
    port = FreePort();
    std::vector<std::string> args = {COUNTERSTEER_BIN, "backend", "--host", "127.0.0.1", "--port", std::to_string(port),
                                     "--threads", "4", "--config", (dir.Path() / "config.json").string()};
    args.insert(args.end(), store.begin(), store.end());
    const pid_t pid = Spawn(args, dir.Path() / "server.log");
    // Short time limits, so that one try against a server that is not up yet does not use up the
    // wait.
    backend::HttpConnection probe(Url(), {std::chrono::milliseconds(200), std::chrono::milliseconds(500)});
    for (int i = 0; i < 100; ++i) {
      // Status 0 means no answer came. Any HTTP status, even an error for this empty login body,
      // shows that the server is handling requests.
      if (probe.Exchange({std::string(P::kLogin), "{}", "", ""}).status != 0) return pid;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // ADD_FAILURE marks the test failed but does not leave it, so the caller still gets the pid to
    // kill and wait for.
    ADD_FAILURE() << "the server did not start";
    return pid;
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }

  // Logs a device in; answers (player id, ticket).
  std::pair<std::string, std::string> Login(backend::Connection& c, const std::string& device) {
    const auto r = c.Exchange({std::string(P::kLogin), json{{"deviceId", device}}.dump(), "", ""});
    const json data = json::parse(r.body)["data"];
    return {data["playerId"], data["sessionTicket"]};
  }

  TempDir dir;
  int port = 0;
};

// Four threads each raise their own player's score 1, 2, 3 and so on, and note a value only after
// its 200. The kill may fall between a write and its answer, so the stored score can be ahead of
// the noted one: the checks ask for at least that value, not for equality.
TEST_F(ServerProcessTest, KillNineLosesNoAcknowledgedScore) {
  const pid_t server = Start();
  constexpr int kWriters = 4;
  // Sized before the threads start, so each thread writes only its own slot and needs no lock. The
  // ids are read after the join.
  std::vector<std::string> players(kWriters);
  std::vector<std::atomic<int>> acknowledged(kWriters);
  std::atomic<int> total{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      backend::HttpConnection c(Url(), {std::chrono::milliseconds(500), std::chrono::milliseconds(1000)});
      auto [id, ticket] = Login(c, "writer-" + std::to_string(w));
      players[static_cast<std::size_t>(w)] = id;
      for (int v = 1;; ++v) {
        const json body = {{"statistics", {{{"name", "DriftScore"}, {"value", v}}}}};
        const auto r = c.Exchange({std::string(P::kStatistics), body.dump(), ticket, ""});
        // The only way out of the endless loop: a writer stops when its request fails, which the
        // kill brings about.
        if (r.status != 200) return;  // the server is gone
        acknowledged[static_cast<std::size_t>(w)] = v;
        ++total;
      }
    });
  }
  while (total < 400) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // At least 400 writes are acknowledged by now and the writers are still sending, so the kill
  // lands in the middle of the stream.
  kill(server, SIGKILL);
  // Wait answers -signal, so this also proves that the kill ended the server and not an earlier
  // exit of its own.
  EXPECT_EQ(Wait(server), -SIGKILL);
  // After the join no thread changes `players` or `acknowledged`, so the checks below compare
  // final values.
  for (auto& t : writers) t.join();

  // The file is read before a new server opens it, so these scores come from what the killed
  // process left. Each writer gets its own output file because Spawn appends.
  for (int w = 0; w < kWriters; ++w) {
    const std::string query = "SELECT s.value FROM scores s JOIN accounts a ON a.id = s.account WHERE a.player_id = '" +
                              players[static_cast<std::size_t>(w)] + "' AND s.statistic = 'DriftScore';";
    const auto out = dir.Path() / ("sqlite-" + std::to_string(w) + ".txt");
    ASSERT_EQ(RunToEnd({"sqlite3", (dir.Path() / "b.db").string(), query}, out), 0);
    std::ifstream in(out);
    // Stays 0 when the query prints no row, so a lost score fails the comparison below.
    int stored = 0;
    in >> stored;
    EXPECT_GE(stored, acknowledged[static_cast<std::size_t>(w)].load()) << "writer " << w;
  }

  const pid_t again = Start();
  backend::HttpConnection c(Url());
  // This player only needs a ticket to read the board. It sends no score, so the board must hold
  // the four writers and not five entries.
  auto [id, ticket] = Login(c, "reader");
  const auto r = c.Exchange({std::string(P::kLeaderboard), R"({"statistic":"DriftScore","start":0,"max":100})", ticket, ""});
  ASSERT_EQ(r.status, 200) << r.body;
  const json entries = json::parse(r.body)["data"]["entries"];
  ASSERT_EQ(entries.size(), static_cast<std::size_t>(kWriters));
  // Entries are matched by player id, since their order depends on how far each writer got before
  // the kill.
  for (const json& e : entries) {
    for (int w = 0; w < kWriters; ++w)
      if (e["playerId"] == players[static_cast<std::size_t>(w)]) {
        EXPECT_GE(e["value"].get<int>(), acknowledged[static_cast<std::size_t>(w)].load());
      }
  }
  kill(again, SIGTERM);
  // An exit code of 0, rather than -SIGTERM, shows that the server handled the signal and returned
  // by itself.
  EXPECT_EQ(Wait(again), 0) << "SIGTERM is a clean stop";
}

// Both processes get the same store arguments, so what one writes the other must serve. Scores go
// in through different servers and are read back through the first.
TEST_F(ServerProcessTest, TwoServersOnPostgresAndRedisServeOneBoard) {
  if (!SharedServers().Unavailable().empty()) GTEST_SKIP() << SharedServers().Unavailable();
  const std::vector<std::string> store = {"--postgres", SharedServers().NewDatabase(), "--redis",
                                          SharedServers().RedisAddress()};
  // Done before either server starts, so that entries left in Redis by earlier use cannot mix with
  // the new database.
  SharedServers().FlushRedis();
  const pid_t first = Start(store);
  // Saved now because the next Start() changes `port`, and Url() with it.
  const std::string firstUrl = Url();
  const pid_t second = Start(store);
  backend::HttpConnection a(firstUrl);
  backend::HttpConnection b(Url());
  auto [aliceId, alice] = Login(a, "alice");
  auto [bobId, bob] = Login(b, "bob");
  EXPECT_EQ(Login(b, "alice").first, aliceId) << "one account, whichever server";
  a.Exchange({std::string(P::kStatistics), R"({"statistics":[{"name":"DriftScore","value":70}]})", alice, ""});
  b.Exchange({std::string(P::kStatistics), R"({"statistics":[{"name":"DriftScore","value":90}]})", bob, ""});
  const auto r = a.Exchange({std::string(P::kLeaderboard), R"({"statistic":"DriftScore","start":0,"max":10})", alice, ""});
  const json entries = json::parse(r.body)["data"]["entries"];
  ASSERT_EQ(entries.size(), 2u) << r.body;
  // Bob's 90 was sent to the second server and is read from the first, above Alice's 70.
  EXPECT_EQ(entries[0]["playerId"], bobId);
  EXPECT_EQ(entries[1]["playerId"], aliceId);
  const auto own = b.Exchange({std::string(P::kAroundPlayer), R"({"statistic":"DriftScore","max":1})", alice, ""});
  // Positions count from zero, so Alice, second of two, is at 1.
  EXPECT_EQ(json::parse(own.body)["data"]["entries"][0]["position"], 1) << "a ticket from one server works on the other";
  kill(first, SIGTERM);
  kill(second, SIGTERM);
  EXPECT_EQ(Wait(first), 0);
  EXPECT_EQ(Wait(second), 0);
}

// Exit code 2 is the answer to bad arguments. RunToEnd returns only when the program ends, so each
// command here must be one that is refused before it starts serving.
TEST_F(ServerProcessTest, CommandLineMistakesAreRefused) {
  const auto log = dir.Path() / "cli.log";
  EXPECT_EQ(RunToEnd({COUNTERSTEER_BIN, "backend", "--postgres", "postgresql://x"}, log), 2) << "--postgres needs --redis";
  // Names both kinds of store at once, the SQLite file and the PostgreSQL and Redis pair.
  EXPECT_EQ(RunToEnd({COUNTERSTEER_BIN, "backend", "--db", "x.db", "--redis", "h:1", "--postgres", "p"}, log), 2);
  // TCP ports end at 65535.
  EXPECT_EQ(RunToEnd({COUNTERSTEER_BIN, "backend", "--port", "70000"}, log), 2);
  EXPECT_EQ(RunToEnd({COUNTERSTEER_BIN, "board", "--backend", "ftp://x"}, log), 2);
  // One more than the 100 entries a leaderboard request may ask for.
  EXPECT_EQ(RunToEnd({COUNTERSTEER_BIN, "board", "--top", "101"}, log), 2);
  // The range 0 to 1 is ordinary; the space in the name is what must be refused.
  std::ofstream(dir.Path() / "bad.json") << R"({"statistics": [{"name": "x y", "min": 0, "max": 1}]})";
  EXPECT_EQ(RunToEnd({COUNTERSTEER_BIN, "backend", "--config", (dir.Path() / "bad.json").string()}, log), 2);
}

}  // namespace
}  // namespace backendtest
