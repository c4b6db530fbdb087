#pragma once
// The back-end's requests: every one is a POST of a JSON object to its path, answered with a
// JSON object. The whole table, with each request's fields and error codes, is in
// docs/backend.md; this header names the paths and the ticket header once for the server and
// both clients.
//
// Success: HTTP 200, {"data": {...}}. Failure: an HTTP 4xx/5xx status and
// {"error": {"code": N, "message": "..."}} (codes in Errors.h).

#include <string_view>

namespace backend::Protocol {

constexpr std::string_view kLogin = "/v1/login";                 // {"deviceId","deviceModel","createAccount"}
constexpr std::string_view kProfile = "/v1/profile";             // {} or {"playerId"}
constexpr std::string_view kDisplayName = "/v1/display-name";    // {"displayName"}
constexpr std::string_view kStatistics = "/v1/statistics";       // {"statistics":[{"name","value"}]}
constexpr std::string_view kLeaderboard = "/v1/leaderboard";     // {"statistic","start","max"}
constexpr std::string_view kAroundPlayer = "/v1/leaderboard/around-player";  // {"statistic","max"}

// The session ticket travels in this header on every request but login.
constexpr std::string_view kTicketHeader = "X-Session-Ticket";

constexpr int kMaxPageSize = 100;

}  // namespace backend::Protocol
