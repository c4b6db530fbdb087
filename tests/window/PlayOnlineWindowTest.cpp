// The window game online against bots of another process: a `countersteer relay` and a
// `countersteer online --relay ... --room R` process on loopback, and a game set up as
// `countersteer play` sets it up, drawn in a window, whose player (a script pressing the
// windows' buttons and keys; the autopilot drives) goes ONLINE, joins room R by its row, takes
// a car in the car window and presses ready. After the race the results' "Main menu" lands back
// on the room screen; Escape and the in-race menu's "Main menu" leave the race for the main
// menu while the bots race on to the end.
//
// The race is one lap of a short oval with a short end-of-game countdown, at wall-clock pace.

#include "WindowFixture.h"

#include "lobby/InRoomUI.h"
#include "lobby/LobbyManager.h"
#include "lobby/RoomListUI.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/World.h"
#include "platform/engine/ui/Button.h"
#include "platform/kit/data/PlayerProfile.h"
#include "platform/net/NetworkService.h"
#include "race/GameController.h"
#include "scenes/MainMenuScene.h"
#include "scenes/RaceSession.h"
#include "settings/AssetDatabase.h"
#include "support/ChildProcess.h"
#include "support/FreePort.h"
#include "ui/MainMenuUI.h"
#include "ui/SelectCarMenuUI.h"
#include "ui/UITemplates.h"
#include "ui/WindowsController.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

class PlayOnlineWindowTest : public ::testing::Test {
 protected:
  fs::path home = fs::temp_directory_path() / ("cs-play-online-window-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::path content = home / "content";
  std::string address;
  std::unique_ptr<testsupport::Child> relay;
  std::unique_ptr<testsupport::Child> bots;
  std::unique_ptr<scenes::RaceSession> session;
  std::unique_ptr<window::FrontEnd> front;
  std::chrono::steady_clock::time_point next;

  template <class F>
  auto In(F&& f) {
    engine::ContextScope scope(session->Context());
    return f();
  }

  void SetUp() override {
    fs::remove_all(home);
    fs::create_directories(home);
    fs::copy(COUNTERSTEER_CONTENT_DIR, content, fs::copy_options::recursive);
    fs::copy_file(COUNTERSTEER_APP_FIXTURES "/ShortOval.json", content / "tracks" / "CoastlineCircuit.json",
                  fs::copy_options::overwrite_existing);
    address = "127.0.0.1:" + std::to_string(testsupport::FreeUdpPort());
    Edit("trackpresets/Coastline.json", [](nlohmann::json& d) { d["m_LapsCount"] = 1; });
    // Every region of the settings is this test's relay, as the shipped ones name a local one.
    Edit("settings/MultiplayerSettings.json", [this](nlohmann::json& d) {
      d["m_SecondsToEndGame"] = 4;
      d["m_AvailableTracksForMultiplayer"] = {"Coastline"};
      for (auto& server : d["m_Servers"]) server["m_ServerAddress"] = address;
    });
  }
  void TearDown() override {
    session.reset();
    front.reset();
    bots.reset();
    relay.reset();
    fs::remove_all(home);
  }

  void Edit(const std::string& file, const std::function<void(nlohmann::json&)>& change) {
    nlohmann::json doc = nlohmann::json::parse(std::ifstream(content / file));
    change(doc);
    std::ofstream(content / file) << doc.dump(1);
  }

  // The relay, and two headless players (one and a bot) waiting in room R for a third.
  void StartRelayAndBots() {
    const std::string port = address.substr(address.find(':') + 1);
    relay = std::make_unique<testsupport::Child>(COUNTERSTEER_BIN, std::vector<std::string>{"relay", "--port", port},
                                                 testsupport::SpawnOptions{{}, home / "relay.log", {}, false});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    bots = std::make_unique<testsupport::Child>(
        COUNTERSTEER_BIN,
        std::vector<std::string>{"online", "--content", content.string(), "--relay", address, "--room", "R", "--bots",
                                 "1", "--players", "3", "--json"},
        testsupport::SpawnOptions{{{"XDG_DATA_HOME", (home / "bots").string()}}, home / "bots.json", home / "bots.log", false});
  }

  // The game as `play` makes it: main menu first, the lobby's online races followed.
  void OpenGame() {
    scenes::RaceOptions options;
    options.contentDir = content;
    options.playerInMenus = true;
    options.payPrizes = true;
    options.lobbyOnline = true;
    options.seed = 7;
    session = std::make_unique<scenes::RaceSession>(options);
    ASSERT_TRUE(session->Prepare()) << session->Error();
    In([&] {
      ui::InstallUITemplates();
      scenes::RegisterMainMenuScene(engine::World::Current().scenes());
      kit::PlayerProfile::SetNickName("Pat");
    });
    window::WindowOptions windowOptions;
    windowOptions.width = 960;
    windowOptions.height = 540;
    windowOptions.vsync = false;
    windowOptions.contentDir = content;
    std::string error;
    front = window::FrontEnd::Open(windowOptions, error);
    ASSERT_TRUE(front) << error;
    session->Begin();
    next = std::chrono::steady_clock::now();
  }

  // One frame as play runs it, at wall-clock pace: step, input, draw.
  void Frame() {
    session->Frame(0.02f);
    EXPECT_EQ(session->Error(), "");
    engine::World& world = session->Context().Get<engine::World>();
    front->PollEvents(world);
    front->Render(world);
    front->Present();
    next += std::chrono::milliseconds(20);
    std::this_thread::sleep_until(next);
    if (std::chrono::steady_clock::now() > next + std::chrono::milliseconds(200)) next = std::chrono::steady_clock::now();
  }

  bool Until(const std::function<bool()>& pred, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (In(pred)) return true;
      Frame();
    }
    return In(pred);
  }

  void Shot(const std::string& name) {
    In([&] {
      engine::World& world = engine::World::Current();
      front->Render(world);
      EXPECT_TRUE(front->SaveScreenshot(windowtest::ShotPath(name)));
      front->Present();
    });
  }

  scenes::MainMenuObjects Menu() { return In([] { return scenes::MainMenuObjects::Find(engine::World::Current()); }); }
  lobby::LobbyManager* Lobby() { return dynamic_cast<lobby::LobbyManager*>(Menu().multiplayer); }
  bool InRoom() { return In([] { return net::NetworkService::Current().InRoom(); }); }

  // Presses a button of the current scene by its object's name, when a player could.
  bool PressNamed(const std::string& name) {
    return In([&] {
      for (engine::Button* button : engine::World::Current().FindObjectsOfType<engine::Button>())
        if (button->gameObject().name() == name && button->IsInteractable() && button->gameObject().activeInHierarchy()) {
          button->Press();
          return true;
        }
      return false;
    });
  }

  // ONLINE, room R's row, a car in the car window, READY; then the race with all three cars.
  void JoinTheBotsAndRace() {
    ASSERT_TRUE(Until([&] {
      const scenes::MainMenuObjects m = scenes::MainMenuObjects::Find(engine::World::Current());
      return m.Loaded() && m.windows->CurrentWindow() == m.mainMenu && m.mainMenu->StartMultiplayerButton->IsInteractable();
    }, 20));
    In([&] { Menu().mainMenu->StartMultiplayerButton->Press(); });
    lobby::RoomItemUI* row = nullptr;
    ASSERT_TRUE(Until([&] {
      for (auto& r : Lobby()->RoomListHolder->RoomItems)
        if (r && r->gameObject().activeSelf() && r->Room && r->Room->name == "R") row = r.Get();
      return row != nullptr;
    }, 30));
    Shot("play-online-room-list.png");
    In([&] { row->OnClickButton->Press(); });
    ASSERT_TRUE(Until([&] {
      const scenes::MainMenuObjects m = scenes::MainMenuObjects::Find(engine::World::Current());
      return m.windows->CurrentWindow() == m.cars && m.cars->selectButton()->IsInteractable();
    }, 20));
    In([&] { Menu().cars->selectButton()->Press(); });
    ASSERT_TRUE(Until([&] {
      return Menu().windows->CurrentWindow() == Lobby() && Lobby()->InRoomHolder->ReadyButton->IsInteractable();
    }, 20));
    In([&] { Lobby()->InRoomHolder->ReadyButton->Press(); });
    ASSERT_TRUE(Until([] { return race::GameController::RaceIsStarted() && race::GameController::AllCars().size() == 3; }, 90));
  }

  // The bots' process ended well (not called off), every car still in the race finished on each
  // of its clients.
  void ExpectTheBotsFinished(int cars) {
    const std::optional<int> code = bots->WaitFor(std::chrono::seconds(120));
    std::stringstream log;
    log << std::ifstream(home / "bots.log").rdbuf();
    ASSERT_TRUE(code.has_value()) << "the bots still race:\n" << log.str();
    ASSERT_EQ(*code, 0) << log.str();
    const nlohmann::json result = nlohmann::json::parse(std::ifstream(home / "bots.json"), nullptr, false);
    ASSERT_TRUE(result.is_object()) << log.str();
    ASSERT_EQ(result.at("clients").size(), 2u);
    EXPECT_FALSE(result.at("called_off").get<bool>());
    for (const auto& client : result["clients"]) EXPECT_EQ(client.at("cars_finished"), cars) << client.dump();
  }
};

TEST_F(PlayOnlineWindowTest, AfterTheRaceTheResultsLeadBackToTheRoomScreen) {
  SKIP_WITHOUT_DISPLAY();
  StartRelayAndBots();
  OpenGame();
  JoinTheBotsAndRace();
  ASSERT_TRUE(Until([&] { return session->Over(); }, 120)) << "the race ends once every car has finished";
  ASSERT_TRUE(Until([&] { return PressNamed("Main Menu Button"); }, 20)) << "the results offer the main menu";

  // Still in the room: the main menu's room check opens the lobby on the room screen (which
  // shows the car window first, as whenever it is made).
  ASSERT_TRUE(Until([&] {
    const scenes::MainMenuObjects m = scenes::MainMenuObjects::Find(engine::World::Current());
    return m.Loaded() && m.windows->CurrentWindow() == m.cars && m.cars->selectButton()->IsInteractable();
  }, 30));
  EXPECT_TRUE(InRoom());
  In([&] { Menu().cars->selectButton()->Press(); });
  ASSERT_TRUE(Until([&] {
    return Menu().windows->CurrentWindow() == Lobby() && Lobby()->InRoomHolder->gameObject().activeInHierarchy();
  }, 20));
  EXPECT_TRUE(InRoom());
  Until([] { return false; }, 1);
  Shot("play-online-back-in-room.png");
  ExpectTheBotsFinished(3);
}

TEST_F(PlayOnlineWindowTest, TheInRaceMenuLeavesTheRaceForTheMainMenuAndTheOthersRaceOn) {
  SKIP_WITHOUT_DISPLAY();
  StartRelayAndBots();
  OpenGame();
  JoinTheBotsAndRace();
  Until([] { return false; }, 2);
  // Escape pauses; the in-race menu's "Main menu" leaves the room and the race.
  In([] { engine::World::Current().input().SetKey(engine::KeyCode::Escape, true); });
  Frame();
  In([] { engine::World::Current().input().SetKey(engine::KeyCode::Escape, false); });
  ASSERT_TRUE(Until([&] { return PressNamed("Exit Button"); }, 10)) << "the in-race menu shows";
  ASSERT_TRUE(Until([&] {
    const scenes::MainMenuObjects m = scenes::MainMenuObjects::Find(engine::World::Current());
    return m.Loaded() && m.windows->CurrentWindow() == m.mainMenu;
  }, 30));
  for (int i = 0; i < 25; ++i) Frame();
  EXPECT_FALSE(InRoom());
  EXPECT_EQ(Menu().windows->CurrentWindow(), Menu().mainMenu) << "no room check brings a player who left back";
  Shot("play-online-left-race.png");
  // The player's car left with the player: the bots race on and finish theirs.
  ExpectTheBotsFinished(2);
}

}  // namespace
