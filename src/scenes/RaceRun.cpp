#include "scenes/RaceRun.h"

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/kit/BaseRaceEntity.h"
#include "platform/kit/CarStatistic.h"
#include "platform/kit/LoadingScreenUI.h"
#include "platform/kit/PositioningSystem.h"
#include "platform/kit/data/GameOptions.h"
#include "platform/kit/data/WorldLoading.h"
#include "platform/net/NetworkService.h"
#include "race/GameController.h"
#include "scenes/MainMenuScene.h"
#include "settings/GameSettings.h"
#include "settings/B.h"
#include "settings/MultiplayerSettings.h"
#include "settings/RegimeSettings.h"
#include "settings/TrackPreset.h"

#include <fmt/format.h>

#include <optional>

namespace scenes {
namespace {

constexpr int kFramesToLoad = 100;
constexpr int kFramesToLoadOnline = 3000;  // a minute of game time
// Online the other players load on their own clocks: a headless run steps its frames far faster
// than real time, so its wait also lasts at least this long on the wall clock.
constexpr std::chrono::seconds kWallToLoadOnline{60};
constexpr int kFramesInMenu = 3000;        // the autopilot needs well under a hundred

}  // namespace

RaceRun::RaceRun(std::shared_ptr<PlayerDriver> driver, bool online) : m_Driver(std::move(driver)), m_Online(online), m_OnlineFixed(online) {}

void RaceRun::Begin() {
  const GameBalance::TrackPreset* track = kit::WorldLoading::LoadingTrack();
  const GameBalance::RegimeSettings* regime = kit::WorldLoading::RegimeSettings();
  if (!track || !regime) {
    m_Error = "no race chosen to run";
    m_Over = true;
    return;
  }
  kit::LoadingScreenUI::LoadScene(track->SceneName(), regime->RegimeSceneName());
  kit::GameOptions::ApplyAtStartup();  // the stored quality and the sound volumes
  m_Began = true;
}

void RaceRun::BeginAtMenu(std::optional<MenuChoice> choice) {
  engine::World& world = engine::GameContext::Current()->Get<engine::World>();
  m_MenuScene = RegisterMainMenuScene(world.scenes());
  kit::LoadingScreenUI::LoadScene(m_MenuScene, engine::LoadSceneMode::Single);
  kit::GameOptions::ApplyAtStartup();  // the stored quality and the sound volumes
  if (choice) m_MenuPilot.emplace(std::move(*choice));
  m_InMenu = true;
  m_Began = true;
}

// The menus run until the car window asks the loading screen for the race.
bool RaceRun::StepMenu(float seconds) {
  engine::World& world = engine::GameContext::Current()->Get<engine::World>();
  world.Step(seconds);
  ++m_Frames;
  if (m_MenuPilot) {
    m_MenuPilot->Frame();
    if (m_MenuPilot->Failed()) {
      m_Error = m_MenuPilot->Error();
      m_Over = true;
      return false;
    }
    if (m_MenuPilot->Done()) {
      m_InMenu = false;
      // A headless online player's game ends with its race: there is no main menu to come back
      // to (a lost connection says so rather than loading one nobody sees).
      if (m_MenuPilot->Online() && !m_FollowLoadingFlag) world.scenes().Unregister(m_MenuScene);
    }
    // Online the wait for the other players in the room is the caller's to bound.
    if (m_InMenu && !m_MenuPilot->Online() && m_Frames > kFramesInMenu) {
      m_Error = fmt::format("the menus did not lead to a race (at step {0})", m_MenuPilot->Presses());
      m_Over = true;
      return false;
    }
  } else if (race::GameController::Instance()) {
    m_InMenu = false;
  }
  if (!m_InMenu) ResetFrames();
  return true;
}

void RaceRun::ResetFrames() {
  m_Frames = 0;
  m_FramesSince = std::chrono::steady_clock::now();
}

double RaceRun::RaceSeconds() const { return Started() ? engine::Time::time() - m_StartTime : 0.0; }

bool RaceRun::Rewatch() {
  race::GameController* controller = race::GameController::Instance();
  if (!controller || controller == m_Controller.Get()) return false;
  const bool again = m_SeenController;
  m_SeenController = true;
  m_Controller = engine::Ref<engine::Component>(controller);
  if (m_FollowLoadingFlag) m_Online = m_OnlineFixed || kit::WorldLoading::IsMultiplayer();
  if (!again) return false;
  m_Following = m_DriverAttached = m_Over = m_CalledOff = false;
  m_StartTime = -1.0;
  m_TimeLimit = 0.0;
  ResetFrames();
  m_Error.clear();
  return true;
}

// The front end's driver takes the player's car on the frame the car exists.
void RaceRun::AttachDriver() {
  if (m_DriverAttached || !race::GameController::Instance()) return;
  kit::CarController* player = race::GameController::PlayerCar();
  if (!player) return;
  m_DriverAttached = true;
  if (m_Driver) m_Driver->Attach(*player);
}

bool RaceRun::ReadyToFollow() const {
  if (!race::GameController::Instance()) return false;
  if (!m_Online) return true;
  // Online the cars come over the network: wait for the start and for every player's car.
  const net::Room* room = net::NetworkService::Current().CurrentRoom();
  return race::GameController::RaceIsStarted() && room &&
         static_cast<int>(race::GameController::AllCars().size()) >= room->PlayerCount();
}

void RaceRun::Follow() {
  if (!ReadyToFollow()) return;
  const float length = kit::PositioningSystem::PositioningAndAiPath().Length();
  // Generous: an average of 5 m/s over every lap, plus a minute.
  m_TimeLimit = 60.0 + kit::WorldLoading::LapsCount() * static_cast<double>(length) / 5.0;
  m_Following = true;
}

void RaceRun::Observe() {
  const kit::BaseRaceEntity* entity = race::GameController::RaceEntity();
  if (!Started()) return;
  // In the race regime a networked copy's time is its owner's: the race is over once each has
  // arrived, so that every client ranks the same times.
  const bool byTime = entity && entity->Kind() == GameBalance::RegimeKind::Race;
  bool allFinished = false;
  if (entity) {
    const std::vector<kit::Standing> standings = entity->Standings();
    allFinished = false;
    for (const kit::Standing& line : standings) {
      // The car of a player who left the race is gone with them: it no longer holds it back.
      if (line.laps && !line.laps->Car() && !line.laps->IsFinished()) continue;
      if (!line.laps || !(byTime ? line.laps->Settled() : line.laps->IsFinished())) {
        allFinished = false;
        break;
      }
      allFinished = true;
    }
  }
  if (allFinished) {
    m_Over = true;
  } else if (RaceSeconds() > m_TimeLimit) {
    m_Over = true;
    m_CalledOff = true;
  }
}

bool RaceRun::Step(float seconds) {
  if (!m_Began || m_Over) return false;
  if (m_InMenu) return StepMenu(seconds);
  engine::World& world = engine::GameContext::Current()->Get<engine::World>();
  world.Step(seconds);
  ++m_Frames;
  Rewatch();
  AttachDriver();
  if (!m_Following) Follow();
  // The race scene comes up within a few frames; one that never does must not hang the run.
  // Online the other players' loading and the countdown come first.
  const int framesToLoad = m_Online ? kFramesToLoadOnline : kFramesToLoad;
  const bool waitedOnline = !m_Online || std::chrono::steady_clock::now() - m_FramesSince > kWallToLoadOnline;
  if (!m_Following && m_Frames > framesToLoad && waitedOnline) {
    const GameBalance::TrackPreset* track = kit::WorldLoading::LoadingTrack();
    m_Error = fmt::format("the race scene of track \"{0}\" did not load", track ? track->name() : std::string());
    m_Over = true;
  }
  if (m_Following) {
    if (!Started() && race::GameController::RaceIsStarted()) m_StartTime = engine::Time::time() - static_cast<double>(seconds);
    Observe();
  }
  // The window game's player who left an online race through the in-race menu is back in the
  // main menu: that race is over for this session.
  if (m_Online && m_FollowLoadingFlag && m_SeenController && !race::GameController::Instance()) m_Over = true;
  if (m_Online && !m_Over) CheckConnection();
  // Times that arrived with this frame's messages count in the final rating.
  if (m_Over && m_Online)
    if (kit::BaseRaceEntity* entity = race::GameController::RaceEntity()) entity->CheckRatingOfPlayers();
  return !m_Over;
}

// A player that lost its connection mid-race is back in the main menu: its race is over, and
// the run says why.
void RaceRun::CheckConnection() {
  const net::Client& client = net::NetworkService::Current();
  const net::DisconnectCause cause = client.LastDisconnectCause();
  if (client.InRoom() || cause == net::DisconnectCause::None) return;
  GameBalance::MultiplayerSettings* multiplayer = GameBalance::B::MultiplayerSettings();
  const std::optional<std::string> text = multiplayer ? multiplayer->ShowDisconnectCause(cause) : std::nullopt;
  const std::string why = fmt::format("lost the connection to the room: {0}", text.value_or(std::string(DisconnectCauseName(cause))));
  m_Over = true;
  // The window game goes on (the lobby shows the cause); a headless run ends with it.
  if (m_FollowLoadingFlag)
    engine::Log::Warning("{0}", why);
  else
    m_Error = why;
}

}  // namespace scenes
