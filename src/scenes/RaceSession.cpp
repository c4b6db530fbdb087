#include "scenes/RaceSession.h"

#include "common/Random.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/kit/CarController.h"
#include "platform/kit/CarStatisticsDriftRegime.h"
#include "platform/kit/DriftRaceEntity.h"
#include "platform/kit/LoadingScreenUI.h"
#include "platform/kit/PositioningCar.h"
#include "platform/kit/PositioningSystem.h"
#include "platform/kit/UserControl.h"
#include "platform/kit/data/PlayerProfile.h"
#include "platform/kit/data/WorldLoading.h"
#include "race/GameController.h"
#include "race/RaceEntity.h"
#include "race/online/NetworkCarTemplates.h"
#include "platform/net/NetworkService.h"
#include "settings/MultiplayerSettings.h"
#include "scenes/ContentChecks.h"
#include "scenes/RaceScenes.h"
#include "settings/AssetDatabase.h"
#include "settings/B.h"
#include "settings/CarPreset.h"
#include "settings/ContentCheck.h"
#include "settings/GameSettings.h"
#include "settings/RegimeSettings.h"
#include "settings/TrackPreset.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace scenes {

namespace {

constexpr float kFrame = 0.02f;
constexpr int kFramesToLoad = 100;
constexpr int kFramesToLoadOnline = 3000;  // a minute of game time

std::string JoinNames(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out.empty() ? std::string("(none)") : out;
}

template <class T>
T* Pick(std::vector<GameBalance::AssetRef<T>>& list, const std::string& wanted, const char* kind, std::string& error,
        int nth = 0) {
  std::vector<std::string> all, unlocked;
  std::vector<T*> open;
  for (const auto& ref : list) {
    T* asset = ref.get();
    all.push_back(asset->name());
    if (asset->IsUnlocked()) {
      unlocked.push_back(asset->name());
      open.push_back(asset);
    }
  }
  if (wanted.empty()) {
    if (open.empty()) {
      error = fmt::format("no unlocked {0} to race with; {0}s: {1}", kind, JoinNames(all));
      return nullptr;
    }
    const int n = static_cast<int>(open.size());
    return open[static_cast<std::size_t>(((nth % n) + n) % n)];
  }
  for (const auto& ref : list) {
    T* asset = ref.get();
    if (asset->name() != wanted) continue;
    if (asset->IsUnlocked()) return asset;
    error = fmt::format("{0} \"{1}\" is locked; unlocked {0}s: {2}", kind, wanted, JoinNames(unlocked));
    return nullptr;
  }
  error = fmt::format("unknown {0} \"{1}\"; valid {0}s: {2}", kind, wanted, JoinNames(unlocked));
  return nullptr;
}

// Stores the colour of the given index as the car's colour; false with error when out of range.
bool ChooseColor(GameBalance::CarPreset& car, int index, std::string& error) {
  const auto& colors = car.AvailibleColors();
  const int n = static_cast<int>(colors.size());
  if (index < 0 || index >= n) {
    error = fmt::format("colour {0} is out of range for car \"{1}\": valid colours are 0 to {2}", index, car.name(), n - 1);
    if (n == 0) error = fmt::format("car \"{0}\" has no colours to choose from", car.name());
    return false;
  }
  kit::PlayerProfile::SetCarColor(car, colors[static_cast<std::size_t>(index)]);
  return true;
}

}  // namespace

struct RaceSession::TrackedCar {
  engine::Ref<engine::Component> car;  // the CarController
  engine::Ref<kit::PositioningCar> positioning;
  std::string name;
  std::string caption;
  bool player = false;
  double finishTime = -1.0;
  std::vector<double> lapStamps;
  int lapsCompleted = 0;
  int lap = 1;
  float progress = 0.0f;
  float driftPoints = 0.0f;
  int resets = 0;
  engine::Subscription lapSubscription;
  engine::Subscription resetSubscription;
};

RaceSession::RaceSession(RaceOptions options) : m_Options(std::move(options)) {}

RaceSession::~RaceSession() {
  engine::ContextScope scope(m_Context);
  m_Cars.clear();
}

bool RaceSession::Prepare() {
  engine::ContextScope scope(m_Context);
  if (m_Options.profileFile) m_Context.Emplace<engine::Prefs>(*m_Options.profileFile);
  (void)kit::PlayerProfile::NickName();  // made and stored now if new, before the seed
  common::Random::Current().Seed(m_Options.seed);

  GameBalance::AssetDatabase& assets = GameBalance::AssetDatabase::Current();
  assets.SetContentDir(m_Options.contentDir);
  const GameBalance::ContentReport report = CheckGameContent(m_Options.contentDir, assets);
  if (!report.Ok()) {
    for (const auto& f : report.faults) m_Error += "error: " + f.ToString() + "\n";
    m_Error += fmt::format("{0}: {1} fault(s) found", m_Options.contentDir.string(), report.faults.size());
    return false;
  }
  assets.SetLoaded(true);

  GameBalance::GameSettings* game = GameBalance::B::GameSettings();
  if (!game) {
    m_Error = fmt::format("{0}: no game settings", m_Options.contentDir.string());
    return false;
  }
  if (m_Options.online) return PrepareOnline();
  GameBalance::TrackPreset* track = Pick(game->Tracks(), m_Options.track, "track", m_Error);
  if (!track) return false;
  GameBalance::RegimeSettings* regime = track->RegimeSettings();
  if (!regime) {
    m_Error = fmt::format("track \"{0}\" has no regime", track->name());
    return false;
  }
  GameBalance::CarPreset* car = Pick(regime->AvailableCars(), m_Options.car, "car", m_Error);
  if (!car) return false;
  if (m_Options.color && !ChooseColor(*car, *m_Options.color, m_Error)) return false;

  for (const auto& preset : assets.AllOf<GameBalance::TrackPreset>())
    if (preset.get() == track) kit::WorldLoading::SetLoadingTrack(preset);
  for (const auto& preset : assets.AllOf<GameBalance::CarPreset>())
    if (preset.get() == car) kit::WorldLoading::SetPlayerCar(preset);
  kit::WorldLoading::SetIsMultiplayer(false);
  m_TrackName = track->name();
  m_CarName = car->name();
  m_RegimeName = regime->RegimeCaption();

  const std::vector<std::string> faults = RegisterRaceScenes(m_Context.Get<engine::World>().scenes(), m_Options.contentDir);
  if (!faults.empty()) {
    m_Error = JoinNames(faults);
    return false;
  }
  return true;
}

bool RaceSession::PrepareOnline() {
  GameBalance::MultiplayerSettings* multiplayer = GameBalance::B::MultiplayerSettings();
  if (!multiplayer) {
    m_Error = fmt::format("{0}: no multiplayer settings", m_Options.contentDir.string());
    return false;
  }
  GameBalance::CarPreset* car =
      Pick(multiplayer->AvailableCarsForMultiplayer(), m_Options.car, "car", m_Error, m_Options.unlockedCarIndex);
  if (!car) return false;
  if (m_Options.color && !ChooseColor(*car, *m_Options.color, m_Error)) return false;
  // The stored colour's index, so that the other players paint this car the same.
  m_ColorIndex = kit::PlayerProfile::GetCarColorIndex(*car);
  for (const auto& preset : GameBalance::AssetDatabase::Current().AllOf<GameBalance::CarPreset>())
    if (preset.get() == car) kit::WorldLoading::SetPlayerCar(preset);
  kit::WorldLoading::SetIsMultiplayer(true);
  m_CarName = car->name();
  m_CarCaption = car->CarCaption();
  if (multiplayer->AvailableTracksForMultiplayer().empty()) {
    m_Error = "no tracks for online races";
    return false;
  }
  // The room may name another track when the race starts.
  if (!SetTrack(m_Options.track.empty() ? multiplayer->AvailableTracksForMultiplayer().front()->name() : m_Options.track))
    return false;

  engine::World& world = m_Context.Get<engine::World>();
  const std::vector<std::string> faults = RegisterRaceScenes(world.scenes(), m_Options.contentDir);
  if (!faults.empty()) {
    m_Error = JoinNames(faults);
    return false;
  }
  if (race::RegisterNetworkCarTemplates(world) == 0) {
    m_Error = "no multiplayer cars to race online with";
    return false;
  }
  return true;
}

bool RaceSession::SetTrack(const std::string& assetName) {
  engine::ContextScope scope(m_Context);
  GameBalance::MultiplayerSettings* multiplayer = GameBalance::B::MultiplayerSettings();
  if (!multiplayer) return false;
  std::vector<std::string> names;
  for (const auto& ref : multiplayer->AvailableTracksForMultiplayer()) {
    GameBalance::TrackPreset* track = ref.get();
    names.push_back(track->name());
    if (track->name() != assetName) continue;
    if (!track->RegimeSettings()) {
      m_Error = fmt::format("track \"{0}\" has no regime", track->name());
      return false;
    }
    kit::WorldLoading::SetLoadingTrack(ref);
    m_TrackName = track->name();
    m_RegimeName = track->RegimeSettings()->RegimeCaption();
    return true;
  }
  m_Error = fmt::format("unknown track \"{0}\"; online tracks: {1}", assetName, JoinNames(names));
  return false;
}

void RaceSession::Begin() {
  engine::ContextScope scope(m_Context);
  const GameBalance::TrackPreset* track = kit::WorldLoading::LoadingTrack();
  const GameBalance::RegimeSettings* regime = kit::WorldLoading::RegimeSettings();
  kit::LoadingScreenUI::LoadScene(track->SceneName(), regime->RegimeSceneName());
  m_Began = true;
}

// The front end's driver takes the player's car on the frame the car exists.
void RaceSession::AttachDriver() {
  if (m_DriverAttached) return;
  kit::CarController* player = race::GameController::PlayerCar();
  if (!player) return;
  m_DriverAttached = true;
  if (m_Options.driver) m_Options.driver->Attach(*player);
}

bool RaceSession::ReadyToTrack() const {
  if (!race::GameController::Instance()) return false;
  if (!m_Options.online) return true;
  // Online the cars come over the network: wait for the start and for every player's car.
  const net::Room* room = net::NetworkService::Current().CurrentRoom();
  return race::GameController::RaceIsStarted() && room &&
         static_cast<int>(race::GameController::AllCars().size()) >= room->PlayerCount();
}

void RaceSession::Track() {
  if (!ReadyToTrack()) return;
  kit::CarController* player = race::GameController::PlayerCar();
  std::vector<GameBalance::CarPreset*> presets;
  for (const auto& p : GameBalance::AssetDatabase::Current().AllOf<GameBalance::CarPreset>()) presets.push_back(p.get());

  for (kit::CarController* car : race::GameController::AllCars()) {
    auto tracked = std::make_unique<TrackedCar>();
    tracked->car = engine::Ref<engine::Component>(static_cast<engine::Component*>(car));
    tracked->positioning = car->GetComponent<kit::PositioningCar>();
    tracked->player = car == player;
    tracked->caption = car->gameObject().name();
    for (const GameBalance::CarPreset* p : presets)
      if (p->CarTemplate().name == car->gameObject().name()) tracked->caption = p->CarCaption();
    TrackedCar* raw = tracked.get();
    if (kit::PositioningCar* positioning = tracked->positioning.Get())
      tracked->lapSubscription = positioning->OnLapCompleted.Subscribe([raw](int laps) {
        raw->lapStamps.push_back(engine::Time::time());
        raw->lapsCompleted = laps;
      });
    tracked->resetSubscription = car->OnResetPosition->Subscribe([raw] { ++raw->resets; });
    m_Cars.push_back(std::move(tracked));
  }
  // The statistics' names.
  kit::BaseRaceEntity* entity = race::GameController::RaceEntity();
  auto nameCar = [this](const kit::CarController* car, const std::string& name) {
    for (auto& t : m_Cars)
      if (t->car.Get() == static_cast<const engine::Component*>(car)) t->name = name;
  };
  if (auto* raceEntity = dynamic_cast<race::RaceEntity*>(entity))
    for (const kit::CarStatistic* s : raceEntity->CarsStatistics()) nameCar(s->Car(), s->PlayerName());
  if (auto* drift = dynamic_cast<kit::DriftRaceEntity*>(entity))
    for (const kit::CarStatisticsDriftRegime* s : drift->DriftStatistics()) nameCar(s->Car(), s->PlayerName());

  const float length = kit::PositioningSystem::PositioningAndAiPath().Length();
  // Generous: an average of 5 m/s over every lap, plus a minute.
  m_TimeLimit = 60.0 + kit::WorldLoading::LapsCount() * static_cast<double>(length) / 5.0;
  m_Tracking = true;
}

void RaceSession::Observe() {
  if (m_StartTime < 0.0 && race::GameController::RaceIsStarted()) m_StartTime = engine::Time::time() - kFrame;
  if (m_StartTime < 0.0) return;
  const double now = engine::Time::time() - m_StartTime;
  bool allFinished = !m_Cars.empty();
  for (auto& t : m_Cars) {
    if (const kit::PositioningCar* p = t->positioning.Get()) {
      t->progress = p->ProgressDistance();
      t->lap = p->CurrentLap();
      if (p->IsFinished() && t->finishTime < 0.0) t->finishTime = now;
    }
    if (t->finishTime < 0.0) allFinished = false;
  }
  if (auto* drift = dynamic_cast<kit::DriftRaceEntity*>(race::GameController::RaceEntity()))
    for (const kit::CarStatisticsDriftRegime* s : drift->DriftStatistics())
      for (auto& t : m_Cars)
        if (t->car.Get() == static_cast<const engine::Component*>(s->Car())) t->driftPoints = s->TotalScore();
  if (allFinished || now > m_TimeLimit) m_Over = true;
}

bool RaceSession::Step() {
  if (!m_Began || m_Over) return false;
  engine::ContextScope scope(m_Context);
  m_Context.Get<engine::World>().Step(kFrame);
  ++m_Frames;
  if (race::GameController::Instance()) AttachDriver();
  if (!m_Tracking) Track();
  // The race scene comes up within a few frames; one that never does must not hang the run.
  // Online the other players' loading and the countdown come first.
  const int framesToLoad = m_Options.online ? kFramesToLoadOnline : kFramesToLoad;
  if (!m_Tracking && m_Frames > framesToLoad) {
    m_Error = fmt::format("the race scene of track \"{0}\" did not load", m_TrackName);
    m_Over = true;
  }
  if (m_Tracking) Observe();
  if (m_Options.online) CheckConnection();
  return !m_Over;
}

// A player that lost its connection mid-race is back in the main menu: its race is over, and
// the run says why.
void RaceSession::CheckConnection() {
  const net::Client& client = net::NetworkService::Current();
  const net::DisconnectCause cause = client.LastDisconnectCause();
  if (client.InRoom() || cause == net::DisconnectCause::None) return;
  GameBalance::MultiplayerSettings* multiplayer = GameBalance::B::MultiplayerSettings();
  const std::optional<std::string> text = multiplayer ? multiplayer->ShowDisconnectCause(cause) : std::nullopt;
  m_Error = fmt::format("lost the connection to the room: {0}", text.value_or(std::string(DisconnectCauseName(cause))));
  m_Over = true;
}

RaceSnapshot RaceSession::Snapshot() {
  engine::ContextScope scope(m_Context);
  RaceSnapshot snap;
  snap.started = m_StartTime >= 0.0;
  snap.raceSeconds = snap.started ? engine::Time::time() - m_StartTime : 0.0;
  snap.lapsCount = kit::WorldLoading::LapsCount();
  snap.routeLength = kit::PositioningSystem::PositioningAndAiPath().Length();
  kit::BaseRaceEntity* entity = race::GameController::RaceEntity();
  auto* drift = dynamic_cast<kit::DriftRaceEntity*>(entity);
  snap.drift = drift != nullptr;

  // Place order: the entity's rating (its cars, then any it does not know, in start order).
  std::vector<const TrackedCar*> order;
  auto add = [&](const kit::CarController* car) {
    for (const auto& t : m_Cars)
      if (t->car.Get() == static_cast<const engine::Component*>(car) &&
          std::find(order.begin(), order.end(), t.get()) == order.end())
        order.push_back(t.get());
  };
  if (auto* raceEntity = dynamic_cast<race::RaceEntity*>(entity))
    for (const kit::CarStatistic* s : raceEntity->CarsStatistics()) add(s->Car());
  if (drift)
    for (const kit::CarStatisticsDriftRegime* s : drift->DriftStatistics()) add(s->Car());
  for (const auto& t : m_Cars)
    if (std::find(order.begin(), order.end(), t.get()) == order.end()) order.push_back(t.get());

  int place = 0;
  for (const TrackedCar* t : order) {
    CarStanding s;
    s.place = ++place;
    s.name = t->name;
    s.car = t->caption;
    s.player = t->player;
    s.finished = t->finishTime >= 0.0;
    s.lap = t->lap;
    s.lapsCompleted = t->lapsCompleted;
    s.progress = t->progress;
    s.totalTime = static_cast<float>(s.finished ? t->finishTime : snap.raceSeconds);
    double previous = m_StartTime, best = 0.0;
    for (double stamp : t->lapStamps) {
      const double lap = stamp - previous;
      s.lapTimes.push_back(static_cast<float>(lap));
      if (best == 0.0 || lap < best) best = lap;
      previous = stamp;
    }
    s.bestLap = static_cast<float>(best);
    s.driftPoints = t->driftPoints;
    s.resets = t->resets;
    snap.cars.push_back(s);
  }
  return snap;
}

}  // namespace scenes
