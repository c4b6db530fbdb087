// Runs the built `countersteer online` against a relay process on loopback (`countersteer
// relay`), and on its own with the relay it starts itself: every player's race ends with every
// car finished. Bad choices exit 2.

#include "app/CommandRunner.h"

#include "support/ChildProcess.h"
#include "support/FreePort.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <chrono>

namespace fs = std::filesystem;

namespace {

using testsupport::FreeUdpPort;

class OnlineCommand : public ::testing::Test {
 protected:
  fs::path home = fs::temp_directory_path() /
                  ("cs-online-cmd-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());

  void SetUp() override {
    fs::remove_all(home);
    fs::create_directories(home);
  }
  void TearDown() override {
    StopRelay();
    fs::remove_all(home);
  }

  // A relay process of our own on a free loopback port, configured with configJson.
  int StartRelay(const std::string& configJson) {
    const int port = FreeUdpPort();
    const std::string config = (home / "relay.json").string();
    std::ofstream(config) << configJson;
    m_Relay = std::make_unique<testsupport::Child>(
        COUNTERSTEER_BIN, std::vector<std::string>{"relay", "--port", std::to_string(port), "--config", config});
    return port;
  }
  // The relay dies without a word, as a killed process or a lost host does.
  void KillRelay() {
    if (m_Relay) m_Relay->Stop(SIGKILL);
  }
  void StopRelay() { m_Relay.reset(); }

  CommandRun Online(const std::string& args) { return RunCountersteer("online " + args, "XDG_DATA_HOME=" + home.string()); }

  // Every player saw every car of the room and every one of them finished. The player's copies
  // of the others' cars followed them lap by lap (the state stream kept up with the game).
  static void ExpectEveryCarFinished(const CommandRun& run, std::size_t players) {
    ASSERT_EQ(run.code, 0) << run.err;
    const nlohmann::json result = nlohmann::json::parse(run.out);
    ASSERT_EQ(result["cars"].size(), players) << run.out;
    for (const auto& car : result["cars"]) EXPECT_TRUE(car["finished"].get<bool>()) << car.dump();
    ASSERT_EQ(result["clients"].size(), players);
    // Every client ranks the same agreed times with the same tie rule: one table for all.
    nlohmann::json places = nlohmann::json::array();
    for (const auto& car : result["cars"]) places.push_back(car["name"]);
    for (const auto& client : result["clients"]) EXPECT_EQ(client["places"], places) << client.dump();
    for (const auto& client : result["clients"]) {
      EXPECT_EQ(client["cars"].get<std::size_t>(), players) << client.dump();
      EXPECT_EQ(client["cars_finished"].get<std::size_t>(), players) << client.dump();
      // The first player's copy of this client's car drove the laps its owner drove. A copy
      // trails its owner by the relay's delivery time, which a fast run turns into game time:
      // on a starved machine the owner's finish can reach the copy just before it crosses the
      // line (or the owner's countdown finish just after), so a lap either way is allowed.
      EXPECT_GT(client["laps"].get<int>(), 0) << client.dump();
      for (const auto& car : result["cars"])
        if (car["name"] == client["name"]) {
          EXPECT_LE(std::abs(car["laps"].get<int>() - client["laps"].get<int>()), 1) << car.dump() << client.dump();
        }
    }
  }

 private:
  std::unique_ptr<testsupport::Child> m_Relay;
};

// A fast run sends each car's state at 40 a second of game time, so many times a second of wall
// time: the relay must allow that rate.
TEST_F(OnlineCommand, ThreePlayersRaceThroughARelayProcessAndEveryCarFinishes) {
  const int port = StartRelay(R"({"messagesPerSecond": 1e6, "messageBurst": 1e6})");
  ASSERT_GT(port, 0);
  const CommandRun run = Online("--relay 127.0.0.1:" + std::to_string(port) + " --room test --name Ann --bots 2 --json");
  ExpectEveryCarFinished(run, 3);
  const nlohmann::json result = nlohmann::json::parse(run.out);
  EXPECT_EQ(result["room"], "test");
  EXPECT_EQ(result["clients"][0]["name"], "Ann");
}

// A relay with its usual bounds drops a client that floods it; the run says so and fails
// rather than reporting a race nobody finished.
TEST_F(OnlineCommand, ARelayThatDropsThePlayersFailsTheRun) {
  const int port = StartRelay(R"({"messagesPerSecond": 20, "messageBurst": 40})");
  ASSERT_GT(port, 0);
  const CommandRun run = Online("--relay 127.0.0.1:" + std::to_string(port) + " --room test --bots 1 --json");
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("lost the connection to the room"), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out;
}

// Killed at any moment of a fast run (meeting, racing, the last messages), the relay takes the
// result with it: the run fails with the cause, never a table of frozen copies.
TEST_F(OnlineCommand, ALostRelayFailsTheRunWhateverTheTiming) {
  for (const int delayMs : {300, 600, 900, 1200}) {
    const int port = StartRelay(R"({"messagesPerSecond": 1e6, "messageBurst": 1e6})");
    ASSERT_GT(port, 0);
    std::thread killer([this, delayMs] {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      KillRelay();
    });
    const CommandRun run = Online("--relay 127.0.0.1:" + std::to_string(port) + " --room test --bots 2 --json");
    killer.join();
    if (run.code == 0) {
      // Only a race that was over, with its messages delivered, before the kill may stand.
      ExpectEveryCarFinished(run, 3);
      continue;
    }
    EXPECT_EQ(run.code, 1) << "killed after " << delayMs << " ms: " << run.err;
    // The cause: lost during the race, or already while meeting.
    EXPECT_TRUE(run.err.find("connection") != std::string::npos || run.err.find("disconnected") != std::string::npos)
        << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

TEST_F(OnlineCommand, TwoPlayersInARandomRoomOnTheRelayItStartsItself) {
  ExpectEveryCarFinished(Online("--random --bots 1 --json"), 2);
}

// The whole online race on one machine, as the README starts it.
TEST_F(OnlineCommand, FivePlayersRaceOnTheRelayItStartsItself) { ExpectEveryCarFinished(Online("--bots 4 --json"), 5); }

// The room races on the track asked for, and the bots take different cars.
TEST_F(OnlineCommand, TheRoomRacesOnTheTrackGivenAndTheBotsSpreadOverTheCars) {
  const CommandRun run = Online("--track DriftPark --bots 1 --json");
  ExpectEveryCarFinished(run, 2);
  const nlohmann::json result = nlohmann::json::parse(run.out);
  EXPECT_EQ(result["track"], "DriftPark");
  EXPECT_EQ(result["regime"], "Drift");
  EXPECT_NE(result["clients"][0]["car"], result["clients"][1]["car"]);
}

TEST_F(OnlineCommand, BadChoicesExitTwo) {
  const CommandRun region = Online("--region nowhere --bots 1");
  EXPECT_EQ(region.code, 2);
  EXPECT_NE(region.err.find("unknown region \"nowhere\"; regions: eu, us, asia"), std::string::npos) << region.err;

  const CommandRun track = Online("--track NoSuchTrack --bots 1");
  EXPECT_EQ(track.code, 2);
  EXPECT_NE(track.err.find("unknown track \"NoSuchTrack\"; online tracks: Coastline, DriftPark, HairpinValley"),
            std::string::npos)
      << track.err;

  for (const char* relay : {"nonsense", "host:99999", ":7781", "host:"}) {
    const CommandRun bad = Online(std::string("--relay ") + relay + " --bots 1");
    EXPECT_EQ(bad.code, 2) << relay;
    EXPECT_NE(bad.err.find("expected HOST:PORT"), std::string::npos) << bad.err;
  }

  const CommandRun bots = Online("--bots 8");
  EXPECT_EQ(bots.code, 2);
  EXPECT_NE(bots.err.find("--bots 8: a room holds 8 players, so at most 7 bots"), std::string::npos) << bots.err;

  const CommandRun car = Online("--car NoSuchCar --bots 1");
  EXPECT_EQ(car.code, 2);
  EXPECT_NE(car.err.find("unknown car \"NoSuchCar\""), std::string::npos) << car.err;
}

TEST_F(OnlineCommand, HelpListsEveryFlag) {
  const CommandRun help = Online("--help");
  EXPECT_EQ(help.code, 0);
  for (const char* flag : {"--relay", "--region", "--room", "--random", "--name", "--track", "--car", "--bots", "--realtime", "--json"})
    EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
}

}  // namespace
