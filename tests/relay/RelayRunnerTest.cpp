#include "server/relay/RelayRunner.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(RelayRunner, ServesUntilAskedToStop) {
  relay::RelayConfig config;
  config.port = 0;  // any free port
  config.maxClients = 8;
  std::atomic<bool> stop{false};
  bool result = false;
  std::thread runner([&] { result = relay::RunRelay(config, stop); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  stop = true;
  runner.join();
  EXPECT_TRUE(result);
}

}  // namespace
