// Request handling: logins and tickets, what each request answers, and a table of bad requests
// that must each get a clear code and change nothing.

#include "backend/StoreFixture.h"
#include "platform/backend/Errors.h"
#include "platform/backend/Protocol.h"
#include "platform/backend/service/Secrets.h"
#include "platform/backend/service/Service.h"
#include "platform/backend/service/SqliteStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>

namespace backendtest {
namespace {

using backend::Request;
using backend::Response;
using nlohmann::json;
namespace Code = backend::ErrorCode;
namespace P = backend::Protocol;

// Calls the service directly, without HTTP, over a real SQLite file. The members are built in the
// order they stand and destroyed in reverse: the store needs the folder and the service needs the
// store, so the file is closed before the folder is removed. Tests move time by changing `wall`
// and `steady`.
class ServiceTest : public ::testing::Test {
 protected:
  TempDir dir;
  backend::SqliteStore store{dir.Path() / "b.db"};
  backend::Service service{store, Config()};
  std::int64_t wall = 1'000'000;
  double steady = 0.0;

  static backend::ServiceConfig Config() {
    // Zero rate and burst switch both limits off. The tests send many requests from one address
    // while the clock stands still, so a limit would never refill and would hide the codes they
    // look for.
    backend::ServiceConfig config;
    config.perAddress = {0, 0};
    config.perTicket = {0, 0};
    return config;
  }

  void SetUp() override {
    // The lambdas read the members at each call, so a change to them counts from the next request.
    // `wall` decides when tickets expire, `steady` how far the rate limits refill.
    service.SetClocks([this] { return wall; }, [this] { return steady; });
  }

  Response Send(std::string_view path, const std::string& body, const std::string& ticket = {}) {
    return service.Handle(Request{std::string(path), body, ticket, "127.0.0.1"});
  }
  // Wrapping a Send in Data() also checks that it succeeded, which is why some calls drop the
  // result. It uses EXPECT because ASSERT cannot be used in a function that returns a value.
  json Data(const Response& r) {
    EXPECT_EQ(r.status, 200) << r.body;
    return json::parse(r.body)["data"];
  }
  // Gives 0 for an answer without an error, so a bad request that is wrongly accepted shows up as
  // 0 against the expected code.
  static int CodeOf(const Response& r) {
    const json body = json::parse(r.body);
    return body.contains("error") ? body["error"]["code"].get<int>() : 0;
  }
  // Creates the account on a device's first login. Calling it again gives another ticket for the
  // same player.
  std::string Login(const std::string& device) {
    return Data(Send(P::kLogin, json{{"deviceId", device}, {"deviceModel", "test"}, {"createAccount", true}}.dump()))
        ["sessionTicket"];
  }
};

TEST_F(ServiceTest, LoginGivesAPlayerAndATicketThatOtherRequestsNeed) {
  const json first = Data(Send(P::kLogin, R"({"deviceId":"dev-1","deviceModel":"x","createAccount":true})"));
  EXPECT_TRUE(first["newlyCreated"].get<bool>());
  const std::string ticket = first["sessionTicket"];
  EXPECT_EQ(ticket.size(), 64u);
  const json again = Data(Send(P::kLogin, R"({"deviceId":"dev-1"})"));
  EXPECT_EQ(again["playerId"], first["playerId"]);
  EXPECT_NE(again["sessionTicket"], first["sessionTicket"]);

  // Uses the ticket from the first login although a second has been made since: a new ticket does
  // not end the older one.
  const json profile = Data(Send(P::kProfile, "{}", ticket));
  EXPECT_EQ(profile["playerId"], first["playerId"]);
  // Without a chosen name the key is left out, not sent as null or as an empty string.
  EXPECT_FALSE(profile.contains("displayName"));
  EXPECT_EQ(CodeOf(Send(P::kProfile, "{}")), Code::kNotLoggedIn);

  // Moves the clock to exactly the issue time plus ticketSeconds. The ticket must already be
  // refused at that second, not one later.
  wall += service.Config().ticketSeconds;
  EXPECT_EQ(CodeOf(Send(P::kProfile, "{}", ticket)), Code::kNotLoggedIn);  // expired
}

// A foreign player id in the body is met in two ways: the profile request refuses it, while the
// statistics request succeeds but must not credit the player named there.
TEST_F(ServiceTest, ThePlayerComesFromTheTicketNeverFromTheBody) {
  const std::string alice = Login("alice");
  const std::string bobId = Data(Send(P::kLogin, R"({"deviceId":"bob"})"))["playerId"];
  // A second login for the same device, since the line above kept the id and not the ticket.
  const std::string bob = Login("bob");
  EXPECT_EQ(CodeOf(Send(P::kProfile, json{{"playerId", bobId}}.dump(), alice)), Code::kNotAllowed);
  // Alice's ticket with Bob's id. Data() expects a 200, and the next request checks that the 9 did
  // not land on Bob's account.
  Data(Send(P::kStatistics, json{{"playerId", bobId}, {"statistics", {{{"name", "DriftScore"}, {"value", 9}}}}}.dump(), alice));
  const json around = Data(Send(P::kAroundPlayer, R"({"statistic":"DriftScore","max":1})", bob));
  EXPECT_TRUE(around["entries"].empty());  // bob sent nothing
}

TEST_F(ServiceTest, DisplayNamesTakenAndInvalidHaveTheirOwnCodes) {
  const std::string a = Login("a");
  const std::string b = Login("b");
  EXPECT_EQ(Data(Send(P::kDisplayName, R"({"displayName":"Player 123"})", a))["displayName"], "Player 123");
  // Differs from the first player's name only in the case of one letter, which is enough to count
  // as taken.
  EXPECT_EQ(CodeOf(Send(P::kDisplayName, R"({"displayName":"player 123"})", b)), Code::kNameNotAvailable);
  // One fault each: too short at two characters, spaces at the start, a space at the end, angle
  // brackets, 26 characters, a control character, and a zero-width space (U+200B, the bytes e2 80
  // 8b) that would make two names look alike.
  for (const char* bad : {"ab", "  spaced", "trailing ", "<b>bold</b>", "twenty-six-characters-long",
                          "tab\there", "zero\xe2\x80\x8bwidth"}) {
    EXPECT_EQ(CodeOf(Send(P::kDisplayName, json{{"displayName", bad}}.dump(), b)), Code::kInvalidDisplayName) << bad;
  }
  EXPECT_EQ(Data(Send(P::kDisplayName, json{{"displayName", "ドリフト王"}}.dump(), b))["displayName"], "ドリフト王");
  // The other player's refused attempts must leave this name as it was, down to its capital
  // letter.
  EXPECT_EQ(Data(Send(P::kProfile, "{}", a))["displayName"], "Player 123");
}

// The answer to a score is the stored best, not the value just sent: after 300, sending 100
// answers 300.
TEST_F(ServiceTest, StatisticsKeepTheMaximumAndBoardsPage) {
  const std::string a = Login("a");
  const std::string b = Login("b");
  auto send = [&](const std::string& t, int v) {
    // The innermost braces make one object of two pairs and the braces around it an array of one,
    // which is the list the request expects.
    return Data(Send(P::kStatistics, json{{"statistics", {{{"name", "DriftScore"}, {"value", v}}}}}.dump(), t));
  };
  EXPECT_EQ(send(a, 300)["statistics"][0]["value"], 300);
  EXPECT_EQ(send(a, 100)["statistics"][0]["value"], 300);
  send(b, 200);
  const json page = Data(Send(P::kLeaderboard, R"({"statistic":"DriftScore","start":0,"max":10})", b));
  ASSERT_EQ(page["entries"].size(), 2u);
  EXPECT_EQ(page["entries"][0]["value"], 300);
  // Positions count from zero, so the second of two entries is at 1.
  EXPECT_EQ(page["entries"][1]["position"], 1);
  const json own = Data(Send(P::kAroundPlayer, R"({"statistic":"DriftScore","max":1})", b));
  EXPECT_EQ(own["entries"][0]["position"], 1);
}

// Everything in this table is refused with its code, and afterwards the store holds exactly
// what it held before.
TEST_F(ServiceTest, BadRequestsGetAClearCodeAndChangeNothing) {
  // The known state that the end of the test compares with: one player, named Victim, with a score
  // of 50.
  const std::string t = Login("victim");
  Data(Send(P::kDisplayName, R"({"displayName":"Victim"})", t));
  Data(Send(P::kStatistics, R"({"statistics":[{"name":"DriftScore","value":50}]})", t));
  // As long as a real ticket, so its length alone does not give it away.
  const std::string forged(64, 'a');
  // The run of x makes the body too large, and gives the loop below something to look for in the
  // error text.
  const std::string huge = R"({"deviceId":")" + std::string(20000, 'x') + R"("})";
  // `withTicket` chooses between the real ticket of the player above and none. With the real one
  // the request passes the login check, so the refusal must come from the body or the path.
  struct Case {
    std::string_view path;
    std::string body;
    bool withTicket;
    int code;
  };
  // Several rows sit just past a limit or would leave a trace. A `max` of 0 or 101 is one step
  // outside 1 to 100. 18446744073709551615 is 2^64-1, which would turn into -1 if squeezed into a
  // signed 64-bit number. The row with 900 and then an unknown name must store neither, since 900
  // would beat the 50. Broken UTF-8 is an invalid request, while a NUL that is properly escaped in
  // JSON gets as far as the name check and fails there.
  const Case cases[] = {
      {P::kLogin, "not json", false, Code::kInvalidRequest},
      {P::kLogin, "[1,2]", false, Code::kInvalidRequest},
      {P::kLogin, R"({"deviceId":42})", false, Code::kInvalidRequest},
      {P::kLogin, R"({"deviceId":""})", false, Code::kInvalidDeviceId},
      {P::kLogin, R"({"deviceId":"a b"})", false, Code::kInvalidDeviceId},
      {P::kLogin, R"({"deviceId":"x","createAccount":"yes"})", false, Code::kInvalidRequest},
      {P::kLogin, R"({"deviceId":"new","createAccount":false})", false, Code::kNotFound},
      {P::kLogin, huge, false, Code::kBodyTooLarge},
      {P::kLogin, "{\"deviceId\":\"\xff\xfe\"}", false, Code::kInvalidRequest},
      {P::kProfile, "{}", false, Code::kNotLoggedIn},
      {P::kStatistics, R"({"statistics":[{"name":"DriftScore","value":999}]})", false, Code::kNotLoggedIn},
      {"/v1/nothing", "{}", true, Code::kNotFound},
      {P::kStatistics, R"({"statistics":[{"name":"DriftScore","value":"999"}]})", true, Code::kInvalidRequest},
      {P::kStatistics, R"({"statistics":[{"name":"DriftScore","value":99.5}]})", true, Code::kInvalidRequest},
      {P::kStatistics, R"({"statistics":[{"name":"DriftScore","value":true}]})", true, Code::kInvalidRequest},
      {P::kStatistics, R"({"statistics":[{"name":"DriftScore","value":-1}]})", true, Code::kValueOutOfRange},
      {P::kStatistics, R"({"statistics":[{"name":"DriftScore","value":18446744073709551615}]})", true, Code::kValueOutOfRange},
      {P::kStatistics, R"({"statistics":[{"name":"DriftScore","value":900},{"name":"Nope","value":1}]})", true, Code::kUnknownStatistic},
      {P::kStatistics, R"({"statistics":[{"name":"x'; DROP TABLE scores; --","value":1}]})", true, Code::kUnknownStatistic},
      {P::kStatistics, R"({"statistics":[]})", true, Code::kInvalidRequest},
      {P::kStatistics, R"({"statistics":{"name":"DriftScore"}})", true, Code::kInvalidRequest},
      {P::kDisplayName, R"({"displayName":"Robert'); DROP TABLE accounts;--"})", true, Code::kInvalidDisplayName},
      {P::kDisplayName, "{\"displayName\":\"bad\xc3\x28name\"}", true, Code::kInvalidRequest},
      {P::kDisplayName, R"({"displayName":null})", true, Code::kInvalidRequest},
      {P::kLeaderboard, R"({"statistic":"DriftScore","start":-1,"max":10})", true, Code::kInvalidArgument},
      {P::kLeaderboard, R"({"statistic":"DriftScore","start":0,"max":101})", true, Code::kInvalidArgument},
      {P::kLeaderboard, R"({"statistic":"DriftScore","start":0,"max":0})", true, Code::kInvalidArgument},
      {P::kLeaderboard, R"({"statistic":"DriftScore","start":"0","max":10})", true, Code::kInvalidRequest},
      {P::kLeaderboard, R"({"statistic":"Unknown","start":0,"max":10})", true, Code::kUnknownStatistic},
      {P::kAroundPlayer, R"({"statistic":"DriftScore"})", true, Code::kInvalidRequest},
      {P::kAroundPlayer, R"({"statistic":7,"max":1})", true, Code::kInvalidRequest},
      {P::kAroundPlayer, R"({"statistic":"DriftScore","max":1})", false, Code::kNotLoggedIn},
      {P::kProfile, R"({"playerId":5})", true, Code::kInvalidRequest},
      {P::kProfile, R"({"playerId":"' OR 1=1 --"})", true, Code::kNotAllowed},
      {P::kLeaderboard, R"({"start":0,"max":10})", true, Code::kInvalidRequest},
      {P::kLeaderboard, R"({"statistic":"DriftScore","start":0,"max":10})", false, Code::kNotLoggedIn},
      {P::kDisplayName, "{\"displayName\":\"\xc0\xafoverlong\"}", true, Code::kInvalidRequest},
      {P::kDisplayName, "{\"displayName\":\"\xed\xa0\x80surrogate\"}", true, Code::kInvalidRequest},
      {P::kDisplayName, R"({"displayName":"\ud800 lone"})", true, Code::kInvalidRequest},
      {P::kDisplayName, R"({"displayName":"Nul\u0000Name"})", true, Code::kInvalidDisplayName},
      {P::kDisplayName, "{\"displayName\":\"" + std::string(20000, 'n') + "\"}", true, Code::kBodyTooLarge},
      {P::kStatistics, R"({"statistics":[{"name":"DriftScore","value":1}],)", true, Code::kInvalidRequest},
  };
  for (const Case& c : cases) {
    const Response r = Send(c.path, c.body, c.withTicket ? t : std::string());
    // The body is cut to 80 characters so that the 20,000-character cases do not flood the failure
    // message.
    EXPECT_EQ(CodeOf(r), c.code) << c.path << " " << c.body.substr(0, 80);
    EXPECT_NE(r.status, 200);
    // An error text must not repeat the caller's ticket.
    EXPECT_EQ(r.body.find(t), std::string::npos);
    EXPECT_EQ(r.body.find("xxxxxxxx"), std::string::npos) << "an error echoes the device id";
  }
  // A ticket must match as a whole: the real one with one more character is refused just like an
  // unknown one of the right length, a short one, and one made of 64 capital letters.
  for (const std::string& bad : {forged, std::string("short"), t + "0", std::string(64, 'G')}) {
    EXPECT_EQ(CodeOf(Send(P::kDisplayName, R"({"displayName":"Hijack"})", bad)), Code::kNotLoggedIn);
  }
  // Asks for the largest page allowed. One entry still at 50 shows that neither the 900 nor the
  // 999 from the table was stored.
  const json page = Data(Send(P::kLeaderboard, R"({"statistic":"DriftScore","start":0,"max":100})", t));
  ASSERT_EQ(page["entries"].size(), 1u);
  EXPECT_EQ(page["entries"][0]["value"], 50);
  EXPECT_EQ(page["entries"][0]["displayName"], "Victim");
  // The table asked to log in device `new` without creating it, so no account may exist. Passing
  // false here keeps this check from creating one itself.
  EXPECT_FALSE(store.LoginDevice(backend::DeviceKey("new"), false));
}

// The steady clock stands still until the end, so nothing refills and each count below is exact.
// The ticket may send 3 requests at once and an address 5, and both regain one per second.
TEST_F(ServiceTest, RateLimitsPerTicketAndPerAddress) {
  backend::ServiceConfig config;
  config.perTicket = {1.0, 3.0};
  config.perAddress = {1.0, 5.0};
  // A second service over the fixture's store, because the fixture's own has its limits off.
  backend::Service limited{store, config};
  limited.SetClocks([this] { return wall; }, [this] { return steady; });
  auto send = [&](std::string_view path, const std::string& body, const std::string& ticket, const char* address) {
    return CodeOf(limited.Handle(Request{std::string(path), body, ticket, address}));
  };
  const std::string ticket =
      json::parse(limited.Handle(Request{std::string(P::kLogin), R"({"deviceId":"r"})", "", "10.0.0.1"}).body)["data"]
          ["sessionTicket"];
  // Six requests over two addresses make three for each, below the address limit of 5. So the
  // refusals can only come from the ticket: 6 sent less 3 allowed leaves 3.
  int refused = 0;
  for (int i = 0; i < 6; ++i)
    if (send(P::kProfile, "{}", ticket, i % 2 ? "10.0.0.2" : "10.0.0.3") == Code::kRateLimited) ++refused;
  EXPECT_EQ(refused, 3);  // the ticket's burst of 3, whatever the address
  // With the login above these make five, which uses up the address, so the next one is refused.
  for (int i = 0; i < 4; ++i) send(P::kLogin, R"({"deviceId":"r"})", "", "10.0.0.1");
  EXPECT_EQ(send(P::kLogin, R"({"deviceId":"r"})", "", "10.0.0.1"), Code::kRateLimited);
  // Another address has its own allowance; CodeOf gives 0 for an answer without an error.
  EXPECT_EQ(send(P::kLogin, R"({"deviceId":"r"})", "", "10.0.0.9"), 0);
  // Ten seconds at one per second is more than enough to let the next login through.
  steady += 10.0;
  EXPECT_EQ(send(P::kLogin, R"({"deviceId":"r"})", "", "10.0.0.1"), 0);
}

}  // namespace
}  // namespace backendtest

namespace backendtest {
namespace {

// Mangled copies of good bodies at every request: each answer is JSON with data or a code, and
// the one player's score and name stay as they were.
TEST_F(ServiceTest, GarbageAtEveryRequestIsAnsweredAndChangesNothing) {
  const std::string t = Login("owner");
  Data(Send(P::kDisplayName, R"({"displayName":"Owner"})", t));
  Data(Send(P::kStatistics, R"({"statistics":[{"name":"DriftScore","value":77}]})", t));
  // One good body for each kind of request. A mangled login can still create an account, but one
  // without a score does not appear on the board, so the final count of one entry holds.
  const std::string good[] = {R"({"deviceId":"abc","deviceModel":"m","createAccount":false})",
                              R"({"statistics":[{"name":"DriftScore","value":5}]})",
                              R"({"statistic":"DriftScore","start":0,"max":10})", R"({"displayName":"Owner"})"};
  const std::string_view paths[] = {P::kLogin, P::kProfile, P::kDisplayName, P::kStatistics, P::kLeaderboard,
                                    P::kAroundPlayer};
  // The fixed seed gives the same 3000 requests on each run, so a failure can be repeated.
  std::mt19937 rng(42);
  for (int i = 0; i < 3000; ++i) {
    // The body is picked apart from the path, so a request often gets a body meant for another
    // one, besides being mangled.
    std::string body = good[rng() % 4];
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = rng() % body.size();
      // Overwrites, removes or inserts one byte. The new byte can be any of 256 values, so NUL and
      // broken UTF-8 come up as well as damaged JSON.
      switch (rng() % 3) {
        case 0: body[at] = static_cast<char>(rng() % 256); break;
        case 1: body.erase(at, 1); break;
        default: body.insert(at, 1, static_cast<char>(rng() % 256)); break;
      }
      // Keeps the body from staying empty, because the next edit takes a remainder by its size and
      // a remainder by zero is undefined.
      if (body.empty()) body = "{";
    }
    // Read-only requests go with the real ticket; writes with none or a forged one.
    const std::string_view path = paths[rng() % 6];
    // A mangled write can still be valid: one digit put in front of the 5 makes 95, which would
    // rightly replace the 77. With the real ticket the check at the end would then fail for no
    // good reason.
    const bool reads = path == P::kProfile || path == P::kLeaderboard || path == P::kAroundPlayer;
    const Response r = Send(path, body, reads ? t : rng() % 2 ? "" : std::string(64, 'b'));
    // With exceptions off, text that is not JSON gives a discarded value instead of a throw, so
    // the assert below can print the body.
    const json answer = json::parse(r.body, nullptr, false);
    ASSERT_FALSE(answer.is_discarded()) << r.body;
    ASSERT_TRUE(answer.contains("error") || answer.contains("data")) << r.body;
  }
  const json page = Data(Send(P::kLeaderboard, R"({"statistic":"DriftScore","start":0,"max":100})", t));
  ASSERT_EQ(page["entries"].size(), 1u);
  EXPECT_EQ(page["entries"][0]["value"], 77);
  EXPECT_EQ(page["entries"][0]["displayName"], "Owner");
}

}  // namespace
}  // namespace backendtest
