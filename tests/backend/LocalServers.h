#pragma once
// Real PostgreSQL and Redis servers for tests, started on loopback in a temporary folder and
// stopped (and removed) when the object dies. Redis is the tests' shared testsupport::LocalRedis.
//
// PostgreSQL refuses to run as root; when the tests run as root the cluster is made and run
// as the "postgres" user (or "nobody"), which owns the folder. When neither the binaries nor
// such a user exist, Unavailable() says why and the tests skip.

#include "backend/StoreFixture.h"
#include "support/LocalRedis.h"

#include <string>
#include <sys/types.h>

namespace backendtest {

class LocalServers {
 public:
  LocalServers();
  ~LocalServers();
  LocalServers(const LocalServers&) = delete;
  LocalServers& operator=(const LocalServers&) = delete;

  const std::string& Unavailable() const { return m_Unavailable; }
  // A new empty database on the cluster; answers its libpq URL.
  std::string NewDatabase();
  std::string RedisAddress() const { return m_Redis.Address(); }
  // Empties Redis.
  void FlushRedis() { m_Redis.Flush(); }

 private:
  bool StartPostgres();

  TempDir m_Dir;
  testsupport::LocalRedis m_Redis;
  std::string m_Unavailable;
  std::string m_RunAs;  // empty: this user
  int m_PgPort = 0;
  bool m_PgRunning = false;
  int m_Databases = 0;
};

// One pair of servers for the whole test program, started on first use.
LocalServers& SharedServers();

}  // namespace backendtest
