/*
 * Writes small JSON texts to a temporary file and loads them as relay settings, checking which are
 * accepted and which are refused with an error that names the cause. The same path is overwritten
 * each time, so a load must finish before the next text is written.
 */
#include "server/relay/RelayConfig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

std::string Write(const std::string& text) {
  const std::string path = ::testing::TempDir() + "relay_config.json";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before its path is handed to Load.
  std::ofstream(path) << text;
  return path;
}

TEST(RelayConfig, ReadsKnownKeysAndRefusesBadOnes) {
  std::string error;
  auto c = relay::RelayConfig::Load(Write(R"({"port": 6000, "batchWindowMs": 10, "messagesPerSecond": 50.5})"), error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->port, 6000);
  EXPECT_EQ(c->batchWindowMs, 10u);
  EXPECT_EQ(c->messagesPerSecond, 50.5);
  EXPECT_EQ(c->maxRooms, relay::RelayConfig{}.maxRooms);
  auto wide = relay::RelayConfig::Load(Write(R"({"maxStateBytes": 1000, "idleTimeoutMs": 0, "maxConnectionsPerAddress": 0})"), error);
  ASSERT_TRUE(wide) << error;
  EXPECT_EQ(wide->maxStateBytes, 1000u);
  EXPECT_EQ(wide->MaxIncomingMessage(), 4096u);

  const std::pair<const char*, const char*> bad[] = {
      {R"({"port": 70000})", "port"},
      {R"({"port": -1})", "port"},
      {R"({"maxPlayersPerRoom": 0})", "maxPlayersPerRoom"},
      // A batch frames bodies the clients can read; 8-bit framing is not the limit.
      {R"({"maxStateBytes": 1025})", "maxStateBytes"},
      {R"({"maxStateBytes": 0})", "maxStateBytes"},
      {R"({"maxQueuedBytesPerClient": 1000})", "maxQueuedBytesPerClient"},
      {R"({"maxRoomListBytes": 100})", "maxRoomListBytes"},
      {R"({"maxClients": "many"})", "maxClients"},
      {R"({"batchWindowMS": 5})", "unknown setting"},
      {R"([1, 2])", "not a JSON object"},
      {"{", "not a JSON object"},
  };
  for (const auto& [text, expected] : bad) {
    // Cleared so that an old message can't satisfy the check: the first two rows both expect
    // "port".
    error.clear();
    EXPECT_FALSE(relay::RelayConfig::Load(Write(text), error)) << text;
    EXPECT_NE(error.find(expected), std::string::npos) << text << " -> " << error;
  }
  EXPECT_FALSE(relay::RelayConfig::Load("/nonexistent/relay.json", error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace
