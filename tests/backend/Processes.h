#pragma once
// Starting the programs the back-end tests need (servers, the countersteer binary) and a free
// loopback port for them.

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace backendtest {

// Starts args[0] (looked up on PATH) with stdout and stderr appended to `output`; -1 on failure.
pid_t Spawn(const std::vector<std::string>& args, const std::filesystem::path& output);
// Runs to the end; the exit code, -1 when it did not exit normally.
int RunToEnd(const std::vector<std::string>& args, const std::filesystem::path& output);
// Waits for a spawned process; its exit code, or -signal when a signal ended it (-1 when it
// cannot be waited for).
int Wait(pid_t pid);
// A TCP port on 127.0.0.1 that was free a moment ago.
int FreePort();

}  // namespace backendtest
