// The countersteer programs' main: parses the command line and runs the chosen sub-command. In
// `countersteer`, a command another program runs (see Command.h) is handed to that program
// before any parsing, so that program alone reads its options.

#include "app/Command.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace app {

std::vector<CommandEntry>& Commands() {
  static std::vector<CommandEntry> commands;
  return commands;
}

CommandRegistration::CommandRegistration(int order, CommandSetup setup) {
  Commands().push_back({order, std::move(setup)});
}

std::vector<ProgramCommand>& ProgramCommands() {
  static std::vector<ProgramCommand> commands;
  return commands;
}

namespace {
char** g_Argv = nullptr;
}  // namespace

ProgramCommandRegistration::ProgramCommandRegistration(ProgramCommand command) {
  ProgramCommands().push_back(command);
  // Listed in --help among this program's own commands; main hands it on before parsing, so the
  // action only runs should the parser reach it some other way.
  Commands().push_back({command.order, [command](CLI::App& parent) -> std::function<int()> {
                          parent.add_subcommand(command.name, command.description)->allow_extras()->prefix_command();
                          return [command]() { return RunProgram(command, g_Argv); };
                        }});
}

int RunProgram(const ProgramCommand& command, char** argv) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) self = fs::path(argv[0]);
  const fs::path program = self.parent_path() / command.program;
  ::execv(program.c_str(), argv);
  std::cerr << "countersteer: cannot run the " << command.name << " command: " << program.string() << ": "
            << std::strerror(errno) << "\n";
  return kExitFailure;
}

}  // namespace app

int main(int argc, char** argv) {
  app::g_Argv = argv;
  if (argc > 1)
    for (const auto& program : app::ProgramCommands())
      if (program.name == argv[1]) return app::RunProgram(program, argv);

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
