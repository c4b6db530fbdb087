// The countersteer executable: a headless front end to the game and its servers.

#include "app/Command.h"

#include <algorithm>

namespace app {

std::vector<CommandEntry>& Commands() {
  static std::vector<CommandEntry> commands;
  return commands;
}

CommandRegistration::CommandRegistration(int order, CommandSetup setup) {
  Commands().push_back({order, std::move(setup)});
}

}  // namespace app

int main(int argc, char** argv) {
  CLI::App cli{"Countersteer: a car-drifting and racing game, run headless.", "countersteer"};
  cli.require_subcommand(0, 1);
  cli.set_version_flag("--version", std::string("countersteer 0.1"));

  auto entries = app::Commands();
  std::stable_sort(entries.begin(), entries.end(),
                   [](const app::CommandEntry& a, const app::CommandEntry& b) { return a.order < b.order; });
  std::vector<std::pair<CLI::App*, std::function<int()>>> actions;
  for (const auto& entry : entries) {
    const std::size_t before = cli.get_subcommands({}).size();
    auto action = entry.setup(cli);
    auto subs = cli.get_subcommands({});
    if (subs.size() > before) actions.emplace_back(subs.back(), std::move(action));
  }

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = cli.exit(e);
    return code == 0 ? 0 : app::kExitBadInput;
  }
  for (auto& [sub, action] : actions) {
    if (sub->parsed()) return action();
  }
  std::cout << cli.help();
  return app::kExitOk;
}
