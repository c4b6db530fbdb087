#pragma once
// A real redis-server for tests, started on a free loopback port in a temporary folder and
// killed (the folder removed) when the object dies. Unavailable() says why it could not start
// (redis-server not installed: scripts/bootstrap installs it); tests then skip.

#include "support/FreePort.h"  // FreeTcpPort, for the tests that start servers beside it

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace testsupport {

class LocalRedis {
 public:
  LocalRedis();
  ~LocalRedis();
  LocalRedis(const LocalRedis&) = delete;
  LocalRedis& operator=(const LocalRedis&) = delete;

  const std::string& Unavailable() const { return m_Unavailable; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(m_Port); }
  std::string Url() const { return "redis://" + Address(); }
  int Port() const { return m_Port; }
  // Kills the server (its data goes: nothing is saved).
  void Stop();
  // Starts it again, empty, on the same port; false when it did not answer.
  bool Start();
  void Flush();

 private:
  std::filesystem::path m_Dir;
  std::string m_Unavailable;
  int m_Port = 0;
  pid_t m_Pid = -1;
};


}  // namespace testsupport
