#pragma once
// Runs the built `countersteer` executable for the command-line tests.

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

struct CommandRun {
  int code = -1;    // exit code, -1 when it did not exit normally
  std::string out;  // what it wrote to stdout
  std::string err;  // what it wrote to stderr
  std::string all() const { return out + err; }
};

// `env` is put before the command (e.g. "XDG_DATA_HOME=/tmp/x"); `args` after it.
inline CommandRun RunCountersteer(const std::string& args, const std::string& env = "") {
  CommandRun run;
  char errPath[] = "/tmp/countersteer-stderr-XXXXXX";
  const int fd = ::mkstemp(errPath);
  if (fd < 0) return run;
  ::close(fd);
  const std::string command = env + " " + std::string(COUNTERSTEER_BIN) + " " + args + " 2>" + errPath;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::ifstream in(errPath);
  run.err.assign(std::istreambuf_iterator<char>(in), {});
  std::remove(errPath);
  return run;
}
