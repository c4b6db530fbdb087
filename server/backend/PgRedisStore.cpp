/*
 * Keeps accounts, tickets and scores in PostgreSQL and mirrors each leaderboard in a Redis sorted
 * set, which answers rank and size queries. The constructor creates the tables and refills a
 * configured board from the scores table when Redis lacks it. Calls borrow a connection from one
 * of two pools, mostly through WithPg and Redis::Command, which turn driver failures into
 * StoreError. A score goes to PostgreSQL first and then to Redis; a page takes its order from
 * Redis and its names from PostgreSQL. Boards hold negated values, so rank 0 is the highest score.
 */
#include "server/backend/PgRedisStore.h"

#include "platform/backend/service/DisplayName.h"
#include "platform/backend/service/Secrets.h"
#include "platform/net/Address.h"

#include <fmt/format.h>
#include <hiredis.h>
#include <pqxx/pqxx>

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace backendserver {

using backend::StoreError;

// One PostgreSQL connection (pqxx names its connection through a typedef, so it is wrapped).
struct PgRedisStore::Pg {
  explicit Pg(const std::string& url) : c(url) {}
  pqxx::connection c;
};

// A pool of connections made on demand, at most `size` at once; a broken one is dropped
// instead of being returned.
template <class C>
class PgRedisStore::Pool {
 public:
  using Make = std::function<C*()>;
  using Free = void (*)(C*);
  Pool(std::size_t size, Make make, Free free) : m_Size(size), m_Make(std::move(make)), m_Free(free) {}
  // Frees only the idle connections, so every lease must have ended before the pool goes.
  ~Pool() {
    for (C* c : m_Idle) m_Free(c);
  }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // Holds one connection for a scope and hands it back on every way out, exceptions included. Call
  // Broken() first when the connection can't be used again. A thread should not take a second
  // lease from the same pool while holding one: with all slots held that way, each would wait for
  // the others.
  class Lease {
   public:
    Lease(Pool& pool, C* c) : m_Pool(pool), m_C(c) {}
    ~Lease() { m_Pool.Return(m_C, m_Broken); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    C& operator*() const { return *m_C; }
    C* get() const { return m_C; }
    void Broken() { m_Broken = true; }

   private:
    Pool& m_Pool;
    C* m_C;
    bool m_Broken = false;
  };

  // Prefers an idle connection, makes a new one while fewer than m_Size exist, and otherwise
  // blocks until a lease ends. There is no time limit on the wait.
  Lease Take() {
    std::unique_lock lock(m_Mutex);
    m_Free_cv.wait(lock, [&] { return !m_Idle.empty() || m_Open < m_Size; });
    if (!m_Idle.empty()) {
      C* c = m_Idle.back();
      m_Idle.pop_back();
      return Lease(*this, c);
    }
    // The slot is counted before the lock is released, so other threads can't exceed the limit
    // while this one connects. Connecting happens outside the lock because it can take seconds,
    // and returns would otherwise be held up.
    ++m_Open;
    lock.unlock();
    try {
      return Lease(*this, m_Make());
    } catch (...) {
      // Gives the reserved slot back and wakes a waiter, which may now try to connect itself.
      // Without this, each failed connect would shrink the pool for good.
      std::lock_guard relock(m_Mutex);
      --m_Open;
      m_Free_cv.notify_one();
      throw;
    }
  }

 private:
  void Return(C* c, bool broken) {
    std::lock_guard lock(m_Mutex);
    if (broken) {
      m_Free(c);
      // A dropped connection frees its slot, so the waiter woken below makes a fresh one instead
      // of finding an idle one.
      --m_Open;
    } else {
      m_Idle.push_back(c);
    }
    m_Free_cv.notify_one();
  }

  std::size_t m_Size;
  Make m_Make;
  Free m_Free;
  std::mutex m_Mutex;
  std::condition_variable m_Free_cv;
  std::vector<C*> m_Idle;
  // Connections in existence or being made, leased and idle together; never above m_Size.
  std::size_t m_Open = 0;
};

namespace {

// Can be run on every start, since each statement skips what exists. name_key is unique but may be
// null, and PostgreSQL lets many nulls coexist, so accounts without a name don't clash. The
// primary key of scores gives one row per player and statistic, which the upsert in SubmitScore
// relies on.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  id BIGSERIAL PRIMARY KEY,
  player_id TEXT NOT NULL UNIQUE,
  device_key TEXT NOT NULL UNIQUE,
  display_name TEXT,
  name_key TEXT UNIQUE,
  created TIMESTAMPTZ NOT NULL DEFAULT now()
);
CREATE TABLE IF NOT EXISTS tickets (
  hash TEXT PRIMARY KEY,
  account BIGINT NOT NULL REFERENCES accounts(id),
  expires BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS tickets_expires ON tickets(expires);
CREATE TABLE IF NOT EXISTS scores (
  statistic TEXT NOT NULL,
  account BIGINT NOT NULL REFERENCES accounts(id),
  value BIGINT NOT NULL,
  PRIMARY KEY (statistic, account)
);
)sql";

std::string BoardKey(const std::string& statistic) { return "countersteer:board:" + statistic; }
// Redis orders equal scores by the bytes of the member, so the number is padded to make that order
// numeric: 9 becomes 000000000009 and sorts before 000000000010. On a tie the lower account number
// ranks first.
std::string Member(std::int64_t account) { return fmt::format("{:012}", account); }

// One reply, freed when done.
struct Reply {
  redisReply* r = nullptr;
  ~Reply() {
    if (r) freeReplyObject(r);
  }
};


void FreeRedis(redisContext* c) { redisFree(c); }

std::optional<std::string> OptionalText(const pqxx::field& f) {
  if (f.is_null()) return std::nullopt;
  return f.as<std::string>();
}

// Runs fn on a pooled connection and returns its result. A unique_violation passes through
// unchanged because LoginDevice and SetDisplayName give it a meaning. It and broken_connection
// both derive from pqxx::failure, so their handlers must stay above the general one. Only a broken
// connection is dropped from the pool.
template <class Fn>
auto WithPg(auto& pool, Fn&& fn) {
  auto lease = pool.Take();
  try {
    return fn((*lease).c);
  } catch (const pqxx::broken_connection& e) {
    lease.Broken();
    throw StoreError(std::string("PostgreSQL: ") + e.what());
  } catch (const pqxx::unique_violation&) {
    throw;
  } catch (const pqxx::failure& e) {
    throw StoreError(std::string("PostgreSQL: ") + e.what());
  }
}

}  // namespace

// Runs one Redis command on a pooled context, dropping the context when it broke.
class PgRedisStore::Redis {
 public:
  // Each %s becomes one whole argument, even if its text contains spaces. The reply belongs to the
  // caller's Reply and outlives the lease, which ends on return.
  template <class... Args>
  static void Command(Pool<redisContext>& pool, Reply& reply, const char* format, Args... args) {
    auto lease = pool.Take();
    reply.r = static_cast<redisReply*>(redisCommand(lease.get(), format, args...));
    // After an I/O error or a timeout hiredis can't reuse the context, so it is dropped. An error
    // reply, below, leaves the connection in step and it goes back to the pool.
    if (!reply.r || lease.get()->err) {
      lease.Broken();
      throw StoreError(std::string("Redis: ") + (lease.get()->err ? lease.get()->errstr : "no reply"));
    }
    if (reply.r->type == REDIS_REPLY_ERROR) throw StoreError(std::string("Redis: ") + reply.r->str);
  }
};

PgRedisStore::PgRedisStore(std::string postgresUrl, const std::string& redisHostPort,
                           const backend::ServiceConfig& config, std::size_t poolSize)
    : m_PostgresUrl(std::move(postgresUrl)) {
  const auto address = net::SplitAddress(redisHostPort);
  if (!address) throw StoreError("--redis must be HOST:PORT, not \"" + redisHostPort + "\"");
  m_RedisHost = address->host;
  m_RedisPort = address->port;
  // Opens nothing yet: the lambdas run on the first Take, and read the URL, host and port from
  // this object.
  m_Pg = std::make_unique<Pool<Pg>>(
      poolSize,
      [this] {
        try {
          return new Pg(m_PostgresUrl);
        } catch (const std::exception& e) {
          throw StoreError(std::string("PostgreSQL: ") + e.what());
        }
      },
      [](Pg* pg) { delete pg; });
  m_Redis = std::make_unique<Pool<redisContext>>(
      poolSize,
      [this] {
        timeval timeout{3, 0};
        redisContext* c = redisConnectWithTimeout(m_RedisHost.c_str(), m_RedisPort, timeout);
        if (!c || c->err) {
          const std::string why = c ? c->errstr : "out of memory";
          if (c) redisFree(c);
          throw StoreError("Redis at " + m_RedisHost + ":" + std::to_string(m_RedisPort) + ": " + why);
        }
        // The timeout given at connect covers connecting only; this one bounds each later read and
        // write to three seconds as well.
        redisSetTimeout(c, timeout);
        return c;
      },
      &FreeRedis);

  WithPg(*m_Pg, [](pqxx::connection& c) {
    pqxx::work w(c);
    // The lock is tied to the transaction, so the commit releases it, and so does a rollback if
    // the schema fails. Other processes wait here until then.
    w.exec("SELECT pg_advisory_xact_lock(7790)");  // several processes may start at once
    w.exec(kSchema);
    w.commit();
    return 0;
  });
  for (const auto& rule : config.statistics) {
    Reply exists;
    // Redis keeps no key for an empty sorted set, so a statistic without scores also counts as
    // absent; its rebuild then finds no rows and adds nothing.
    Redis::Command(*m_Redis, exists, "EXISTS %s", BoardKey(rule.name).c_str());
    if (exists.r->integer == 0) RebuildBoard(rule.name);
  }
}

// Defined here because deleting the pools needs the complete types Pool and Pg.
PgRedisStore::~PgRedisStore() = default;

void PgRedisStore::RebuildBoard(const std::string& statistic) {
  // The result owns its rows, so it stays readable after the connection has gone back to the pool.
  const pqxx::result rows = WithPg(*m_Pg, [&](pqxx::connection& c) {
    pqxx::work w(c);
    return w.exec_params("SELECT account, value FROM scores WHERE statistic = $1", statistic);
  });
  const std::string key = BoardKey(statistic);
  // Pipelined: a thousand ZADDs go out before their answers are read.
  auto lease = m_Redis->Take();
  redisContext* c = lease.get();
  std::size_t pending = 0;
  // Reads exactly one reply per command sent. A reply left unread would be taken as the answer to
  // the next borrower's command, so the connection is marked broken when reading fails.
  auto drain = [&] {
    for (; pending > 0; --pending) {
      void* raw = nullptr;
      if (redisGetReply(c, &raw) != REDIS_OK) {
        lease.Broken();
        throw StoreError(std::string("Redis: ") + c->errstr);
      }
      freeReplyObject(raw);
    }
  };
  for (const auto& row : rows) {
    const std::string score = std::to_string(-row[1].as<std::int64_t>());
    const std::string member = Member(row[0].as<std::int64_t>());
    // Only queues the command; the first redisGetReply of a drain sends the batch. With 2500 rows
    // the loop drains after 1000 and 2000, and the call below it handles the last 500. LT keeps a
    // better score that another process may have added meanwhile.
    redisAppendCommand(c, "ZADD %s LT %s %s", key.c_str(), score.c_str(), member.c_str());
    if (++pending == 1000) drain();
  }
  drain();
}

// Looks the device up first, so a returning player costs one read. The last field of the account
// is true only when this call created it. Without create, an unknown device gives no account.
std::optional<backend::Account> PgRedisStore::LoginDevice(const std::string& deviceKey, bool create) {
  return WithPg(*m_Pg, [&](pqxx::connection& c) -> std::optional<backend::Account> {
    {
      pqxx::work w(c);
      const auto r = w.exec_params("SELECT id, player_id, display_name FROM accounts WHERE device_key = $1", deviceKey);
      w.commit();
      if (!r.empty()) return backend::Account{r[0][0].as<std::int64_t>(), r[0][1].as<std::string>(), OptionalText(r[0][2]), false};
    }
    if (!create) return std::nullopt;
    for (int attempt = 0; attempt < 8; ++attempt) {
      const std::string playerId = backend::NewPlayerId();
      try {
        pqxx::work w(c);
        // The conflict clause covers device_key only. If that key exists, no row comes back and
        // the account is read instead; if the player id exists, unique_violation is thrown and the
        // next round draws another, up to eight times.
        const auto r = w.exec_params(
            "INSERT INTO accounts(player_id, device_key) VALUES($1, $2) ON CONFLICT (device_key) DO NOTHING RETURNING id",
            playerId, deviceKey);
        w.commit();
        if (!r.empty()) return backend::Account{r[0][0].as<std::int64_t>(), playerId, std::nullopt, true};
        // Another process created this device's account meanwhile: read it.
        pqxx::work again(c);
        const auto found =
            again.exec_params("SELECT id, player_id, display_name FROM accounts WHERE device_key = $1", deviceKey);
        again.commit();
        if (!found.empty())
          return backend::Account{found[0][0].as<std::int64_t>(), found[0][1].as<std::string>(),
                                  OptionalText(found[0][2]), false};
      } catch (const pqxx::unique_violation&) {
        // the player id was drawn twice: draw again
      }
    }
    throw StoreError("could not draw a free player id");
  });
}

std::optional<backend::Account> PgRedisStore::AccountByNumber(std::int64_t number) {
  return WithPg(*m_Pg, [&](pqxx::connection& c) -> std::optional<backend::Account> {
    pqxx::work w(c);
    const auto r = w.exec_params("SELECT player_id, display_name FROM accounts WHERE id = $1", number);
    w.commit();
    if (r.empty()) return std::nullopt;
    return backend::Account{number, r[0][0].as<std::string>(), OptionalText(r[0][1]), false};
  });
}

void PgRedisStore::AddTicket(const std::string& ticketHash, std::int64_t account, std::int64_t expiresAt) {
  WithPg(*m_Pg, [&](pqxx::connection& c) {
    pqxx::work w(c);
    // Storing a hash again replaces its account and expiry. An account number that doesn't exist
    // breaks the foreign key and surfaces as StoreError.
    w.exec_params("INSERT INTO tickets(hash, account, expires) VALUES($1, $2, $3) "
                  "ON CONFLICT (hash) DO UPDATE SET account = EXCLUDED.account, expires = EXCLUDED.expires",
                  ticketHash, account, expiresAt);
    w.commit();
    return 0;
  });
}

std::optional<std::int64_t> PgRedisStore::AccountOfTicket(const std::string& ticketHash, std::int64_t now) {
  return WithPg(*m_Pg, [&](pqxx::connection& c) -> std::optional<std::int64_t> {
    pqxx::work w(c);
    // A ticket is valid strictly before its expiry: one expiring at 1000 works at 999 and not at
    // 1000. PruneTickets deletes from that same moment on, so it never removes a valid ticket, and
    // an expired one is refused even if it was not pruned.
    const auto r = w.exec_params("SELECT account FROM tickets WHERE hash = $1 AND expires > $2", ticketHash, now);
    w.commit();
    if (r.empty()) return std::nullopt;
    return r[0][0].as<std::int64_t>();
  });
}

void PgRedisStore::PruneTickets(std::int64_t now) {
  WithPg(*m_Pg, [&](pqxx::connection& c) {
    pqxx::work w(c);
    w.exec_params("DELETE FROM tickets WHERE expires <= $1", now);
    w.commit();
    return 0;
  });
}

backend::NameResult PgRedisStore::SetDisplayName(std::int64_t account, const std::string& name) {
  try {
    return WithPg(*m_Pg, [&](pqxx::connection& c) {
      pqxx::work w(c);
      // The unique name_key decides whether a name is taken, in one statement, so two players
      // racing for a name can't both get it. Setting one's own name again is no conflict, since
      // the row is the same.
      const auto r = w.exec_params("UPDATE accounts SET display_name = $1, name_key = $2 WHERE id = $3", name,
                                   backend::NameKey(name), account);
      w.commit();
      if (r.affected_rows() == 0) throw StoreError("no such account");
      return backend::NameResult::Set;
    });
  } catch (const pqxx::unique_violation&) {
    return backend::NameResult::Taken;
  }
}

std::int64_t PgRedisStore::SubmitScore(std::int64_t account, const std::string& statistic, std::int64_t value) {
  // Returns the best value so far, not necessarily the one submitted: with 500 stored, submitting
  // 300 leaves the row alone in effect and yields 500.
  const std::int64_t kept = WithPg(*m_Pg, [&](pqxx::connection& c) {
    pqxx::work w(c);
    const auto r = w.exec_params(
        "INSERT INTO scores(statistic, account, value) VALUES($1, $2, $3) ON CONFLICT (statistic, account) "
        "DO UPDATE SET value = GREATEST(scores.value, EXCLUDED.value) RETURNING value",
        statistic, account, value);
    w.commit();
    return r[0][0].as<std::int64_t>();
  });
  Reply reply;
  const std::string score = std::to_string(-kept);
  // LT adds a new member, or lowers an existing score only. If 700 and 900 are stored in turn but
  // reach Redis the other way round, -900 is already there and -700 is ignored, so the board keeps
  // the best.
  Redis::Command(*m_Redis, reply, "ZADD %s LT %s %s", BoardKey(statistic).c_str(), score.c_str(),
                 Member(account).c_str());
  return kept;
}

std::optional<std::int64_t> PgRedisStore::ScoreOf(std::int64_t account, const std::string& statistic) {
  return WithPg(*m_Pg, [&](pqxx::connection& c) -> std::optional<std::int64_t> {
    pqxx::work w(c);
    const auto r = w.exec_params("SELECT value FROM scores WHERE statistic = $1 AND account = $2", statistic, account);
    w.commit();
    if (r.empty()) return std::nullopt;
    return r[0][0].as<std::int64_t>();
  });
}

// Positions count from 0, and the result is shorter than max at the end of the board. Redis is
// asked first and its lease is over before PostgreSQL is used.
backend::Leaderboard PgRedisStore::Range(const std::string& statistic, std::int64_t start, int max) {
  backend::Leaderboard out;
  if (max <= 0 || start < 0) return out;
  Reply reply;
  const std::string from = std::to_string(start);
  // ZRANGE includes both ends: start 20 with max 10 asks for 20 to 29.
  const std::string to = std::to_string(start + max - 1);
  Redis::Command(*m_Redis, reply, "ZRANGE %s %s %s WITHSCORES", BoardKey(statistic).c_str(), from.c_str(), to.c_str());
  if (reply.r->type != REDIS_REPLY_ARRAY || reply.r->elements == 0) return out;
  std::vector<std::int64_t> accounts;
  std::string ids = "{";
  // The reply alternates member and score, hence the step of two. Member "000000000042" with score
  // "-900" gives account 42 and value 900.
  for (std::size_t i = 0; i + 1 < reply.r->elements; i += 2) {
    const std::int64_t account = std::stoll(reply.r->element[i]->str);
    const std::int64_t value = -std::stoll(reply.r->element[i + 1]->str);
    if (!accounts.empty()) ids += ',';
    ids += std::to_string(account);
    accounts.push_back(account);
    // The position is worked out before the entry is added, so the first one gets start itself.
    out.push_back({start + static_cast<std::int64_t>(out.size()), {}, std::nullopt, value});
  }
  ids += '}';
  const pqxx::result rows = WithPg(*m_Pg, [&](pqxx::connection& c) {
    pqxx::work w(c);
    auto r = w.exec_params("SELECT id, player_id, display_name FROM accounts WHERE id = ANY($1::bigint[])", ids);
    w.commit();
    return r;
  });
  // ANY returns rows in no fixed order, so they are looked up by account number to keep the
  // ranking from Redis.
  std::unordered_map<std::int64_t, std::pair<std::string, std::optional<std::string>>> byId;
  for (const auto& row : rows) byId[row[0].as<std::int64_t>()] = {row[1].as<std::string>(), OptionalText(row[2])};
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto it = byId.find(accounts[i]);
    if (it == byId.end()) throw StoreError("a ranked account is missing");
    out[i].playerId = it->second.first;
    out[i].displayName = it->second.second;
  }
  return out;
}

backend::Leaderboard PgRedisStore::Page(const std::string& statistic, std::int64_t start, int max) {
  return Range(statistic, start, max);
}

backend::Leaderboard PgRedisStore::Around(const std::string& statistic, std::int64_t account, int max) {
  Reply rank;
  Redis::Command(*m_Redis, rank, "ZRANK %s %s", BoardKey(statistic).c_str(), Member(account).c_str());
  // An account without a score gets a nil reply instead of a number, and so an empty board.
  if (rank.r->type != REDIS_REPLY_INTEGER) return {};
  const std::int64_t start = backend::AroundStart(rank.r->integer, BoardSize(statistic), max);
  return Range(statistic, start, max);
}

// A missing key counts as 0, so a statistic without scores has size 0.
std::int64_t PgRedisStore::BoardSize(const std::string& statistic) {
  Reply reply;
  Redis::Command(*m_Redis, reply, "ZCARD %s", BoardKey(statistic).c_str());
  return reply.r->integer;
}

}  // namespace backendserver
