#include "backend/LocalServers.h"

#include "backend/Processes.h"

#include <hiredis.h>
#include <pqxx/pqxx>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

extern char** environ;

namespace backendtest {
namespace {

const std::filesystem::path kPgBin = "/usr/lib/postgresql/15/bin";

}  // namespace

LocalServers::LocalServers() {
  if (!std::filesystem::exists(kPgBin / "initdb") || !std::filesystem::exists("/usr/bin/redis-server")) {
    m_Unavailable = "PostgreSQL 15 or redis-server is not installed (scripts/bootstrap installs them)";
    return;
  }
  if (geteuid() == 0) {
    for (const char* user : {"postgres", "nobody"}) {
      if (passwd* pw = getpwnam(user)) {
        m_RunAs = user;
        std::filesystem::permissions(m_Dir.Path(), std::filesystem::perms::all);
        if (chown(m_Dir.Path().c_str(), pw->pw_uid, pw->pw_gid) != 0) m_RunAs.clear();
        break;
      }
    }
    if (m_RunAs.empty()) {
      m_Unavailable = "running as root with no \"postgres\" or \"nobody\" user to run PostgreSQL as";
      return;
    }
  }
  if (!StartPostgres() || !StartRedis()) return;
}

LocalServers::~LocalServers() {
  if (m_PgRunning) {
    std::vector<std::string> stop = {(kPgBin / "pg_ctl").string(), "-D", (m_Dir.Path() / "pg").string(), "-m",
                                     "immediate", "-w", "stop"};
    if (!m_RunAs.empty()) stop.insert(stop.begin(), {"runuser", "-u", m_RunAs, "--"});
    RunToEnd(stop, m_Dir.Path() / "pg_ctl.log");
  }
  if (m_Redis > 0) {
    kill(m_Redis, SIGKILL);
    waitpid(m_Redis, nullptr, 0);
  }
}

bool LocalServers::StartPostgres() {
  const auto log = m_Dir.Path() / "pg_ctl.log";
  auto as = [&](std::vector<std::string> args) {
    if (!m_RunAs.empty()) args.insert(args.begin(), {"runuser", "-u", m_RunAs, "--"});
    return args;
  };
  const std::string data = (m_Dir.Path() / "pg").string();
  if (RunToEnd(as({(kPgBin / "initdb").string(), "-D", data, "-A", "trust", "-U", "cs", "-E", "UTF8", "--no-sync",
              "--no-locale"}),
          log) != 0) {
    m_Unavailable = "initdb failed (see " + log.string() + ")";
    return false;
  }
  m_PgPort = FreePort();
  const std::string options = "-p " + std::to_string(m_PgPort) + " -k " + m_Dir.Path().string() +
                              " -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off"
                              " -c full_page_writes=off";
  if (RunToEnd(as({(kPgBin / "pg_ctl").string(), "-D", data, "-o", options, "-l", (m_Dir.Path() / "pg.log").string(),
              "-w", "-t", "30", "start"}),
          log) != 0) {
    m_Unavailable = "PostgreSQL did not start (see " + (m_Dir.Path() / "pg.log").string() + ")";
    return false;
  }
  m_PgRunning = true;
  return true;
}

bool LocalServers::StartRedis() {
  m_RedisPort = FreePort();
  m_Redis = Spawn({"redis-server", "--port", std::to_string(m_RedisPort), "--bind", "127.0.0.1", "--save", "",
                   "--appendonly", "no", "--dir", m_Dir.Path().string()},
                  m_Dir.Path() / "redis.log");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    redisContext* c = redisConnect("127.0.0.1", m_RedisPort);
    if (c && !c->err) {
      auto* reply = static_cast<redisReply*>(redisCommand(c, "PING"));
      const bool ok = reply && reply->type == REDIS_REPLY_STATUS;
      if (reply) freeReplyObject(reply);
      redisFree(c);
      if (ok) return true;
    } else if (c) {
      redisFree(c);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  m_Unavailable = "redis-server did not start";
  return false;
}

std::string LocalServers::NewDatabase() {
  const std::string name = "t" + std::to_string(++m_Databases);
  const std::string base = "postgresql://cs@127.0.0.1:" + std::to_string(m_PgPort) + "/";
  pqxx::connection c(base + "postgres");
  pqxx::nontransaction n(c);
  n.exec("CREATE DATABASE " + name);  // a name made here, never from outside
  return base + name;
}

void LocalServers::FlushRedis() {
  redisContext* c = redisConnect("127.0.0.1", m_RedisPort);
  if (!c) return;
  if (auto* reply = static_cast<redisReply*>(redisCommand(c, "FLUSHALL"))) freeReplyObject(reply);
  redisFree(c);
}

LocalServers& SharedServers() {
  static LocalServers servers;
  return servers;
}

}  // namespace backendtest
