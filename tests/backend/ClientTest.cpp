// The game's client over both connections: answers come once, later, from Poll; a server that
// is gone or silent answers kServiceUnavailable within the timeouts.

#include "backend/StoreFixture.h"
#include "platform/backend/Client.h"
#include "platform/backend/EmbeddedConnection.h"
#include "platform/backend/HttpConnection.h"
#include "server/backend/HttpServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace backendtest {
namespace {

using backend::Client;
using backend::Result;
namespace Code = backend::ErrorCode;

// Polls until `count` answers ran or five seconds passed.
void Drain(Client& client, int count) {
  // The count is a minimum, since one Poll() may run several answers. When time runs out the
  // function returns without a failure, so callers check their own counters afterwards.
  int ran = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ran < count && std::chrono::steady_clock::now() < until) {
    client.WaitForAnswer(std::chrono::milliseconds(50));
    ran += client.Poll();
  }
}

// The whole conversation a game has, on any connection.
void Conversation(Client& client) {
  // Every callback adds one to this counter: one for the login and six for the requests after it,
  // so 7 at the end. A lost answer gives less and a repeated one more.
  int calls = 0;
  std::string playerId;
  client.LoginWithDeviceId("device-42", "test", true, [&](const Result<backend::LoginResult>& r) {
    ++calls;
    // An ASSERT inside a lambda leaves only the lambda. The checks on calls and playerId after
    // Drain() are what end the conversation when the login failed.
    ASSERT_TRUE(r.Ok()) << r.GetError().Report();
    playerId = r.Value().playerId;
  });
  // Callbacks may run only from Poll(), never inside the call that makes the request.
  EXPECT_EQ(calls, 0) << "answered during the call";
  // The login has to be answered before anything else is asked, because the client refuses
  // requests made without one.
  Drain(client, 1);
  ASSERT_EQ(calls, 1);
  ASSERT_FALSE(playerId.empty());

  // The six requests go out without waiting in between, and the later ones check what the earlier
  // ones wrote: the profile shows the new name and the boards hold the new score. They therefore
  // have to take effect in the order of the calls.
  client.UpdateDisplayName("Tester", [&](const Result<std::string>& r) {
    ++calls;
    EXPECT_EQ(r.Value(), "Tester");
  });
  client.UpdateStatistic("DriftScore", 1234, [&](const Result<std::int64_t>& r) {
    ++calls;
    EXPECT_EQ(r.Value(), 1234);
  });
  client.GetProfile(playerId, [&](const Result<backend::Profile>& r) {
    ++calls;
    EXPECT_EQ(r.Value().displayName, "Tester");
  });
  client.GetLeaderboard("DriftScore", 0, 10, [&](const Result<backend::Leaderboard>& r) {
    ++calls;
    ASSERT_EQ(r.Value().size(), 1u);
    EXPECT_EQ(r.Value()[0].playerId, playerId);
  });
  client.GetLeaderboardAroundPlayer("DriftScore", 1, [&](const Result<backend::Leaderboard>& r) {
    ++calls;
    // Positions count from 0, and this player is the only one on the board.
    EXPECT_EQ(r.Value().at(0).position, 0);
  });
  // A refused request has to answer exactly once too, with the error code in place of a value.
  client.UpdateStatistic("Nope", 1, [&](const Result<std::int64_t>& r) {
    ++calls;
    EXPECT_EQ(r.GetError().code, Code::kUnknownStatistic);
  });
  Drain(client, 6);
  EXPECT_EQ(calls, 7);
  EXPECT_EQ(client.Pending(), 0);
  // With nothing pending Poll() has to report 0 and run no callback again.
  EXPECT_EQ(client.Poll(), 0);
  EXPECT_EQ(calls, 7) << "an answer ran twice";
}

TEST(ClientTest, EmbeddedAnswersEachRequestOnceFromPoll) {
  TempDir dir;
  Client client(std::make_unique<backend::EmbeddedConnection>(dir.Path() / "game.db"));
  Conversation(client);
}

TEST(ClientTest, HttpToARealServerAnswersTheSame) {
  TempDir dir;
  // The order of these declarations matters: the service works on the store and the server on the
  // service, and destruction runs backwards, so the client goes first and the store last.
  backend::SqliteStore store(dir.Path() / "server.db");
  backend::Service service(store, backend::ServiceConfig{});
  // Port 0 lets the system choose a free port, which server.Port() reports once the server has
  // started.
  backendserver::HttpServer server(service, {"127.0.0.1", 0, 2});
  std::string error;
  ASSERT_TRUE(server.Start(error)) << error;
  Client client(std::make_unique<backend::HttpConnection>("http://127.0.0.1:" + std::to_string(server.Port())));
  Conversation(client);
}

TEST(ClientTest, RequestsBeforeAnyLoginAreNotSent) {
  Client client(std::make_unique<backend::EmbeddedConnection>(":memory:"));
  int code = 0;
  client.GetLeaderboard("DriftScore", 0, 5, [&](const Result<backend::Leaderboard>& r) { code = r.GetError().code; });
  // The refusal is made locally, yet it arrives through Poll() like any other answer.
  Drain(client, 1);
  EXPECT_EQ(code, Code::kNotLoggedInLocally);
}

TEST(ClientTest, AGoneOrSilentServerAnswersUnavailableWithinTheTimeouts) {
  // A listener that accepts and never answers, and a port where nothing listens.
  const int silent = socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves the port at 0, so bind() picks a free one and getsockname() reads
  // back which.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // The system completes connections to a listening socket by itself, though accept() is never
  // called. The client can therefore connect and send, and then waits for an answer that does not
  // come.
  ASSERT_EQ(listen(silent, 4), 0);
  socklen_t len = sizeof addr;
  getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len);
  const int silentPort = ntohs(addr.sin_port);

  // Binding a second socket and closing it again yields a port number where a connection is
  // refused.
  const int closed = socket(AF_INET, SOCK_STREAM, 0);
  addr.sin_port = 0;
  bind(closed, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  getsockname(closed, reinterpret_cast<sockaddr*>(&addr), &len);
  const int closedPort = ntohs(addr.sin_port);
  close(closed);

  // Both limits together come to 600 ms, well below the three seconds allowed for each case.
  const backend::HttpTimeouts quick{std::chrono::milliseconds(300), std::chrono::milliseconds(300)};
  for (int port : {silentPort, closedPort}) {
    Client client(std::make_unique<backend::HttpConnection>("http://127.0.0.1:" + std::to_string(port), quick));
    // Empty until the callback runs, so a missing answer fails the comparison instead of looking
    // like a code.
    std::optional<int> code;
    const auto start = std::chrono::steady_clock::now();
    client.LoginWithDeviceId("d", "m", true, [&](const Result<backend::LoginResult>& r) { code = r.GetError().code; });
    Drain(client, 1);
    EXPECT_EQ(code, Code::kServiceUnavailable) << port;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  }
  close(silent);
}

TEST(ClientTest, AnswersNotYetDeliveredDieWithTheClient) {
  int calls = 0;
  {
    Client client(std::make_unique<backend::EmbeddedConnection>(":memory:"));
    client.LoginWithDeviceId("d", "m", true, [&](const Result<backend::LoginResult>&) { ++calls; });
    // Waits until the answer is there but does not poll, so the client is destroyed while still
    // holding it.
    client.WaitForAnswer(std::chrono::seconds(5));
  }
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace backendtest

namespace backendtest {
namespace {

// What cpp-httplib refuses before the service sees it still answers with the service's codes.
TEST(HttpServerTest, OversizedBodiesAndUnknownRequestsGetJsonCodes) {
  TempDir dir;
  backend::SqliteStore store(dir.Path() / "server.db");
  backend::Service service(store, backend::ServiceConfig{});
  backendserver::HttpServer server(service, {"127.0.0.1", 0, 2});
  std::string error;
  ASSERT_TRUE(server.Start(error)) << error;
  // The bare connection is used here because Exchange() gives the HTTP status and body, which the
  // client's callbacks do not show.
  backend::HttpConnection c("http://127.0.0.1:" + std::to_string(server.Port()));
  auto codeOf = [](const backend::Response& r) { return nlohmann::json::parse(r.body)["error"]["code"].get<int>(); };

  // The body is 1 << 20 = 1,048,576 characters, more than the server accepts.
  const auto huge = c.Exchange({"/v1/login", std::string(1 << 20, 'x'), "", ""});
  EXPECT_EQ(huge.status, 413);
  EXPECT_EQ(codeOf(huge), Code::kBodyTooLarge);
  const auto unknown = c.Exchange({"/elsewhere", "{}", "", ""});
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(codeOf(unknown), Code::kNotFound);
  // The session text was never handed out by a login, so it has to be refused as not logged in.
  const auto forged = c.Exchange({"/v1/profile", "{}", std::string(64, 'f'), ""});
  EXPECT_EQ(codeOf(forged), Code::kNotLoggedIn);
  EXPECT_EQ(store.BoardSize("DriftScore"), 0);
}

}  // namespace
}  // namespace backendtest
