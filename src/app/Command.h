#pragma once
// Sub-commands of the `countersteer` executable. Each command's source file registers itself
// with a static CommandRegistration, so adding a command touches no shared file.
//
// The commands live in three programs that share this registry and main: `countersteer` (the
// headless commands), `countersteer-play` (the window front end: SDL2, OpenGL, OpenAL, Dear
// ImGui) and `countersteer-backend` (the back-end server with its PostgreSQL and Redis
// clients), so that a headless race loads none of the window's or the database clients'
// libraries. `countersteer` lists the other programs' commands (ProgramCommandRegistration)
// and, when one of them is asked for, replaces itself with that program (exec) on the same
// command line: the user types `countersteer play` and gets the same options, help, output,
// exit code and process as before.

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

// A sub-command another program runs: its name, its line in --help, and the program's file
// name, looked up in the folder of the running executable.
struct ProgramCommand {
  int order;  // position in --help
  std::string name;
  std::string description;
  std::string program;
};

std::vector<ProgramCommand>& ProgramCommands();

struct ProgramCommandRegistration {
  explicit ProgramCommandRegistration(ProgramCommand command);
};

// Replaces this process with the command's program, passing argv on as it stands; answers
// (kExitFailure, having said why on stderr) only when the program cannot be run.
int RunProgram(const ProgramCommand& command, char** argv);

// Exit codes shared by the sub-commands.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitBadInput = 2;  // bad content, unknown names, bad arguments

}  // namespace app
