/*
 * Takes a request from its path to a JSON answer. Handle wraps Dispatch, which finds the route,
 * applies the limits, parses the body and turns the ticket into an account before it calls the
 * handler. Handlers check their fields, throw a Refusal when one is wrong, and otherwise call the
 * store and wrap the result with Data. Handle turns whatever was thrown into an error answer, so
 * handlers never build one themselves.
 */
#include "platform/backend/service/Service.h"

#include "platform/backend/Errors.h"
#include "platform/backend/Protocol.h"
#include "platform/backend/service/DisplayName.h"
#include "platform/backend/service/Secrets.h"
#include "platform/engine/Log.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <limits>
#include <optional>

namespace backend {
namespace {

using nlohmann::json;
namespace Code = ErrorCode;

// Codes without a case of their own, such as kInvalidRequest or kValueOutOfRange, answer 400. A
// new code that needs another status must be added here.
int StatusOf(int code) {
  switch (code) {
    case Code::kNotLoggedIn: return 401;
    case Code::kNotAllowed: return 403;
    case Code::kNotFound: return 404;
    case Code::kNameNotAvailable: return 409;
    case Code::kBodyTooLarge: return 413;
    case Code::kRateLimited: return 429;
    case Code::kInternal: return 500;
    default: return 400;
  }
}

Response Data(json data) {
  json body = {{"data", std::move(data)}};
  // By default dump throws on text that is not valid UTF-8; with replace it writes a replacement
  // character instead.
  return {200, body.dump(-1, ' ', false, json::error_handler_t::replace)};
}

// A request refused with a code; thrown by the checks so a handler reads as its happy path.
struct Refusal {
  int code;
  std::string message;
};

// An absent field and an explicit null look the same to the caller. The result refers into body or
// to the shared static null, so body must outlive it.
const json& Field(const json& body, const char* name) {
  static const json kNone;
  auto it = body.find(name);
  return it == body.end() ? kNone : *it;
}

std::string RequireString(const json& body, const char* name) {
  const json& v = Field(body, name);
  if (!v.is_string()) throw Refusal{Code::kInvalidRequest, std::string("\"") + name + "\" must be a string"};
  return v.get<std::string>();
}

std::int64_t RequireInt(const json& body, const char* name) {
  const json& v = Field(body, name);
  if (!v.is_number_integer())
    throw Refusal{Code::kInvalidRequest, std::string("\"") + name + "\" must be an integer"};
  // An integer from 2^63 up is parsed as unsigned, and a plain cast would make it negative.
  // Clamping keeps it large, so 9223372036854775808 becomes 9223372036854775807 and the callers'
  // range checks see a high value.
  if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return std::numeric_limits<std::int64_t>::max();
  return v.get<std::int64_t>();
}

int PageSize(const json& body) {
  const std::int64_t max = RequireInt(body, "max");
  if (max < 1 || max > Protocol::kMaxPageSize)
    throw Refusal{Code::kInvalidArgument, "\"max\" must be from 1 to 100"};
  // The range check above makes the narrowing to int lossless.
  return static_cast<int>(max);
}

json EntriesJson(const Leaderboard& board) {
  json list = json::array();
  for (const auto& e : board) {
    json item = {{"position", e.position}, {"playerId", e.playerId}, {"value", e.value}};
    // A player without a name gets no displayName key at all, rather than a null.
    if (e.displayName) item["displayName"] = *e.displayName;
    list.push_back(std::move(item));
  }
  return list;
}

}  // namespace

// What a handler gets to see of a request: the parsed object and the player, but neither the
// ticket nor the address.
struct Service::Call {
  json body;
  std::int64_t account = 0;  // the ticket's player; 0 for login
};

// The limiters read m_Config because config has already been moved from. This relies on m_Config
// being declared before them in the class.
Service::Service(Store& store, ServiceConfig config)
    : m_Store(store), m_Config(std::move(config)), m_ByTicket(m_Config.perTicket), m_ByAddress(m_Config.perAddress) {
  // Ticket expiry is reckoned in wall time. The rate limits use the steady clock, which does not
  // jump when the system time is set.
  m_WallSeconds = [] {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  };
  m_SteadySeconds = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
}

// The clocks are replaced without a lock, so this must happen before other threads call Handle.
void Service::SetClocks(std::function<std::int64_t()> wallSeconds, std::function<double()> steadySeconds) {
  m_WallSeconds = std::move(wallSeconds);
  m_SteadySeconds = std::move(steadySeconds);
}

Response Service::ErrorResponse(int code, const std::string& message) {
  json body = {{"error", {{"code", code}, {"message", message}}}};
  // Handle calls this from its catch blocks, where another exception would escape to the caller;
  // replacing bad UTF-8 avoids one from dump.
  return {StatusOf(code), body.dump(-1, ' ', false, json::error_handler_t::replace)};
}

// A Refusal is not a std::exception and needs its own catch. Refusals are ordinary answers and go
// unlogged; for other exceptions the detail goes to the log and the client gets only a general
// message.
Response Service::Handle(const Request& request) {
  try {
    return Dispatch(request);
  } catch (const Refusal& refusal) {
    return ErrorResponse(refusal.code, refusal.message);
  } catch (const std::exception& e) {
    engine::Log::Error("backend: {0} failed in the store: {1}", request.path, e.what());
    return ErrorResponse(Code::kInternal, "the server could not complete the request; nothing was changed");
  }
}

// The checks run from cheap to costly: path, address limit and body size come before the JSON is
// parsed, and the ticket is looked up last. A request that fails a later check has still used up
// one of its address's tokens.
Response Service::Dispatch(const Request& request) {
  using Handler = Response (Service::*)(const Call&);
  struct Route {
    std::string_view path;
    Handler handler;
    bool needsTicket;
  };
  // A new request needs a row here. A handler whose row says false runs with account 0, so it must
  // not use call.account.
  static constexpr Route kRoutes[] = {
      {Protocol::kLogin, &Service::Login, false},
      {Protocol::kProfile, &Service::GetProfile, true},
      {Protocol::kDisplayName, &Service::UpdateDisplayName, true},
      {Protocol::kStatistics, &Service::UpdateStatistics, true},
      {Protocol::kLeaderboard, &Service::GetLeaderboard, true},
      {Protocol::kAroundPlayer, &Service::GetAroundPlayer, true},
  };
  const Route* route = nullptr;
  for (const auto& r : kRoutes)
    if (r.path == request.path) route = &r;
  if (!route) throw Refusal{Code::kNotFound, "no such request"};

  const double now = m_SteadySeconds();
  if (!m_ByAddress.Allow(request.address, now)) throw Refusal{Code::kRateLimited, "too many requests; wait and retry"};
  if (request.body.size() > m_Config.maxBodyBytes) throw Refusal{Code::kBodyTooLarge, "the request body is too large"};

  Call call;
  // With exceptions turned off, bad JSON yields a discarded value, which is answered as an invalid
  // request and not as an internal error.
  call.body = json::parse(request.body, nullptr, false);
  if (call.body.is_discarded() || !call.body.is_object())
    throw Refusal{Code::kInvalidRequest, "the body must be a JSON object in UTF-8"};

  if (route->needsTicket) {
    const std::string& t = request.ticket;
    // Tickets are made by RandomHex(32), hence 64 lower-case digits. Anything else skips the hash
    // and the store and gets the same answer as an unknown ticket.
    const bool wellFormed = t.size() == 64 && t.find_first_not_of("0123456789abcdef") == std::string::npos;
    std::optional<std::int64_t> account;
    if (wellFormed) account = m_Store.AccountOfTicket(Sha256Hex(t), m_WallSeconds());
    if (!account) throw Refusal{Code::kNotLoggedIn, "log in first: the session ticket is missing, unknown or expired"};
    // The bucket belongs to the account number, so a player holding several tickets shares one
    // allowance among them.
    if (!m_ByTicket.Allow(std::to_string(*account), now))
      throw Refusal{Code::kRateLimited, "too many requests; wait and retry"};
    call.account = *account;
  }
  return (this->*route->handler)(call);
}

Response Service::Login(const Call& call) {
  const std::string deviceId = RequireString(call.body, "deviceId");
  if (!IsValidDeviceId(deviceId))
    throw Refusal{Code::kInvalidDeviceId, "the device id must be 1 to 128 printable ASCII characters"};
  const json& model = Field(call.body, "deviceModel");
  if (!model.is_null() && !model.is_string()) throw Refusal{Code::kInvalidRequest, "\"deviceModel\" must be a string"};
  const json& createField = Field(call.body, "createAccount");
  if (!createField.is_null() && !createField.is_boolean())
    throw Refusal{Code::kInvalidRequest, "\"createAccount\" must be true or false"};
  // A missing or null createAccount means true; only an explicit false keeps an unknown device
  // from getting an account.
  const bool create = createField.is_null() || createField.get<bool>();

  auto account = m_Store.LoginDevice(DeviceKey(deviceId), create);
  if (!account) throw Refusal{Code::kNotFound, "no account for this device"};
  // The plain ticket leaves only in this answer; the store is given its hash, which Dispatch
  // computes again on each later request.
  const std::string ticket = RandomHex(32);
  const std::int64_t now = m_WallSeconds();
  // The increment is atomic, so of several logins at once just one sees a given multiple of 1024.
  // Refused logins never get here and do not count.
  if (++m_Logins % 1024 == 0) m_Store.PruneTickets(now);
  m_Store.AddTicket(Sha256Hex(ticket), account->number, now + m_Config.ticketSeconds);
  if (account->created) engine::Log::Info("backend: new player {0}", MaskId(account->playerId));
  return Data({{"playerId", account->playerId}, {"sessionTicket", ticket}, {"newlyCreated", account->created}});
}

Response Service::GetProfile(const Call& call) {
  const json& asked = Field(call.body, "playerId");
  if (!asked.is_null() && !asked.is_string()) throw Refusal{Code::kInvalidRequest, "\"playerId\" must be a string"};
  auto account = m_Store.AccountByNumber(call.account);
  // A ticket can still be accepted when its account no longer exists; the client is then told to
  // log in again.
  if (!account) throw Refusal{Code::kNotLoggedIn, "log in first: the account of this ticket is gone"};
  // Naming a player is optional, and the id can only confirm the ticket's own player, not choose
  // another.
  if (asked.is_string() && asked.get<std::string>() != account->playerId)
    throw Refusal{Code::kNotAllowed, "a profile can be read only by its own player"};
  json data = {{"playerId", account->playerId}};
  if (account->displayName) data["displayName"] = *account->displayName;
  return Data(std::move(data));
}

Response Service::UpdateDisplayName(const Call& call) {
  const std::string name = RequireString(call.body, "displayName");
  if (!IsValidDisplayName(name))
    throw Refusal{Code::kInvalidDisplayName,
                  "a display name is 3 to 25 letters, digits, spaces or _-.'!?#&() with no space at either end"};
  // Whether the name is free is learned from the write itself. A separate look beforehand could be
  // overtaken by another request.
  if (m_Store.SetDisplayName(call.account, name) == NameResult::Taken)
    throw Refusal{Code::kNameNotAvailable, "the display name is taken by another player"};
  return Data({{"displayName", name}});
}

Response Service::UpdateStatistics(const Call& call) {
  const json& list = Field(call.body, "statistics");
  if (!list.is_array() || list.empty() || list.size() > 16)
    throw Refusal{Code::kInvalidRequest, "\"statistics\" must be a list of 1 to 16 {\"name\", \"value\"}"};
  // The whole list is checked before the first score is submitted, so a bad third item leaves the
  // first two unsent.
  std::vector<std::pair<std::string, std::int64_t>> checked;
  for (const json& item : list) {
    if (!item.is_object()) throw Refusal{Code::kInvalidRequest, "each statistic must be {\"name\", \"value\"}"};
    const std::string name = RequireString(item, "name");
    const std::int64_t value = RequireInt(item, "value");
    const StatisticRule* rule = m_Config.Statistic(name);
    if (!rule) throw Refusal{Code::kUnknownStatistic, "no such statistic"};
    // Both bounds are allowed: for a range of 0 to 100, the values 0 and 100 pass while -1 and 101
    // are refused.
    if (value < rule->min || value > rule->max)
      throw Refusal{Code::kValueOutOfRange,
                    "the value of " + name + " must be from " + std::to_string(rule->min) + " to " +
                        std::to_string(rule->max)};
    checked.emplace_back(name, value);
  }
  json kept = json::array();
  // The answer carries what SubmitScore returns, not the value sent. A name listed twice is
  // submitted twice, in list order.
  for (const auto& [name, value] : checked)
    kept.push_back({{"name", name}, {"value", m_Store.SubmitScore(call.account, name, value)}});
  return Data({{"statistics", std::move(kept)}});
}

// Fields are checked in the order statistic, start, max, so the first bad one decides the error
// code.
Response Service::GetLeaderboard(const Call& call) {
  const std::string statistic = RequireString(call.body, "statistic");
  if (!m_Config.Statistic(statistic)) throw Refusal{Code::kUnknownStatistic, "no such statistic"};
  const std::int64_t start = RequireInt(call.body, "start");
  if (start < 0) throw Refusal{Code::kInvalidArgument, "\"start\" must be 0 or more"};
  const int max = PageSize(call.body);
  return Data({{"entries", EntriesJson(m_Store.Page(statistic, start, max))}});
}

Response Service::GetAroundPlayer(const Call& call) {
  const std::string statistic = RequireString(call.body, "statistic");
  if (!m_Config.Statistic(statistic)) throw Refusal{Code::kUnknownStatistic, "no such statistic"};
  const int max = PageSize(call.body);
  // The player is the ticket's; a playerId in the body is not read.
  return Data({{"entries", EntriesJson(m_Store.Around(statistic, call.account, max))}});
}

}  // namespace backend
