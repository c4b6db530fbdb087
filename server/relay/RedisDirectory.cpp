/*
 * Lists this relay, its rooms and its name claims in Redis, and keeps a local copy of what the
 * registered relays list. Calls that need the store first ask Use() for the one connection and
 * fail at once when it has none to give. Changes that span several keys and must be seen whole run
 * as Lua scripts. Reading goes from Rooms() through Relays() to find which versions moved, then
 * through ApplyRead() into PutRoom() and DropRoom(), which must change m_Rooms and the index in
 * m_Known together. The first successful Register() deletes what is stored at this address, so it
 * has to come before Publish() and Claim(). Nothing here locks, so calls must not overlap.
 */
#include "server/relay/RedisDirectory.h"

#include "platform/engine/Log.h"

#include <hiredis.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <random>

namespace relay {

namespace {

using Args = std::vector<std::string>;

// freeReplyObject also frees nested elements, so a pointer taken from element[] is valid only
// while its Reply lives.
struct ReplyFree {
  void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyFree>;

// Steady rather than system time, so that setting the host's clock neither stretches nor cuts
// short a retry wait.
std::uint64_t NowMs() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// Nil, integer and null replies come back as "", so a caller cannot tell a missing field from an
// empty one.
std::string Text(const redisReply* r) {
  if (!r || (r->type != REDIS_REPLY_STRING && r->type != REDIS_REPLY_STATUS)) return {};
  return std::string(r->str, r->len);
}

// The whole text must be digits: "" and "12x" both fail, though "12x" has already put 12 in out,
// so out counts only when the answer is true.
bool ParseCount(const std::string& text, std::size_t& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Claims name ARGV[1] for relay ARGV[2] unless another relay of the set KEYS[1] claims it; the
// claims of relay A are the set ARGV[3] .. A, which expires with A's registration (ARGV[4] ms).
constexpr const char* kClaimScript = R"(
for _, relay in ipairs(redis.call('SMEMBERS', KEYS[1])) do
  if relay ~= ARGV[2] and redis.call('SISMEMBER', ARGV[3] .. relay, ARGV[1]) == 1 then return 0 end
end
redis.call('SADD', ARGV[3] .. ARGV[2], ARGV[1])
redis.call('PEXPIRE', ARGV[3] .. ARGV[2], ARGV[4])
redis.call('SADD', KEYS[1], ARGV[2])
return 1)";

// The relay of the set KEYS[1] whose rooms (ARGV[2] .. relay) list ARGV[1]; "" when none.
constexpr const char* kLocateScript = R"(
for _, relay in ipairs(redis.call('SMEMBERS', KEYS[1])) do
  if redis.call('HEXISTS', ARGV[2] .. relay, ARGV[1]) == 1 then return relay end
end
return '')";

// One relay's publication, at once. KEYS: relay:, rooms:, changes:, claims:ADDR, relays.
// ARGV: generation (kept if the registration exists), expiry ms, address, players, rooms,
// change log size, count of written rooms, then name and entry of each, then removed names.
// Answers the new version.
constexpr const char* kPublishScript = R"(
local relay, rooms, changes = KEYS[1], KEYS[2], KEYS[3]
redis.call('HSETNX', relay, 'generation', ARGV[1])
redis.call('HSET', relay, 'address', ARGV[3], 'players', ARGV[4], 'rooms', ARGV[5])
local version = redis.call('HINCRBY', relay, 'version', 1)
local i = 8
for _ = 1, tonumber(ARGV[7]) do
  redis.call('HSET', rooms, ARGV[i], ARGV[i + 1])
  redis.call('ZADD', changes, version, ARGV[i])
  i = i + 2
end
while i <= #ARGV do
  redis.call('HDEL', rooms, ARGV[i])
  redis.call('ZADD', changes, version, ARGV[i])
  i = i + 1
end
local excess = redis.call('ZCARD', changes) - tonumber(ARGV[6])
if excess > 0 then
  local last = redis.call('ZRANGE', changes, excess - 1, excess - 1, 'WITHSCORES')
  redis.call('ZREMRANGEBYRANK', changes, 0, excess - 1)
  redis.call('HSET', relay, 'floor', last[2])
end
for k = 1, 4 do redis.call('PEXPIRE', KEYS[k], ARGV[2]) end
redis.call('SADD', KEYS[5], ARGV[3])
return version)";

// What changed in one relay's rooms since a reader saw generation ARGV[1] at version ARGV[2].
// KEYS: relay:, rooms:, changes:ADDR. Answers {generation, version, "some", {name, entry or
// nil, ...}} with the rooms written or removed since, or {generation, version, "all", {name,
// entry, ...}} with all of them when the log no longer reaches back that far; {} when the
// relay is not registered.
constexpr const char* kReadScript = R"(
if redis.call('EXISTS', KEYS[1]) == 0 then return {} end
local head = redis.call('HMGET', KEYS[1], 'generation', 'version', 'floor')
local generation = head[1] or ''
local version = tonumber(head[2] or '0')
local since = tonumber(ARGV[2])
if generation ~= ARGV[1] or version < since or tonumber(head[3] or '0') > since then
  return {generation, tostring(version), 'all', redis.call('HGETALL', KEYS[2])}
end
local out = {}
for _, name in ipairs(redis.call('ZRANGEBYSCORE', KEYS[3], '(' .. ARGV[2], '+inf')) do
  out[#out + 1] = name
  out[#out + 1] = redis.call('HGET', KEYS[2], name)
end
return {generation, tostring(version), 'some', out})";

// Stricter than Text(): a status reply gives "" too. The length is passed on, so zero bytes inside
// an encoded room survive.
std::string Bytes(const redisReply* r) {
  if (!r || r->type != REDIS_REPLY_STRING) return {};
  return std::string(r->str, r->len);
}

}  // namespace

std::string DirectorySettings::Check() const {
  std::string host;
  std::uint16_t port = 0;
  const std::string store = redis.starts_with("redis://") ? redis.substr(8) : redis;
  if (!ParseHostPort(store, host, port)) return "the directory \"" + redis + "\" is not redis://HOST:PORT";
  if (!ParseHostPort(publicAddress, host, port))
    return "the public address \"" + publicAddress + "\" is not HOST:PORT (where clients reach this relay)";
  // With registerMs 500 the expiry must be 1000 or more; a shorter one could let the registration
  // lapse after a single missed renewal.
  if (expiryMs < 2 * registerMs) return "the directory's expiry must be at least twice its registration interval";
  if (prefix.empty()) return "the directory's key prefix is empty";
  return {};
}

// Splits at the last colon, so "[::1]:7000" gives host "::1" and port 7000. On failure host may
// already be overwritten, while port is set only on success.
bool ParseHostPort(const std::string& text, std::string& host, std::uint16_t& port) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
  host = text.substr(0, colon);
  // The size test leaves "[]" as it is instead of making it an empty host; the character check
  // below then refuses it.
  if (host.front() == '[' && host.back() == ']' && host.size() > 2) host = host.substr(1, host.size() - 2);
  if (host.size() > 255) return false;
  // The cast matters: isalnum is undefined for negative values, which a plain char above 127 can
  // have.
  for (char c : host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':')) return false;
  // Read into a type wider than the port, so 65536 is seen as too large and refused instead of
  // wrapping to 0.
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data() + colon + 1, text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535) return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

// One connection to the store. Any failure closes it; Use() opens a new one after retryMs.
class RedisDirectory::Connection {
 public:
  // Takes ownership of the context; the destructor frees it.
  explicit Connection(redisContext* c) : m_Context(c) {}
  ~Connection() { redisFree(m_Context); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Once true it stays true: Use() replaces the whole object rather than repairing it.
  bool Broken() const { return m_Broken; }

  // Sends every command, then reads every answer; empty when the connection failed.
  std::vector<Reply> Pipeline(const std::vector<Args>& commands) {
    // An empty result means failure to the callers, yet an empty command list gives one too, so
    // callers must not send an empty list when they check the result.
    std::vector<Reply> replies;
    if (m_Broken) return replies;
    for (const Args& args : commands) {
      std::vector<const char*> argv;
      std::vector<std::size_t> lengths;
      for (const auto& a : args) {
        argv.push_back(a.data());
        lengths.push_back(a.size());
      }
      // The command is copied into the context's output buffer here, so argv and lengths may go
      // out of scope before anything is sent.
      if (redisAppendCommandArgv(m_Context, static_cast<int>(argv.size()), argv.data(), lengths.data()) != REDIS_OK)
        return Fail();
    }
    for (std::size_t i = 0; i < commands.size(); ++i) {
      void* raw = nullptr;
      // The first call sends the buffered commands; answers then arrive in the order the commands
      // were appended, so replies[i] belongs to commands[i].
      if (redisGetReply(m_Context, &raw) != REDIS_OK || !raw) return Fail();
      Reply reply(static_cast<redisReply*>(raw));
      // One refused command gives up the connection, because answers still unread behind it would
      // otherwise be taken for those of later commands.
      if (reply->type == REDIS_REPLY_ERROR) {
        engine::Log::Warning("relay: the directory refused a command: {0}", std::string(reply->str, reply->len));
        return Fail();
      }
      replies.push_back(std::move(reply));
    }
    return replies;
  }
  // A null Reply covers both a lost connection and a refused command; a nil answer from the store
  // is a non-null Reply of type nil.
  Reply Command(const Args& args) {
    auto replies = Pipeline({args});
    return replies.empty() ? Reply() : std::move(replies.front());
  }

 private:
  // Returns the empty list so that callers can write "return Fail()". The context stays allocated
  // until Use() drops this object.
  std::vector<Reply> Fail() {
    if (!m_Broken) engine::Log::Warning("relay: lost the room directory: {0}", m_Context->errstr[0] ? m_Context->errstr : "error reply");
    m_Broken = true;
    return {};
  }

  redisContext* m_Context;
  bool m_Broken = false;
};

namespace {
// Milliseconds of the system clock: the hosts of one directory keep it in step (NTP).
class WallClock final : public net::Clock {
 public:
  // A steady clock would not do here: its starting point differs from host to host, so its values
  // cannot be compared between relays.
  std::uint64_t NowMs() const override {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  }
};
const WallClock kWallClock;
}  // namespace

// Does not connect; the first call that needs the store does, through Use().
RedisDirectory::RedisDirectory(DirectorySettings settings, const net::Clock* wallClock)
    : m_Settings(std::move(settings)), m_WallClock(wallClock ? wallClock : &kWallClock) {
  std::random_device seed;
  const std::uint64_t token = (static_cast<std::uint64_t>(seed()) << 32) ^ seed() ^ NowMs();
  // 16 hex digits for the 64-bit token and one place for the terminator.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(token));
  m_GenerationBase = text;
}

// Use() may try to connect even here, so destruction can wait for the timeout. With no connection
// the keys are left to expire, and Relays() on another relay prunes the address.
RedisDirectory::~RedisDirectory() {
  // Leave at once rather than at the expiry: a relay that stops cleanly takes its rooms along.
  if (Connection* c = Use())
    c->Pipeline({{"DEL", Key("relay:" + Self()), Key("rooms:" + Self()), Key("changes:" + Self()), Key("claims:" + Self())},
                 {"SREM", Key("relays"), Self()}});
}

// Gives BASE.1, BASE.2 and so on. Register() and Publish() draw a token on each call they send,
// but the store keeps it only if the registration has none, so gaps in the numbers are normal.
std::string RedisDirectory::NextGeneration() { return m_GenerationBase + "." + std::to_string(++m_Generations); }

// Reports the state the last command left and does not try to connect, so it is false until a
// first call has opened the connection.
bool RedisDirectory::Reachable() const { return m_Connection && !m_Connection->Broken(); }

// The wait starts when a call notices the broken connection, not when it broke. With retryMs 500,
// a call at 1200 that finds it broken sets m_RetryAt to 1700, and calls before then get nullptr.
RedisDirectory::Connection* RedisDirectory::Use() {
  if (m_Connection && !m_Connection->Broken()) return m_Connection.get();
  if (m_Connection) {  // it failed just now: wait before trying again
    m_Connection.reset();
    m_RetryAt = NowMs() + m_Settings.retryMs;
  }
  const std::uint64_t now = NowMs();
  if (now < m_RetryAt) return nullptr;
  // Set before the attempt, so that each failing return below already has its wait in place.
  m_RetryAt = now + m_Settings.retryMs;
  std::string host;
  std::uint16_t port = 0;
  const std::string store = m_Settings.redis.starts_with("redis://") ? m_Settings.redis.substr(8) : m_Settings.redis;
  if (!ParseHostPort(store, host, port)) return nullptr;
  // Split into whole seconds and microseconds: 1250 ms becomes 1 s and 250000 us.
  const timeval timeout{static_cast<time_t>(m_Settings.timeoutMs / 1000),
                        static_cast<suseconds_t>((m_Settings.timeoutMs % 1000) * 1000)};
  redisContext* c = redisConnectWithTimeout(host.c_str(), port, timeout);
  // hiredis returns null only when it cannot allocate; other failures come as a context with err
  // set, which still has to be freed.
  if (!c || c->err) {
    if (!m_Warned)
      engine::Log::Warning("relay: cannot reach the room directory at {0}: {1}", m_Settings.redis,
                           c ? c->errstr : "out of memory");
    m_Warned = true;
    if (c) redisFree(c);
    return nullptr;
  }
  // The timeout given at connecting covers only that step; this one bounds the later reads and
  // writes.
  redisSetTimeout(c, timeout);
  redisEnableKeepAlive(c);
  m_Connection = std::make_unique<Connection>(c);
  if (m_Warned) engine::Log::Info("relay: reached the room directory at {0} again", m_Settings.redis);
  m_Warned = false;
  // The store may have lost or replaced its data meanwhile. An empty m_Known makes the next
  // Rooms() read each relay in full. Pointers from Named() end here as well.
  m_Rooms.clear();
  m_Known.clear();
  m_Changed.reset();
  return m_Connection.get();
}

// True when this call created the registration, at the start or after it had expired. False means
// either that it was merely renewed or that the store was out of reach.
bool RedisDirectory::Register(std::size_t players, std::size_t rooms) {
  Connection* c = Use();
  if (!c) return false;
  if (!m_Registered) return RegisterAnew(*c, players, rooms);
  const std::string relayKey = Key("relay:" + Self());
  const std::string expiry = std::to_string(m_Settings.expiryMs);
  // EXISTS has to come first, as HSETNX would create the key it asks about. HSETNX leaves the
  // generation of a live registration alone; a new one makes readers fetch the rooms in full.
  // PEXPIRE on a key that does not exist does nothing.
  const auto replies = c->Pipeline({{"EXISTS", relayKey},
                                    {"HSETNX", relayKey, "generation", NextGeneration()},
                                    {"HSET", relayKey, "address", Self(), "players", std::to_string(players), "rooms",
                                     std::to_string(rooms)},
                                    {"PEXPIRE", relayKey, expiry},
                                    {"PEXPIRE", Key("rooms:" + Self()), expiry},
                                    {"PEXPIRE", Key("changes:" + Self()), expiry},
                                    {"PEXPIRE", Key("claims:" + Self()), expiry},
                                    {"SADD", Key("relays"), Self()}});
  if (replies.empty()) return false;
  return replies[0]->type == REDIS_REPLY_INTEGER && replies[0]->integer == 0;
}

bool RedisDirectory::RegisterAnew(Connection& c, std::size_t players, std::size_t rooms) {
  // Rooms and claims at this address are an earlier process's (one killed and started again
  // within the expiry): they are not this relay's, and their names must be free at once.
  const std::string relayKey = Key("relay:" + Self());
  const std::string expiry = std::to_string(m_Settings.expiryMs);
  const auto replies =
      c.Pipeline({{"DEL", relayKey, Key("rooms:" + Self()), Key("changes:" + Self()), Key("claims:" + Self())},
                  {"HSET", relayKey, "generation", NextGeneration(), "address", Self(), "players", std::to_string(players),
                   "rooms", std::to_string(rooms)},
                  {"PEXPIRE", relayKey, expiry},
                  {"SADD", Key("relays"), Self()}});
  if (replies.empty()) return false;
  // Set only after the store answered, so a failed first attempt clears the address again on the
  // next Register().
  m_Registered = true;
  return true;
}

bool RedisDirectory::Publish(const std::vector<DirectoryRoom>& changed, const std::vector<std::string>& removed,
                             std::size_t players, std::size_t rooms) {
  Connection* c = Use();
  if (!c) return false;
  // The first seven ARGV are fixed and the room data starts at the eighth: with two changed rooms,
  // ARGV 8 to 11 hold their names and entries, and removed names start at 12.
  Args eval = {"EVAL", kPublishScript, "5", Key("relay:" + Self()), Key("rooms:" + Self()),
               Key("changes:" + Self()), Key("claims:" + Self()), Key("relays"), NextGeneration(),
               std::to_string(m_Settings.expiryMs), Self(), std::to_string(players), std::to_string(rooms),
               std::to_string(kChangeLogSize), std::to_string(changed.size())};
  for (const DirectoryRoom& room : changed) {
    const auto bytes = room.Encode();
    eval.push_back(room.name);
    eval.emplace_back(bytes.begin(), bytes.end());
  }
  eval.insert(eval.end(), removed.begin(), removed.end());
  // False does not prove that nothing was written: the script may have run and only its answer
  // been lost.
  return static_cast<bool>(c->Command(eval));
}

// The script checks and claims in one atomic step, so two relays asking for the same name cannot
// both get it. Claiming a name this relay already holds succeeds again.
NameClaim RedisDirectory::Claim(const std::string& name) {
  Connection* c = Use();
  if (!c) return NameClaim::Unreachable;
  const Reply r = c->Command(
      {"EVAL", kClaimScript, "1", Key("relays"), name, Self(), Key("claims:"), std::to_string(m_Settings.expiryMs)});
  if (!r) return NameClaim::Unreachable;
  return r->type == REDIS_REPLY_INTEGER && r->integer == 1 ? NameClaim::Claimed : NameClaim::Taken;
}

// Touches only this relay's own claims, so it cannot free a name held by another.
void RedisDirectory::Release(const std::string& name) {
  if (Connection* c = Use()) c->Command({"SREM", Key("claims:" + Self()), name});
}

// nullopt means the store did not answer, "" that no relay lists the room. It searches published
// rooms, not claims, so a name claimed but not yet published is not found.
std::optional<std::string> RedisDirectory::Locate(const std::string& name) {
  Connection* c = Use();
  if (!c) return std::nullopt;
  const Reply holder = c->Command({"EVAL", kLocateScript, "1", Key("relays"), name, Key("rooms:")});
  if (!holder) return std::nullopt;
  return Text(holder.get());
}

std::optional<std::vector<DirectoryRelay>> RedisDirectory::Relays() {
  Connection* c = Use();
  if (!c) return std::nullopt;
  const Reply members = c->Command({"SMEMBERS", Key("relays")});
  if (!members || members->type != REDIS_REPLY_ARRAY) return std::nullopt;
  std::vector<std::string> addresses;
  for (std::size_t i = 0; i < members->elements; ++i) addresses.push_back(Text(members->element[i]));
  std::vector<Args> commands;
  for (const auto& a : addresses) commands.push_back({"HMGET", Key("relay:" + a), "address", "players", "rooms", "generation", "version"});
  // Pipeline() would answer an empty list with an empty result, which the check below takes for a
  // failure.
  if (commands.empty()) return std::vector<DirectoryRelay>{};
  const auto replies = c->Pipeline(commands);
  if (replies.empty()) return std::nullopt;
  std::vector<DirectoryRelay> relays;
  std::vector<Args> stale;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    const redisReply* r = replies[i].get();
    // HMGET on an expired key still answers five elements, each nil, so a nil address marks a
    // relay that is gone.
    if (r->type != REDIS_REPLY_ARRAY || r->elements != 5 || r->element[0]->type == REDIS_REPLY_NIL) {
      stale.push_back({"SREM", Key("relays"), addresses[i]});  // expired
      continue;
    }
    DirectoryRelay relay;
    relay.address = Text(r->element[0]);
    std::string host;
    std::uint16_t port = 0;
    // A registration must name the address it is filed under. One that fails is skipped but stays
    // in the set.
    if (relay.address != addresses[i] || !ParseHostPort(relay.address, host, port) ||
        !ParseCount(Text(r->element[1]), relay.players) || !ParseCount(Text(r->element[2]), relay.rooms)) {
      if (m_Malformed.insert(addresses[i]).second)
        engine::Log::Warning("relay: the directory holds a malformed registration for \"{0}\": left out", addresses[i]);
      continue;
    }
    // A registration has no version until its first Publish(), hence "0". The GENERATION:VERSION
    // form must match the one Rooms() builds from m_Known.
    const std::string version = Text(r->element[4]);
    relay.version = Text(r->element[3]) + ":" + (version.empty() ? "0" : version);
    relays.push_back(std::move(relay));
  }
  // A relay that registers again just before this removal is put back by the SADD of its next
  // Register().
  if (!stale.empty()) c->Pipeline(stale);
  // By address: among equally loaded relays every front picks the same one.
  std::sort(relays.begin(), relays.end(), [](const DirectoryRelay& a, const DirectoryRelay& b) { return a.address < b.address; });
  return relays;
}

// The first relay to ask fixes the zero point and later ones adopt it. With wall clock 1000000 and
// own time 4000 it stores 996000; a relay asking at 1000500 then gets 4500, whatever its own time.
std::optional<std::uint64_t> RedisDirectory::SharedTimeMs(std::uint64_t ownTimeMs) {
  Connection* c = Use();
  if (!c) return std::nullopt;
  const std::uint64_t now = m_WallClock->NowMs();
  // Both subtractions stop at 0, because unsigned values would wrap to a huge time.
  const std::uint64_t ownZero = now >= ownTimeMs ? now - ownTimeMs : 0;
  const auto replies = c->Pipeline({{"SET", Key("clock"), std::to_string(ownZero), "NX"}, {"GET", Key("clock")}});
  if (replies.empty()) return std::nullopt;
  std::size_t zero = 0;
  if (!ParseCount(Text(replies[1].get()), zero)) {
    if (m_Malformed.insert("clock").second)
      engine::Log::Warning("relay: the directory's shared clock is malformed: this relay keeps its own");
    return ownTimeMs;
  }
  return now >= zero ? now - zero : 0;
}

const RoomsByRelay* RedisDirectory::Rooms() {
  // Changes a failed call found are still the caller's to learn of.
  if (m_ChangesDelivered) m_Changed.emplace();
  // Stays false through every early return below, so the next call adds to the names already
  // collected.
  m_ChangesDelivered = false;
  const auto relays = Relays();
  if (!relays) return nullptr;
  // Asked again because Relays() may have lost the connection while pruning stale members.
  Connection* c = Use();
  if (!c) return nullptr;
  std::set<std::string> live;
  std::vector<std::string> fetch;
  std::vector<Args> commands;
  for (const auto& relay : *relays) {
    live.insert(relay.address);
    auto it = m_Known.find(relay.address);
    if (it != m_Known.end() && it->second.generation + ":" + std::to_string(it->second.version) == relay.version) continue;
    // For a relay not seen before this creates an entry with generation "" and version 0, which
    // the script answers with the full list. The entry advances only in ApplyRead(), so a failed
    // read is repeated next time.
    const Known& known = m_Known[relay.address];
    fetch.push_back(relay.address);
    commands.push_back({"EVAL", kReadScript, "3", Key("relay:" + relay.address), Key("rooms:" + relay.address),
                        Key("changes:" + relay.address), known.generation, std::to_string(known.version)});
  }
  const auto gone = [&](const auto& entry) { return !live.contains(entry.first); };  // expired relays
  // The lost rooms are not named one by one, so the change set becomes "everything".
  if (std::erase_if(m_Rooms, gone) > 0) m_Changed.reset();
  std::erase_if(m_Known, gone);
  if (!commands.empty()) {
    const auto replies = c->Pipeline(commands);
    if (replies.empty()) return nullptr;
    for (std::size_t i = 0; i < fetch.size(); ++i) ApplyRead(fetch[i], *replies[i]);
  }
  m_ChangesDelivered = true;
  return &m_Rooms;
}

// Answers from the local copy, one room per relay that lists the name, in address order. The
// pointers lead into m_Rooms and hold only until it next changes.
std::vector<const DirectoryRoom*> RedisDirectory::Named(const std::string& name) const {
  std::vector<const DirectoryRoom*> found;
  for (const auto& [address, known] : m_Known) {
    auto place = known.index.find(name);
    auto rooms = m_Rooms.find(address);
    if (place != known.index.end() && rooms != m_Rooms.end()) found.push_back(&rooms->second[place->second]);
  }
  return found;
}

void RedisDirectory::ApplyRead(const std::string& address, const redisReply& answer) {
  if (answer.type != REDIS_REPLY_ARRAY || answer.elements != 4 || answer.element[3]->type != REDIS_REPLY_ARRAY) {
    // Gone since Relays() read it: nothing of it is listed.
    m_Rooms.erase(address);
    m_Known.erase(address);
    m_Changed.reset();
    return;
  }
  Known& known = m_Known[address];
  long long version = 0;
  const std::string versionText = Text(answer.element[1]);
  std::from_chars(versionText.data(), versionText.data() + versionText.size(), version);
  // A full list does not mention rooms that are gone, so the old ones must be cleared first.
  if (Text(answer.element[2]) == "all") {
    m_Rooms[address].clear();
    known.index.clear();
    m_Changed.reset();
  }
  known.generation = Text(answer.element[0]);
  known.version = version;
  const redisReply& items = *answer.element[3];
  // Both kinds of answer are name and entry pairs. A removed room's HGET is false in Lua, which
  // reaches us as nil and leads to DropRoom().
  for (std::size_t k = 0; k + 1 < items.elements; k += 2) {
    const std::string name = Bytes(items.element[k]);
    if (m_Changed) m_Changed->insert(name);
    if (items.element[k + 1]->type == REDIS_REPLY_STRING) PutRoom(address, name, Bytes(items.element[k + 1]));
    else DropRoom(address, name);
  }
}

void RedisDirectory::PutRoom(const std::string& address, const std::string& name, const std::string& bytes) {
  auto room = DirectoryRoom::Decode(bytes);
  if (!room || room->name != name) {
    if (m_Malformed.insert(address + " " + name).second)
      engine::Log::Warning("relay: the directory holds a malformed room entry from {0}: left out", address);
    // An earlier good copy goes too, rather than staying listed out of date.
    DropRoom(address, name);
    return;
  }
  room->relay = address;
  std::vector<DirectoryRoom>& rooms = m_Rooms[address];
  auto& index = m_Known[address].index;
  if (auto it = index.find(name); it != index.end()) {
    rooms[it->second] = std::move(*room);
    return;
  }
  // The size before push_back is the new room's place, so these two lines must keep their order.
  index[name] = rooms.size();
  rooms.push_back(std::move(*room));
}

// Fills the gap with the last room so the other places stay valid. Dropping B from A, B, C, D
// moves D to place 1 and leaves C at 2, so order is not kept. An unknown name does nothing.
void RedisDirectory::DropRoom(const std::string& address, const std::string& name) {
  auto& index = m_Known[address].index;
  auto it = index.find(name);
  if (it == index.end()) return;
  std::vector<DirectoryRoom>& rooms = m_Rooms[address];
  const std::size_t place = it->second;
  index.erase(it);
  // Skipped when the dropped room is itself the last: the index line would otherwise put the
  // erased name back.
  if (place + 1 != rooms.size()) {  // the last room takes the gap
    rooms[place] = std::move(rooms.back());
    index[rooms[place].name] = place;
  }
  rooms.pop_back();
}

}  // namespace relay
