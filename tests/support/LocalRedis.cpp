/*
 * Runs a private redis-server for the tests: the constructor makes a temporary folder, picks a
 * port and starts the process, and the destructor kills it and removes the folder. The port and
 * folder are kept across Stop and Start, so a test can restart the server at the same address.
 */
#include "support/LocalRedis.h"

#include "support/FreePort.h"

#include <hiredis.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

LocalRedis::LocalRedis() {
  if (!std::filesystem::exists("/usr/bin/redis-server")) {
    m_Unavailable = "redis-server is not installed (scripts/bootstrap installs it)";
    return;
  }
  std::string dir = (std::filesystem::temp_directory_path() / "cs-redis-XXXXXX").string();
  if (!mkdtemp(dir.data())) {
    m_Unavailable = "cannot make a temporary folder";
    return;
  }
  m_Dir = dir;
  m_Port = FreeTcpPort();
  if (!Start()) m_Unavailable = "redis-server did not start (see " + (m_Dir / "redis.log").string() + ")";
}

LocalRedis::~LocalRedis() {
  Stop();
  std::error_code ignored;
  // The server is gone by now and cannot write into the folder any more. The error_code form does
  // not throw, which matters in a destructor.
  if (!m_Dir.empty()) std::filesystem::remove_all(m_Dir, ignored);
}

void LocalRedis::Stop() {
  if (m_Pid <= 0) return;
  kill(m_Pid, SIGKILL);
  // Reaps the killed process so that it leaves no zombie; resetting the pid then makes another
  // Stop do nothing.
  waitpid(m_Pid, nullptr, 0);
  m_Pid = -1;
}

bool LocalRedis::Start() {
  Stop();
  const std::vector<std::string> args = {"redis-server", "--port", std::to_string(m_Port), "--bind", "127.0.0.1",
                                         "--save", "", "--appendonly", "no", "--dir", m_Dir.string()};
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string log = (m_Dir / "redis.log").string();
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // Must follow the open above: stderr becomes a copy of stdout, which by then is the log file.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int rc = posix_spawnp(&m_Pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    m_Pid = -1;
    return false;
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    redisContext* c = redisConnect("127.0.0.1", m_Port);
    if (c && !c->err) {
      auto* reply = static_cast<redisReply*>(redisCommand(c, "PING"));
      // An accepted connection is not enough; the server counts as started only once PING gets a
      // status reply.
      const bool ok = reply && reply->type == REDIS_REPLY_STATUS;
      if (reply) freeReplyObject(reply);
      redisFree(c);
      if (ok) return true;
    } else if (c) {
      redisFree(c);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void LocalRedis::Flush() {
  redisContext* c = redisConnect("127.0.0.1", m_Port);
  if (!c) return;
  if (auto* reply = static_cast<redisReply*>(redisCommand(c, "FLUSHALL"))) freeReplyObject(reply);
  redisFree(c);
}

}  // namespace testsupport
