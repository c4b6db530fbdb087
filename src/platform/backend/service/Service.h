#pragma once
// The back-end's request handling, whatever carries the requests: the HTTP server and the
// game's embedded back-end both hand each request to Handle and send back what it answers.
//
// Contract:
// - Handle never throws and is safe to call from several threads at once.
// - Every request but login must carry a live session ticket; the player is always the
//   ticket's, never one named in the body.
// - A request is checked whole before anything is stored: an error answer means nothing
//   changed. Error answers never repeat the device id or the ticket they were sent.
// - docs/backend.md lists the requests, their fields and their error codes.

#include "platform/backend/service/RateLimiter.h"
#include "platform/backend/service/ServiceConfig.h"
#include "platform/backend/service/Store.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace backend {

struct Request {
  std::string path;
  std::string body;     // JSON text
  std::string ticket;   // the session-ticket header; empty when none
  std::string address;  // the client's address, for the per-address limit
};

struct Response {
  int status = 200;
  std::string body;  // JSON text: {"data": ...} or {"error": {"code", "message"}}
};

class Service {
 public:
  Service(Store& store, ServiceConfig config);

  Response Handle(const Request& request);

  const ServiceConfig& Config() const { return m_Config; }
  Store& GetStore() { return m_Store; }

  // Clocks, replaceable by tests: wall seconds (ticket expiry) and steady seconds (rate limits).
  void SetClocks(std::function<std::int64_t()> wallSeconds, std::function<double()> steadySeconds);

  // The answer for an error code, as Handle would give it; the HTTP server uses it for
  // requests it refuses before Handle (an oversized body, an unknown path).
  static Response ErrorResponse(int code, const std::string& message);

 private:
  struct Call;
  Response Dispatch(const Request& request);
  Response Login(const Call& call);
  Response GetProfile(const Call& call);
  Response UpdateDisplayName(const Call& call);
  Response UpdateStatistics(const Call& call);
  Response GetLeaderboard(const Call& call);
  Response GetAroundPlayer(const Call& call);

  Store& m_Store;
  ServiceConfig m_Config;
  RateLimiter m_ByTicket;
  RateLimiter m_ByAddress;
  std::function<std::int64_t()> m_WallSeconds;
  std::function<double()> m_SteadySeconds;
  std::atomic<std::uint64_t> m_Logins{0};  // every 1024th login prunes expired tickets
};

}  // namespace backend
