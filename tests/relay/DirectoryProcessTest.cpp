// Relay processes (`countersteer relay --directory`) sharing a real Redis on loopback, killed
// the way a crash kills them: the names of a dead relay's rooms are free again within the
// expiry, whether a new process takes over its address at once or another relay takes the name.

#include "net/NetFixture.h"
#include "platform/net/EnetTransport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

namespace {

class DirectoryProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = nettest::SharedRedis().Unavailable(); !why.empty()) GTEST_SKIP() << why;
  }
  void TearDown() override {
    for (auto& [port, pid] : m_Relays) Kill(pid);
  }

  static std::string AddressOf(int port) { return "127.0.0.1:" + std::to_string(port); }

  // A relay process on port, registered in the directory before this returns.
  void StartRelay(int port) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int devnull = ::open("/dev/null", O_WRONLY);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
      const std::string p = std::to_string(port), address = AddressOf(port), url = nettest::SharedRedis().Url();
      ::execl(COUNTERSTEER_BIN, COUNTERSTEER_BIN, "relay", "--port", p.c_str(), "--directory", url.c_str(), "--public",
              address.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    m_Relays[port] = pid;
    ASSERT_TRUE(Until([&] {
      const auto relays = m_Reader.Relays();
      return relays && std::any_of(relays->begin(), relays->end(), [&](const auto& r) { return r.address == AddressOf(port); });
    })) << "the relay on port " << port << " never registered";
  }
  void KillRelay(int port) { Kill(m_Relays.at(port)); }

  // A player connected to the relay on port, out of any room.
  nettest::TestClient& Connect(int port, const std::string& nick) {
    m_Players.push_back(std::make_unique<nettest::TestClient>(m_Clock, [] { return net::EnetTransport::CreateClient(); }));
    nettest::TestClient& player = *m_Players.back();
    player.client.SetNickName(nick);
    net::ConnectionSettings settings;
    settings.regions = {{"local", AddressOf(port)}};
    player.client.Connect(settings);
    EXPECT_TRUE(Until([&] { return player.client.IsConnectedAndReady(); })) << nick;
    return player;
  }
  // Creates the room; true when the player is in it, false when refused (why in rec.failures).
  bool Create(nettest::TestClient& player, const std::string& room) {
    const std::size_t failures = player.rec.failures.size();
    player.client.CreateRoom(room, {});
    Until([&] { return player.client.InRoom() || player.rec.failures.size() > failures; });
    return player.client.InRoom();
  }

  // Services every player until pred holds; false after 10 s.
  bool Until(const std::function<bool()>& pred) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      if (pred()) return true;
      for (auto& p : m_Players) p->client.Service();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
  }

  relay::RedisDirectory m_Reader{nettest::DirectoryFor("reader:1", "cs:dir:")};  // the relays' default prefix

 private:
  static void Kill(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }

  net::SteadyClock m_Clock;
  std::map<int, pid_t> m_Relays;
  std::vector<std::unique_ptr<nettest::TestClient>> m_Players;
};

TEST_F(DirectoryProcesses, ADeadRelaysRoomNamesAreFreeAgain) {
  const int first = testsupport::FreeUdpPort(), second = testsupport::FreeUdpPort();
  StartRelay(first);
  StartRelay(second);
  nettest::TestClient& ann = Connect(first, "Ann");
  ASSERT_TRUE(Create(ann, "harbour"));
  EXPECT_EQ(m_Reader.Locate("harbour").value_or("?"), AddressOf(first));

  // Killed and started again on the same address at once, well within the expiry: the new
  // process holds none of the old one's rooms, and their names are free at once.
  KillRelay(first);
  StartRelay(first);
  ASSERT_TRUE(Until([&] { return m_Reader.Locate("harbour").value_or("?").empty(); }));
  nettest::TestClient& bob = Connect(second, "Bob");
  bob.client.JoinLobby();
  ASSERT_TRUE(Until([&] { return bob.client.InLobby(); }));
  EXPECT_FALSE(bob.client.RoomList().contains("harbour"));
  ASSERT_TRUE(Create(bob, "harbour")) << (bob.rec.failures.empty() ? "" : net::ErrorText(bob.rec.failures.back().second));
  EXPECT_EQ(m_Reader.Locate("harbour").value_or("?"), AddressOf(second));

  // Killed for good: once its registration expires, another relay takes the name.
  nettest::TestClient& cid = Connect(first, "Cid");
  ASSERT_TRUE(Create(cid, "dunes"));  // the restarted relay carries less: the room stays there
  EXPECT_EQ(m_Reader.Locate("dunes").value_or("?"), AddressOf(first));
  KillRelay(first);
  nettest::TestClient& dan = Connect(second, "Dan");
  ASSERT_TRUE(Until([&] {
    if (Create(dan, "dunes")) return true;
    EXPECT_EQ(dan.rec.failures.back().second, net::ErrorCode::RoomExists);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return false;
  }));
  EXPECT_EQ(m_Reader.Locate("dunes").value_or("?"), AddressOf(second));
}

}  // namespace
