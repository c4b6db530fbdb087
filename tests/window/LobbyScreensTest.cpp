// The lobby's screens as the window draws them: the room list with a room in it, and the room
// screen with four players, each from its own game over the in-memory network.

#include "WindowFixture.h"
#include "lobby/LobbyFixture.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

class LobbyScreensTest : public lobbytest::LobbyTest {
 protected:
  // Draws the player's game (its images from the content folder) and saves the frame.
  window::Pixels Shoot(lobbytest::LobbyPlayer& p, const std::string& file) {
    window::WindowOptions options;
    options.width = 1280;
    options.height = 720;
    options.vsync = false;
    options.contentDir = COUNTERSTEER_CONTENT_DIR;
    std::string error;
    auto front = window::FrontEnd::Open(options, error);
    if (!front) {
      ADD_FAILURE() << "a display is set but no window opened: " << error;
      return {};
    }
    window::Pixels pixels;
    p.In([&] {
      engine::World& world = engine::World::Current();
      world.Step(0.02f);
      front->Render(world);
      pixels = front->ReadPixels();
      EXPECT_TRUE(front->SaveScreenshot(windowtest::ShotPath(file)));
      front->Present();
    });
    return pixels;
  }

  // The pixels of an image's rectangle: how many are near white, and how many are of a colour
  // (a plain rectangle, drawn when the sprite names no image, is all white).
  static std::pair<int, int> WhiteAndColoured(const window::Pixels& p, const engine::Image& image) {
    const engine::Rect r = image.GetComponent<engine::RectTransform>()->screenRect();
    int white = 0, coloured = 0;
    for (int y = static_cast<int>(r.min.y); y < static_cast<int>(r.max().y); ++y)
      for (int x = static_cast<int>(r.min.x); x < static_cast<int>(r.max().x); ++x) {
        if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
        const windowtest::Rgb c = windowtest::PixelAt(p, x, y);
        if (c.r > 0.9f && c.g > 0.9f && c.b > 0.9f) ++white;
        if (std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 0.3f) ++coloured;
      }
    return {white, coloured};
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
  const window::Pixels shot = Shoot(a, "lobby-room-screen.png");
  // The ping indicators, the track icon and the regime icon draw their images, not white squares.
  a.In([&] {
    std::vector<const engine::Image*> images{a.lobby.inRoom->SelectedTrackIcon.Get(), a.lobby.inRoom->RegimeIcon.Get()};
    for (auto& [actor, row] : a.lobby.inRoom->Players)
      if (row && row->gameObject().activeSelf()) images.push_back(row->PingIndicatorImage.Get());
    for (const engine::Image* image : images) {
      ASSERT_NE(image, nullptr);
      EXPECT_FALSE(image->sprite.empty()) << image->name();
      const auto [white, coloured] = WhiteAndColoured(shot, *image);
      const engine::Rect r = image->GetComponent<engine::RectTransform>()->screenRect();
      EXPECT_LT(static_cast<float>(white), 0.5f * r.size.x * r.size.y) << image->name() << " " << image->sprite;
      if (image->sprite.find("Ping") != std::string::npos) {
        EXPECT_GT(coloured, 10) << image->name() << " " << image->sprite;
      }
    }
  });
}

}  // namespace
