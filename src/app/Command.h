#pragma once
// Sub-commands of the `countersteer` executable. Each command's source file registers itself
// with a static CommandRegistration, so adding a command touches no shared file.

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <vector>

namespace app {

// Adds the sub-command to the parser. The returned action runs when the sub-command was
// chosen and gives the process exit code.
using CommandSetup = std::function<std::function<int()>(CLI::App& parent)>;

struct CommandEntry {
  int order;  // position in --help
  CommandSetup setup;
};

std::vector<CommandEntry>& Commands();

struct CommandRegistration {
  CommandRegistration(int order, CommandSetup setup);
};

// Exit codes shared by the sub-commands.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitBadInput = 2;  // bad content, unknown names, bad arguments

}  // namespace app
