#include "server/relay/RelayConfig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

std::string Write(const std::string& text) {
  const std::string path = ::testing::TempDir() + "relay_config.json";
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

  const std::pair<const char*, const char*> bad[] = {
      {R"({"port": 70000})", "port"},
      {R"({"port": -1})", "port"},
      {R"({"maxPlayersPerRoom": 0})", "maxPlayersPerRoom"},
      {R"({"maxClients": "many"})", "maxClients"},
      {R"({"batchWindowMS": 5})", "unknown setting"},
      {R"([1, 2])", "not a JSON object"},
      {"{", "not a JSON object"},
  };
  for (const auto& [text, expected] : bad) {
    error.clear();
    EXPECT_FALSE(relay::RelayConfig::Load(Write(text), error)) << text;
    EXPECT_NE(error.find(expected), std::string::npos) << text << " -> " << error;
  }
  EXPECT_FALSE(relay::RelayConfig::Load("/nonexistent/relay.json", error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace
