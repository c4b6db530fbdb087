/*
 * Runs a throwaway PostgreSQL cluster beside a local Redis and makes new databases on it. The
 * constructor goes through the preconditions in turn and keeps the first failure as text, so
 * callers must check Unavailable() before asking for a database. Data and logs stay in the
 * temporary folder, and the destructor stops the cluster only if it did start.
 */
#include "backend/LocalServers.h"

#include "backend/Processes.h"

#include <pqxx/pqxx>

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace backendtest {
namespace {

const std::filesystem::path kPgBin = "/usr/lib/postgresql/15/bin";

}  // namespace

LocalServers::LocalServers() {
  if (!std::filesystem::exists(kPgBin / "initdb")) {
    m_Unavailable = "PostgreSQL 15 is not installed (scripts/bootstrap installs it)";
    return;
  }
  if (!m_Redis.Unavailable().empty()) {
    m_Unavailable = m_Redis.Unavailable();
    return;
  }
  if (geteuid() == 0) {
    for (const char* user : {"postgres", "nobody"}) {
      if (passwd* pw = getpwnam(user)) {
        m_RunAs = user;
        // The server's user has to create the data folder in here, so the folder is opened up and
        // handed over to it.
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
  StartPostgres();
}

LocalServers::~LocalServers() {
  if (m_PgRunning) {
    // Immediate mode skips the final checkpoint, which is fine for data about to be deleted. The
    // folder is a member, so it outlives this stop.
    std::vector<std::string> stop = {(kPgBin / "pg_ctl").string(), "-D", (m_Dir.Path() / "pg").string(), "-m",
                                     "immediate", "-w", "stop"};
    if (!m_RunAs.empty()) stop.insert(stop.begin(), {"runuser", "-u", m_RunAs, "--"});
    RunToEnd(stop, m_Dir.Path() / "pg_ctl.log");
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
  // The -k option puts the Unix socket into the temporary folder, and the last three settings give
  // up crash safety for speed.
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

std::string LocalServers::NewDatabase() {
  const std::string name = "t" + std::to_string(++m_Databases);
  const std::string base = "postgresql://cs@127.0.0.1:" + std::to_string(m_PgPort) + "/";
  pqxx::connection c(base + "postgres");
  // PostgreSQL refuses CREATE DATABASE inside a transaction block, hence the nontransaction.
  pqxx::nontransaction n(c);
  n.exec("CREATE DATABASE " + name);  // a name made here, never from outside
  return base + name;
}

LocalServers& SharedServers() {
  static LocalServers servers;
  return servers;
}

}  // namespace backendtest
