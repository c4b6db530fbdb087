#pragma once
// The game's back-end client: login with the device id, profile, display name, statistics and
// leaderboards, over a Connection (embedded or HTTP).
//
// Contract:
// - Every request answers exactly once, never during the call that sent it: its callback runs
//   from Poll(), which the engine's back-end pump calls on the main thread once a frame. The
//   answer is either the value or an Error {code, message}.
// - Requests go out one after the other on the client's own worker thread, in the order they
//   were made; a slow or lost server delays only that thread, and a lost server answers
//   kServiceUnavailable within the connection's timeouts.
// - The login's session ticket is kept here and sent with every later request; a request that
//   needs one before any login succeeded is answered kNotLoggedInLocally without being sent.
// - Destroying the client waits for the request being sent (bounded by the timeouts) and
//   drops every answer not yet delivered: their callbacks never run.
// - Callbacks may send new requests.

#include "platform/backend/Connection.h"
#include "platform/backend/Errors.h"
#include "platform/backend/Records.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

namespace backend {

// A value or the error that stopped it.
template <class T>
class Result {
 public:
  Result(T value) : m_Value(std::move(value)) {}
  Result(Error error) : m_Value(std::move(error)) {}
  bool Ok() const { return m_Value.index() == 0; }
  const T& Value() const { return std::get<0>(m_Value); }
  const Error& GetError() const { return std::get<1>(m_Value); }

 private:
  std::variant<T, Error> m_Value;
};

class Client {
 public:
  template <class T>
  using Callback = std::function<void(const Result<T>&)>;

  explicit Client(std::unique_ptr<Connection> connection);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  void LoginWithDeviceId(const std::string& deviceId, const std::string& deviceModel, bool createAccount,
                         Callback<LoginResult> done);
  // The logged-in player's profile; `playerId` must be that player's (the server refuses others).
  void GetProfile(const std::string& playerId, Callback<Profile> done);
  void UpdateDisplayName(const std::string& name, Callback<std::string> done);
  // Answers the value the server keeps (the larger of the stored and the sent one).
  void UpdateStatistic(const std::string& name, std::int64_t value, Callback<std::int64_t> done);
  // `start` counts from 0; `max` is 1 to 100.
  void GetLeaderboard(const std::string& statistic, std::int64_t start, int max, Callback<Leaderboard> done);
  void GetLeaderboardAroundPlayer(const std::string& statistic, int max, Callback<Leaderboard> done);

  // Runs the callbacks of the answers that arrived; answers how many ran. Main thread only.
  int Poll();
  // Requests sent but not yet delivered by Poll.
  int Pending() const;
  // Blocks until an answer is ready to deliver or the time passed (tests and commands that
  // have no frame loop); answers whether one is ready.
  bool WaitForAnswer(std::chrono::milliseconds timeout) const;

  bool HasTicket() const;
  std::string Describe() const { return m_Connection->Describe(); }

 private:
  struct Job {
    Request request;
    bool needsTicket = true;
    // Runs on the worker with the answer; gives what Poll will run.
    std::function<std::function<void()>(const Response&)> decode;
  };
  void Send(std::string_view path, std::string body, bool needsTicket,
            std::function<std::function<void()>(const Response&)> decode);
  void Work();

  std::unique_ptr<Connection> m_Connection;
  mutable std::mutex m_Mutex;
  mutable std::condition_variable m_Wake;
  mutable std::condition_variable m_Answered;
  std::deque<Job> m_Jobs;
  std::deque<std::function<void()>> m_Answers;
  std::string m_Ticket;
  int m_Pending = 0;
  bool m_Stopping = false;
  std::thread m_Worker;
};

}  // namespace backend
