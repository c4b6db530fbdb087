/*
 * Thin wrappers that let the back-end tests start programs with a log file, wait for them and get
 * a free port, leaving the work itself to testsupport.
 */
#include "backend/Processes.h"

#include "support/ChildProcess.h"
#include "support/FreePort.h"

namespace backendtest {

pid_t Spawn(const std::vector<std::string>& args, const std::filesystem::path& output) {
  if (args.empty()) return -1;
  return testsupport::Spawn(args.front(), {args.begin() + 1, args.end()}, testsupport::SpawnOptions{{}, output, {}, true});
}

int RunToEnd(const std::vector<std::string>& args, const std::filesystem::path& output) {
  const pid_t pid = Spawn(args, output);
  if (pid < 0) return -1;
  const int code = testsupport::Wait(pid);
  // Folds a negative result into -1, so a program killed by signal 9 gives -1 here and not -9.
  return code < 0 ? -1 : code;
}

int FreePort() { return testsupport::FreeTcpPort(); }

int Wait(pid_t pid) { return testsupport::Wait(pid); }

}  // namespace backendtest
