/*
 * Makes PostgreSQL and Redis stores for tests written against StoreMaker. Each maker takes a new
 * database and empties Redis once, so the stores it opens share their data. Without servers it
 * makes no database, and Unavailable() gives the reason.
 */
#include "backend/LocalServers.h"
#include "backend/StoreFixture.h"
#include "server/backend/PgRedisStore.h"

namespace backendtest {
namespace {

class PgRedisMaker final : public StoreMaker {
 public:
  PgRedisMaker() {
    if (!SharedServers().Unavailable().empty()) return;
    m_Url = SharedServers().NewDatabase();
    SharedServers().FlushRedis();
  }
  std::unique_ptr<backend::Store> Open() override {
    return std::make_unique<backendserver::PgRedisStore>(m_Url, SharedServers().RedisAddress(), backend::ServiceConfig{}, 4);
  }
  std::string Unavailable() const override { return SharedServers().Unavailable(); }

 private:
  std::string m_Url;
};

}  // namespace

std::unique_ptr<StoreMaker> MakePgRedis() { return std::make_unique<PgRedisMaker>(); }

}  // namespace backendtest
