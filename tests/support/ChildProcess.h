#pragma once
// Programs a test starts (the countersteer binary's relay, back-end or headless players, a
// server): fork and exec with extra environment and an output file, wait with or without a
// bound, and a handle that stops its process when the test leaves, passed or failed.

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

struct SpawnOptions {
  // Set in the child before it starts (NAME, value).
  std::vector<std::pair<std::string, std::string>> env;
  // stdout is appended to this file, and stderr too unless `errors` names another; empty: the
  // test's own.
  std::filesystem::path output;
  std::filesystem::path errors;
  // Looked up on PATH when the program has no slash.
  bool searchPath = false;
};

// Starts program with args (program is argv[0]); -1 when the fork fails. A program that cannot
// be run exits 127.
inline pid_t Spawn(const std::string& program, const std::vector<std::string>& args, const SpawnOptions& options = {}) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  for (const auto& [name, value] : options.env) ::setenv(name.c_str(), value.c_str(), 1);
  const auto redirect = [](const std::filesystem::path& file, int target) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return;
    ::dup2(fd, target);
    ::close(fd);
  };
  if (!options.output.empty()) redirect(options.output, 1);
  const std::filesystem::path& errors = options.errors.empty() ? options.output : options.errors;
  if (!errors.empty()) redirect(errors, 2);
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (options.searchPath)
    ::execvp(program.c_str(), argv.data());
  else
    ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

// The exit code of a finished process from its wait status; -signal when a signal ended it.
inline int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return -1;
}

// Waits for the process to end: its exit code (see ExitCodeOf), -1 when it cannot be waited for.
inline int Wait(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return ExitCodeOf(status);
}

// Waits at most `bound`: the exit code, or none while it still runs.
inline std::optional<int> WaitFor(pid_t pid, std::chrono::milliseconds bound) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (true) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return ExitCodeOf(status);
    if (done < 0) return -1;
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// A started process, stopped (SIGTERM, then waited for) when the handle goes, unless it was
// waited for already.
class Child {
 public:
  Child(const std::string& program, const std::vector<std::string>& args, const SpawnOptions& options = {})
      : m_Pid(Spawn(program, args, options)) {}
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return m_Pid; }
  bool Started() const { return m_Pid > 0; }
  // The exit code once it ended within `bound`; none while it runs.
  std::optional<int> WaitFor(std::chrono::milliseconds bound) {
    if (m_Pid <= 0) return m_Code;
    m_Code = testsupport::WaitFor(m_Pid, bound);
    if (m_Code) m_Pid = -1;
    return m_Code;
  }
  // Sends the signal (SIGTERM by default) and waits: the exit code.
  int Stop(int signal = SIGTERM) {
    if (m_Pid <= 0) return m_Code.value_or(-1);
    ::kill(m_Pid, signal);
    m_Code = Wait(m_Pid);
    m_Pid = -1;
    return *m_Code;
  }

 private:
  pid_t m_Pid;
  std::optional<int> m_Code;
};

}  // namespace testsupport
