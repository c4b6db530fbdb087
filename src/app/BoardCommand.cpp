// `countersteer board`: prints the top of a leaderboard, from the game's own embedded back-end
// (the default profile's) or from a `countersteer backend` server.

#include "app/Command.h"
#include "platform/backend/BackendService.h"
#include "platform/backend/HttpConnection.h"
#include "platform/backend/service/DisplayName.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <iostream>

namespace app {
namespace {

struct BoardArgs {
  std::string backend;
  std::string statistic = "DriftScore";
  int top = 10;
  bool json = false;
};

// Sends nothing more once an answer failed; waits for each answer in turn (no frame loop here).
template <class T>
std::optional<T> Await(backend::Client& client, std::optional<backend::Result<T>>& slot) {
  // The slot is filled by the request's callback, so it is tested again after each Poll. With 400
  // rounds of up to 50 ms, an unanswered request is given up after about 20 seconds.
  for (int i = 0; i < 400 && !slot; ++i) {
    client.WaitForAnswer(std::chrono::milliseconds(50));
    client.Poll();
  }
  if (!slot) {
    std::cerr << "countersteer board: the back-end did not answer\n";
    return std::nullopt;
  }
  // A timeout and an error answer both return nullopt, but only the error leaves the slot filled,
  // so a caller can still tell them apart.
  if (!slot->Ok()) {
    std::cerr << "countersteer board: " << slot->GetError().Report() << "\n";
    return std::nullopt;
  }
  return slot->Value();
}

int RunBoard(const BoardArgs& args) {
  // Declared before the scope that refers to it, so that the scope is destroyed first on every
  // return.
  engine::GameContext context;
  engine::ContextScope scope(context);
  engine::Log::SetPrintLevel(engine::LogLevel::Warning);
  context.Emplace<engine::Prefs>(engine::Prefs::ProfilePath("default"));
  backend::BackendService& service = context.Get<backend::BackendService>();
  // Without --backend the short circuit skips UseHttp and the service stays on its embedded
  // back-end. The client is fetched only after this choice.
  if (!args.backend.empty() && !service.UseHttp(args.backend)) {
    std::cerr << "countersteer board: --backend must be http[s]://host:port, not \"" << args.backend << "\"\n";
    return kExitBadInput;
  }
  backend::Client& client = service.GetClient();

  // The callback writes to this local by reference, so it is declared outside the call and
  // outlives the wait below. The board is requested only once the login has succeeded.
  std::optional<backend::Result<backend::LoginResult>> login;
  client.LoginWithDeviceId(service.DeviceId(), service.DeviceModel(), true, [&](const auto& r) { login = r; });
  if (!Await(client, login)) return kExitFailure;
  std::optional<backend::Result<backend::Leaderboard>> page;
  client.GetLeaderboard(args.statistic, 0, args.top, [&](const auto& r) { page = r; });
  auto board = Await(client, page);
  // An unknown statistic is the user's mistake and exits with 2; other errors exit with 1. A
  // timeout leaves page empty, so it is tested before its error is read.
  if (!board) return page && !page->Ok() && page->GetError().code == backend::ErrorCode::kUnknownStatistic
                         ? kExitBadInput
                         : kExitFailure;

  if (args.json) {
    nlohmann::json out = {{"statistic", args.statistic}, {"backend", client.Describe()}, {"entries", nlohmann::json::array()}};
    for (const auto& e : *board) {
      // Positions count from 0 and ranks from 1, so position 0 is printed as rank 1 here and in
      // the table.
      nlohmann::json row = {{"rank", e.position + 1}, {"playerId", e.playerId}, {"value", e.value}};
      // A player without a name gets an explicit null, so scripts find the displayName key in
      // every row.
      row["displayName"] = e.displayName ? nlohmann::json(*e.displayName) : nlohmann::json(nullptr);
      out["entries"].push_back(std::move(row));
    }
    // With the replace handler, invalid UTF-8 in a name becomes a replacement character; the
    // default handler would throw and lose the whole output.
    std::cout << out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return kExitOk;
  }
  std::cout << fmt::format("{0} on {1}: top {2}\n", args.statistic, client.Describe(), args.top);
  if (board->empty()) std::cout << "  (no scores yet)\n";
  for (const auto& e : *board) {
    // Only the table passes names through PlainName; the JSON output carries them as received.
    const std::string name = e.displayName ? backend::PlainName(*e.displayName) : "<no name>";
    std::cout << fmt::format("{0:>5}  {1:<25}  {2:>12}  {3}\n", e.position + 1, name, e.value, e.playerId);
  }
  return kExitOk;
}

CommandRegistration boardCommand(45, [](CLI::App& parent) {
  auto* cmd = parent.add_subcommand("board", "Print the top of a leaderboard (for scripts: --json)");
  auto args = std::make_shared<BoardArgs>();
  cmd->add_option("--backend", args->backend,
                  "URL of a `countersteer backend` server, http://host:port (default: the game's embedded back-end)");
  cmd->add_option("--statistic", args->statistic, "Statistic of the board")->capture_default_str();
  // The range is enforced during parsing, so RunBoard gets 1 to 100 from here and does not check
  // it again.
  cmd->add_option("--top", args->top, "Number of entries, 1 to 100")->check(CLI::Range(1, 100))->capture_default_str();
  cmd->add_flag("--json", args->json, "Print one JSON object");
  return [args]() -> int { return RunBoard(*args); };
});

}  // namespace
}  // namespace app
