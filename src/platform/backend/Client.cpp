/*
 * Turns each request into a JSON body and a decoder, queues both for the worker thread, and hands
 * the decoded answers back through Poll. The worker takes one job at a time, exchanges it over the
 * connection and queues a closure that already holds the result. m_Mutex guards the two queues,
 * the ticket, the pending count and the stop flag; it is not held during an exchange or a
 * callback.
 */
#include "platform/backend/Client.h"

#include "platform/backend/Protocol.h"

#include <nlohmann/json.hpp>

namespace backend {
namespace {

using nlohmann::json;

// The error of a failed answer, or none when it succeeded; `data` gets its data.
std::optional<Error> Decode(const Response& response, json& data) {
  if (response.status == 0)
    return Error{ErrorCode::kServiceUnavailable, "the back-end server could not be reached or did not answer in time"};
  // With exceptions turned off, an unreadable body gives a discarded value; is_object() is false
  // for it, so it ends as kBadAnswer.
  const json body = json::parse(response.body, nullptr, false);
  if (response.status == 200 && body.is_object() && body.contains("data") && body["data"].is_object()) {
    data = body["data"];
    return std::nullopt;
  }
  if (body.is_object() && body.contains("error") && body["error"].is_object()) {
    const json& e = body["error"];
    // A missing field reads as null here, so it fails the type checks instead of throwing.
    if (e.value("code", json()).is_number_integer() && e.value("message", json()).is_string())
      return Error{e["code"].get<int>(), e["message"].get<std::string>()};
  }
  return Error{ErrorCode::kBadAnswer, "the back-end server answered HTTP " + std::to_string(response.status) +
                                          " with a body this client cannot read"};
}

std::optional<std::string> OptionalString(const json& object, const char* key) {
  auto it = object.find(key);
  // A missing key, a null and a value of another type all count as none.
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Turns an answer into the callback's call: decodes on the worker, delivers on the main thread.
template <class T, class Read>
std::function<std::function<void()>(const Response&)> Decoder(Client::Callback<T> done, Read read) {
  return [done = std::move(done), read](const Response& response) -> std::function<void()> {
    json data;
    std::optional<Error> error = Decode(response, data);
    std::optional<T> value;
    if (!error) {
      try {
        // The readers throw on a missing or mistyped field. A login answered with {"data":{}}
        // fails at "playerId" and reaches the callback as error 2003.
        value = read(data);
      } catch (const std::exception&) {
        error = Error{ErrorCode::kBadAnswer, "the back-end server's answer lacks a field this client needs"};
      }
    }
    // The closure owns copies of the callback and the error, since the response is gone by the
    // time Poll runs it. An empty callback is allowed; its answer still counts as delivered.
    if (error) return [done, e = *error] {
      if (done) done(Result<T>(e));
    };
    return [done, v = std::move(*value)] {
      if (done) done(Result<T>(v));
    };
  };
}

// One row without a required field fails the whole page, not just that row; only the display name
// may be absent.
Leaderboard ReadEntries(const json& data) {
  Leaderboard out;
  for (const json& e : data.at("entries")) {
    out.push_back({e.at("position").get<std::int64_t>(), e.at("playerId").get<std::string>(),
                   OptionalString(e, "displayName"), e.at("value").get<std::int64_t>()});
  }
  return out;
}

}  // namespace

// The thread starts in the last initialiser. m_Worker must stay the last member declared, so that
// the mutex, conditions and queues exist before Work() uses them.
Client::Client(std::unique_ptr<Connection> connection)
    : m_Connection(std::move(connection)), m_Worker([this] { Work(); }) {}

Client::~Client() {
  {
    std::lock_guard lock(m_Mutex);
    // Set under the lock, so the worker cannot check the flag, miss the change and then sleep
    // through the notification.
    m_Stopping = true;
  }
  m_Wake.notify_all();
  // Joined here, while the members Work() uses are still alive.
  m_Worker.join();
}

void Client::Send(std::string_view path, std::string body, bool needsTicket,
                  std::function<std::function<void()>(const Response&)> decode) {
  {
    std::lock_guard lock(m_Mutex);
    // The ticket is left for Work() to fill in when it takes the job. A request queued right
    // behind a login therefore gets that login's ticket.
    m_Jobs.push_back(Job{Request{std::string(path), std::move(body), {}, "local"}, needsTicket, std::move(decode)});
    ++m_Pending;
  }
  m_Wake.notify_one();
}

void Client::Work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(m_Mutex);
      m_Wake.wait(lock, [&] { return m_Stopping || !m_Jobs.empty(); });
      // Checked before taking a job, so requests still queued at shutdown are not sent.
      if (m_Stopping) return;
      job = std::move(m_Jobs.front());
      m_Jobs.pop_front();
      job.request.ticket = m_Ticket;
    }
    std::function<void()> answer;
    if (job.needsTicket && job.request.ticket.empty()) {
      // Shaped like a server's failure so it passes through the same decoder: Decode reads code
      // 2002 from the body and the callback gets that error.
      answer = job.decode(Response{401, json{{"error", {{"code", ErrorCode::kNotLoggedInLocally},
                                                         {"message", "log in first: no login has succeeded yet"}}}}
                                            .dump()});
    } else {
      const Response response = m_Connection->Exchange(job.request);
      // Login is the one request sent with needsTicket false. Its ticket is stored before its
      // answer is queued, so the login callback can already send requests that need it. A failed
      // login leaves the earlier ticket in place.
      if (!job.needsTicket && response.status == 200) {
        const json body = json::parse(response.body, nullptr, false);
        if (body.is_object() && body.contains("data") && body["data"].is_object()) {
          if (auto ticket = OptionalString(body["data"], "sessionTicket")) {
            std::lock_guard lock(m_Mutex);
            m_Ticket = *ticket;
          }
        }
      }
      answer = job.decode(response);
    }
    {
      std::lock_guard lock(m_Mutex);
      m_Answers.push_back(std::move(answer));
    }
    m_Answered.notify_all();
  }
}

int Client::Poll() {
  std::deque<std::function<void()>> ready;
  {
    std::lock_guard lock(m_Mutex);
    // Taking the whole queue under the lock and running it outside lets callbacks call Send, which
    // locks the same mutex. Answers that arrive meanwhile wait for the next Poll.
    ready.swap(m_Answers);
    // Lowered before the callbacks run: with three requests sent and two answered, Pending() is
    // already 1 in the first callback.
    m_Pending -= static_cast<int>(ready.size());
  }
  for (auto& answer : ready) answer();
  return static_cast<int>(ready.size());
}

int Client::Pending() const {
  std::lock_guard lock(m_Mutex);
  return m_Pending;
}

// Only waits; Poll must still be called to run the callback. It returns at once if an answer is
// already queued.
bool Client::WaitForAnswer(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(m_Mutex);
  return m_Answered.wait_for(lock, timeout, [&] { return !m_Answers.empty(); });
}

bool Client::HasTicket() const {
  std::lock_guard lock(m_Mutex);
  return !m_Ticket.empty();
}

void Client::LoginWithDeviceId(const std::string& deviceId, const std::string& deviceModel, bool createAccount,
                               Callback<LoginResult> done) {
  const json body = {{"deviceId", deviceId}, {"deviceModel", deviceModel}, {"createAccount", createAccount}};
  // Bytes that are not valid UTF-8 are replaced, because dump would throw on them by default.
  Send(Protocol::kLogin, body.dump(-1, ' ', false, json::error_handler_t::replace), false,
       Decoder<LoginResult>(std::move(done), [](const json& d) {
         return LoginResult{d.at("playerId").get<std::string>(), d.value("newlyCreated", false)};
       }));
}

void Client::GetProfile(const std::string& playerId, Callback<Profile> done) {
  json body = json::object();
  // Without an id the body is {}, not an empty "playerId".
  if (!playerId.empty()) body["playerId"] = playerId;
  Send(Protocol::kProfile, body.dump(-1, ' ', false, json::error_handler_t::replace), true,
       Decoder<Profile>(std::move(done), [](const json& d) {
         return Profile{d.at("playerId").get<std::string>(), OptionalString(d, "displayName")};
       }));
}

void Client::UpdateDisplayName(const std::string& name, Callback<std::string> done) {
  const json body = {{"displayName", name}};
  Send(Protocol::kDisplayName, body.dump(-1, ' ', false, json::error_handler_t::replace), true,
       Decoder<std::string>(std::move(done), [](const json& d) { return d.at("displayName").get<std::string>(); }));
}

void Client::UpdateStatistic(const std::string& name, std::int64_t value, Callback<std::int64_t> done) {
  // The extra braces make an array of one object: {"statistics":[{"name":"wins","value":5}]}. The
  // reader below takes the answer's first element to match.
  const json body = {{"statistics", {{{"name", name}, {"value", value}}}}};
  Send(Protocol::kStatistics, body.dump(-1, ' ', false, json::error_handler_t::replace), true,
       Decoder<std::int64_t>(std::move(done),
                             [](const json& d) { return d.at("statistics").at(0).at("value").get<std::int64_t>(); }));
}

void Client::GetLeaderboard(const std::string& statistic, std::int64_t start, int max, Callback<Leaderboard> done) {
  const json body = {{"statistic", statistic}, {"start", start}, {"max", max}};
  Send(Protocol::kLeaderboard, body.dump(-1, ' ', false, json::error_handler_t::replace), true,
       Decoder<Leaderboard>(std::move(done), ReadEntries));
}

void Client::GetLeaderboardAroundPlayer(const std::string& statistic, int max, Callback<Leaderboard> done) {
  const json body = {{"statistic", statistic}, {"max", max}};
  Send(Protocol::kAroundPlayer, body.dump(-1, ' ', false, json::error_handler_t::replace), true,
       Decoder<Leaderboard>(std::move(done), ReadEntries));
}

}  // namespace backend
