#include "server/relay/RedisDirectory.h"

#include "platform/engine/Log.h"

#include <hiredis.h>

#include <algorithm>
#include <chrono>
#include <charconv>

namespace relay {

namespace {

using Args = std::vector<std::string>;

struct ReplyFree {
  void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyFree>;

std::uint64_t NowMs() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

std::string Text(const redisReply* r) {
  if (!r || (r->type != REDIS_REPLY_STRING && r->type != REDIS_REPLY_STATUS)) return {};
  return std::string(r->str, r->len);
}

bool ParseCount(const std::string& text, std::size_t& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Claims KEYS[1] field ARGV[1] for ARGV[2] unless a live relay (ARGV[3] .. its address) holds it.
constexpr const char* kClaimScript = R"(
local owner = redis.call('HGET', KEYS[1], ARGV[1])
if owner and owner ~= ARGV[2] and redis.call('EXISTS', ARGV[3] .. owner) == 1 then return 0 end
redis.call('HSET', KEYS[1], ARGV[1], ARGV[2])
return 1)";

// Removes KEYS[1] field ARGV[1] if ARGV[2] holds it.
constexpr const char* kReleaseScript = R"(
if redis.call('HGET', KEYS[1], ARGV[1]) == ARGV[2] then redis.call('HDEL', KEYS[1], ARGV[1]) end
return 1)";

}  // namespace

std::string DirectorySettings::Check() const {
  std::string host;
  std::uint16_t port = 0;
  const std::string store = redis.starts_with("redis://") ? redis.substr(8) : redis;
  if (!ParseHostPort(store, host, port)) return "the directory \"" + redis + "\" is not redis://HOST:PORT";
  if (!ParseHostPort(publicAddress, host, port))
    return "the public address \"" + publicAddress + "\" is not HOST:PORT (where clients reach this relay)";
  if (expiryMs < 2 * registerMs) return "the directory's expiry must be at least twice its registration interval";
  if (prefix.empty()) return "the directory's key prefix is empty";
  return {};
}

bool ParseHostPort(const std::string& text, std::string& host, std::uint16_t& port) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
  host = text.substr(0, colon);
  if (host.front() == '[' && host.back() == ']' && host.size() > 2) host = host.substr(1, host.size() - 2);
  if (host.size() > 255) return false;
  for (char c : host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':')) return false;
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data() + colon + 1, text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535) return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

// One connection to the store. Any failure closes it; Use() opens a new one after retryMs.
class RedisDirectory::Connection {
 public:
  explicit Connection(redisContext* c) : m_Context(c) {}
  ~Connection() { redisFree(m_Context); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool Broken() const { return m_Broken; }

  // Sends every command, then reads every answer; empty when the connection failed.
  std::vector<Reply> Pipeline(const std::vector<Args>& commands) {
    std::vector<Reply> replies;
    if (m_Broken) return replies;
    for (const Args& args : commands) {
      std::vector<const char*> argv;
      std::vector<std::size_t> lengths;
      for (const auto& a : args) {
        argv.push_back(a.data());
        lengths.push_back(a.size());
      }
      if (redisAppendCommandArgv(m_Context, static_cast<int>(argv.size()), argv.data(), lengths.data()) != REDIS_OK)
        return Fail();
    }
    for (std::size_t i = 0; i < commands.size(); ++i) {
      void* raw = nullptr;
      if (redisGetReply(m_Context, &raw) != REDIS_OK || !raw) return Fail();
      Reply reply(static_cast<redisReply*>(raw));
      if (reply->type == REDIS_REPLY_ERROR) {
        engine::Log::Warning("relay: the directory refused a command: {0}", std::string(reply->str, reply->len));
        return Fail();
      }
      replies.push_back(std::move(reply));
    }
    return replies;
  }
  Reply Command(const Args& args) {
    auto replies = Pipeline({args});
    return replies.empty() ? Reply() : std::move(replies.front());
  }

 private:
  std::vector<Reply> Fail() {
    if (!m_Broken) engine::Log::Warning("relay: lost the room directory: {0}", m_Context->errstr[0] ? m_Context->errstr : "error reply");
    m_Broken = true;
    return {};
  }

  redisContext* m_Context;
  bool m_Broken = false;
};

RedisDirectory::RedisDirectory(DirectorySettings settings) : m_Settings(std::move(settings)) {}

RedisDirectory::~RedisDirectory() {
  // Leave at once rather than at the expiry: a relay that stops cleanly takes its rooms along.
  if (Connection* c = Use())
    c->Pipeline({{"DEL", Key("relay:" + Self())}, {"DEL", Key("rooms:" + Self())}, {"SREM", Key("relays"), Self()}});
}

bool RedisDirectory::Reachable() const { return m_Connection && !m_Connection->Broken(); }

RedisDirectory::Connection* RedisDirectory::Use() {
  if (m_Connection && !m_Connection->Broken()) return m_Connection.get();
  if (m_Connection) {  // it failed just now: wait before trying again
    m_Connection.reset();
    m_RetryAt = NowMs() + m_Settings.retryMs;
  }
  const std::uint64_t now = NowMs();
  if (now < m_RetryAt) return nullptr;
  m_RetryAt = now + m_Settings.retryMs;
  std::string host;
  std::uint16_t port = 0;
  const std::string store = m_Settings.redis.starts_with("redis://") ? m_Settings.redis.substr(8) : m_Settings.redis;
  if (!ParseHostPort(store, host, port)) return nullptr;
  const timeval timeout{static_cast<time_t>(m_Settings.timeoutMs / 1000),
                        static_cast<suseconds_t>((m_Settings.timeoutMs % 1000) * 1000)};
  redisContext* c = redisConnectWithTimeout(host.c_str(), port, timeout);
  if (!c || c->err) {
    if (!m_Warned)
      engine::Log::Warning("relay: cannot reach the room directory at {0}: {1}", m_Settings.redis,
                           c ? c->errstr : "out of memory");
    m_Warned = true;
    if (c) redisFree(c);
    return nullptr;
  }
  redisSetTimeout(c, timeout);
  redisEnableKeepAlive(c);
  m_Connection = std::make_unique<Connection>(c);
  if (m_Warned) engine::Log::Info("relay: reached the room directory at {0} again", m_Settings.redis);
  m_Warned = false;
  m_Rooms.clear();
  m_Raw.clear();
  m_Versions.clear();
  return m_Connection.get();
}

bool RedisDirectory::Register(std::size_t players, std::size_t rooms) {
  Connection* c = Use();
  if (!c) return false;
  const std::string relayKey = Key("relay:" + Self());
  const std::string expiry = std::to_string(m_Settings.expiryMs);
  const auto replies = c->Pipeline({{"EXISTS", relayKey},
                                    {"HSET", relayKey, "address", Self(), "players", std::to_string(players), "rooms",
                                     std::to_string(rooms)},
                                    {"PEXPIRE", relayKey, expiry},
                                    {"PEXPIRE", Key("rooms:" + Self()), expiry},
                                    {"SADD", Key("relays"), Self()}});
  if (replies.empty()) return false;
  return replies[0]->type == REDIS_REPLY_INTEGER && replies[0]->integer == 0;
}

bool RedisDirectory::Publish(const std::vector<DirectoryRoom>& changed, const std::vector<std::string>& removed,
                             std::size_t players, std::size_t rooms) {
  Connection* c = Use();
  if (!c) return false;
  const std::string relayKey = Key("relay:" + Self());
  const std::string roomsKey = Key("rooms:" + Self());
  std::vector<Args> commands;
  if (!changed.empty()) {
    Args set = {"HSET", roomsKey};
    for (const DirectoryRoom& room : changed) {
      const auto bytes = room.Encode();
      set.push_back(room.name);
      set.emplace_back(bytes.begin(), bytes.end());
    }
    commands.push_back(std::move(set));
  }
  if (!removed.empty()) {
    Args del = {"HDEL", roomsKey};
    del.insert(del.end(), removed.begin(), removed.end());
    commands.push_back(std::move(del));
  }
  commands.push_back({"HSET", relayKey, "address", Self(), "players", std::to_string(players), "rooms", std::to_string(rooms)});
  commands.push_back({"HINCRBY", relayKey, "version", "1"});
  const std::string expiry = std::to_string(m_Settings.expiryMs);
  commands.push_back({"PEXPIRE", relayKey, expiry});
  commands.push_back({"PEXPIRE", roomsKey, expiry});
  return !c->Pipeline(commands).empty();
}

NameClaim RedisDirectory::Claim(const std::string& name) {
  Connection* c = Use();
  if (!c) return NameClaim::Unreachable;
  const Reply r = c->Command({"EVAL", kClaimScript, "1", Key("names"), name, Self(), Key("relay:")});
  if (!r) return NameClaim::Unreachable;
  return r->type == REDIS_REPLY_INTEGER && r->integer == 1 ? NameClaim::Claimed : NameClaim::Taken;
}

void RedisDirectory::Release(const std::string& name) {
  if (Connection* c = Use()) c->Command({"EVAL", kReleaseScript, "1", Key("names"), name, Self()});
}

std::optional<std::string> RedisDirectory::Locate(const std::string& name) {
  Connection* c = Use();
  if (!c) return std::nullopt;
  const Reply owner = c->Command({"HGET", Key("names"), name});
  if (!owner) return std::nullopt;
  const std::string relay = Text(owner.get());
  if (relay.empty()) return std::string();
  // Held only while its relay is registered and lists it.
  const auto replies = c->Pipeline({{"EXISTS", Key("relay:" + relay)}, {"HEXISTS", Key("rooms:" + relay), name}});
  if (replies.empty()) return std::nullopt;
  const bool live = replies[0]->integer == 1 && replies[1]->integer == 1;
  return live ? relay : std::string();
}

std::optional<std::vector<DirectoryRelay>> RedisDirectory::Relays() {
  Connection* c = Use();
  if (!c) return std::nullopt;
  const Reply members = c->Command({"SMEMBERS", Key("relays")});
  if (!members || members->type != REDIS_REPLY_ARRAY) return std::nullopt;
  std::vector<std::string> addresses;
  for (std::size_t i = 0; i < members->elements; ++i) addresses.push_back(Text(members->element[i]));
  std::vector<Args> commands;
  for (const auto& a : addresses) commands.push_back({"HMGET", Key("relay:" + a), "address", "players", "rooms", "version"});
  if (commands.empty()) return std::vector<DirectoryRelay>{};
  const auto replies = c->Pipeline(commands);
  if (replies.empty()) return std::nullopt;
  std::vector<DirectoryRelay> relays;
  std::vector<Args> stale;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    const redisReply* r = replies[i].get();
    if (r->type != REDIS_REPLY_ARRAY || r->elements != 4 || r->element[0]->type == REDIS_REPLY_NIL) {
      stale.push_back({"SREM", Key("relays"), addresses[i]});  // expired
      continue;
    }
    DirectoryRelay relay;
    relay.address = Text(r->element[0]);
    std::string host;
    std::uint16_t port = 0;
    if (relay.address != addresses[i] || !ParseHostPort(relay.address, host, port) ||
        !ParseCount(Text(r->element[1]), relay.players) || !ParseCount(Text(r->element[2]), relay.rooms)) {
      if (m_Malformed.insert(addresses[i]).second)
        engine::Log::Warning("relay: the directory holds a malformed registration for \"{0}\": left out", addresses[i]);
      continue;
    }
    relay.version = Text(r->element[3]);
    relays.push_back(std::move(relay));
  }
  if (!stale.empty()) c->Pipeline(stale);
  // By address: among equally loaded relays every front picks the same one.
  std::sort(relays.begin(), relays.end(), [](const DirectoryRelay& a, const DirectoryRelay& b) { return a.address < b.address; });
  return relays;
}

const RoomsByRelay* RedisDirectory::Rooms() {
  const auto relays = Relays();
  if (!relays) return nullptr;
  Connection* c = Use();
  if (!c) return nullptr;
  std::map<std::string, std::string> versions;
  std::vector<std::string> fetch;
  for (const auto& relay : *relays) {
    versions[relay.address] = relay.version;
    auto it = m_Versions.find(relay.address);
    if (it == m_Versions.end() || it->second != relay.version) fetch.push_back(relay.address);
  }
  std::erase_if(m_Rooms, [&](const auto& entry) { return !versions.contains(entry.first); });  // expired relays
  std::erase_if(m_Raw, [&](const auto& entry) { return !versions.contains(entry.first); });
  if (!fetch.empty()) {
    std::vector<Args> commands;
    for (const auto& a : fetch) commands.push_back({"HGETALL", Key("rooms:" + a)});
    const auto replies = c->Pipeline(commands);
    if (replies.empty()) return nullptr;
    for (std::size_t i = 0; i < fetch.size(); ++i) {
      const redisReply* r = replies[i].get();
      std::vector<DirectoryRoom>& rooms = m_Rooms[fetch[i]];
      // An entry stored as before is kept as decoded before: a relay's change of one room costs
      // the decoding of that room only.
      std::map<std::string, std::pair<std::string, std::size_t>>& raw = m_Raw[fetch[i]];
      std::vector<DirectoryRoom> before = std::move(rooms);
      std::map<std::string, std::pair<std::string, std::size_t>> rawBefore = std::move(raw);
      rooms.clear();
      raw.clear();
      if (r->type != REDIS_REPLY_ARRAY) continue;
      rooms.reserve(r->elements / 2);
      for (std::size_t k = 0; k + 1 < r->elements; k += 2) {
        const redisReply* nameItem = r->element[k];
        const redisReply* bytesItem = r->element[k + 1];
        const std::string name(nameItem->str ? nameItem->str : "", nameItem->len);
        std::string bytes(bytesItem->str ? bytesItem->str : "", bytesItem->len);
        if (auto old = rawBefore.find(name); old != rawBefore.end() && old->second.first == bytes) {
          raw[name] = {std::move(bytes), rooms.size()};
          rooms.push_back(std::move(before[old->second.second]));
          continue;
        }
        auto room = DirectoryRoom::Decode(bytes);
        if (room && room->name == name) raw[name] = {std::move(bytes), rooms.size()};
        if (!room || room->name != Text(r->element[k])) {
          if (m_Malformed.insert(fetch[i] + " " + Text(r->element[k])).second)
            engine::Log::Warning("relay: the directory holds a malformed room entry from {0}: left out", fetch[i]);
          continue;
        }
        room->relay = fetch[i];
        rooms.push_back(std::move(*room));
      }
    }
  }
  m_Versions = std::move(versions);
  return &m_Rooms;
}

}  // namespace relay
