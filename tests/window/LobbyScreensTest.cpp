// The lobby's screens as the window draws them: the room list with a room in it, and the room
// screen with four players, each from its own game over the in-memory network.

#include "WindowFixture.h"
#include "lobby/LobbyFixture.h"

namespace {

class LobbyScreensTest : public lobbytest::LobbyTest {
 protected:
  void Shoot(lobbytest::LobbyPlayer& p, const std::string& file) {
    auto front = windowtest::OpenWindow(1280, 720);
    ASSERT_TRUE(front);
    p.In([&] {
      engine::World& world = engine::World::Current();
      world.Step(0.02f);
      front->Render(world);
      EXPECT_TRUE(front->SaveScreenshot(windowtest::ShotPath(file)));
      front->Present();
    });
  }
};

TEST_F(LobbyScreensTest, RoomListAndRoomScreenWithFourPlayers) {
  SKIP_WITHOUT_DISPLAY();
  std::vector<lobbytest::LobbyPlayer*> ps;
  for (const char* nick : {"Ann", "Bob", "Cid", "Dee"}) ps.push_back(&Add(nick));
  for (auto* p : ps) ToLobby(*p);
  lobbytest::LobbyPlayer& a = *ps[0];
  a.In([&] { a.lobby.roomList->CreateRoomButton->Press(); });
  ASSERT_TRUE(RunUntil([&] { return a.In([&] { return a.client->InRoom(); }); }));
  auto shownRow = [](lobbytest::LobbyPlayer& p) {
    return p.In([&]() -> lobby::RoomItemUI* {
      for (auto& row : p.lobby.roomList->RoomItems)
        if (row && row->gameObject().activeSelf()) return row.Get();
      return nullptr;
    });
  };
  auto chooseCar = [](lobbytest::LobbyPlayer& p) {
    p.In([&] { p.lobby.inRoom->OnSelectCar(GameBalance::AssetDatabase::Current().Find<GameBalance::CarPreset>("Coupe").get()); });
  };
  chooseCar(a);
  ASSERT_TRUE(RunUntil([&] { return shownRow(*ps[1]) != nullptr; }));
  Steps(60);
  Shoot(*ps[1], "lobby-room-list.png");
  for (std::size_t i = 1; i < ps.size(); ++i) {
    lobbytest::LobbyPlayer& p = *ps[i];
    p.In([&] { shownRow(p)->OnClickButton->Press(); });
    ASSERT_TRUE(RunUntil([&] { return p.In([&] { return p.client->InRoom(); }); }));
    chooseCar(p);
  }
  ps[1]->In([&] { ps[1]->lobby.inRoom->ReadyButton->Press(); });
  ASSERT_TRUE(RunUntil([&] {
    return a.In([&] {
      int n = 0;
      for (auto& [actor, row] : a.lobby.inRoom->Players)
        if (row && row->gameObject().activeSelf()) ++n;
      return n == 4;
    });
  }));
  Steps(60);
  Shoot(a, "lobby-room-screen.png");
}

}  // namespace
