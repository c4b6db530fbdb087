#include "race/online/OnlineRaceFlow.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/kit/BaseRaceEntity.h"
#include "platform/kit/CarController.h"
#include "platform/kit/LoadingScreenUI.h"
#include "platform/kit/PositioningCar.h"
#include "platform/kit/data/WorldLoading.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "race/MultiplayerCarController.h"
#include "race/online/OnlineRaceHost.h"
#include "race/online/TextLabel.h"
#include "settings/B.h"
#include "settings/CarPreset.h"
#include "settings/GameSettings.h"
#include "settings/MultiplayerSettings.h"
#include "settings/PE.h"

#include <fmt/format.h>

#include <algorithm>

namespace race {
namespace {

// The settings' default when no settings are loaded.
constexpr int kDefaultSecondsToEndGame = 20;
constexpr const char* kDefaultMainMenuSceneName = "MainMenuScene";

// The template names peers may create cars from: those of the multiplayer car presets.
bool IsMultiplayerCarTemplate(const std::string& templateName) {
  GameBalance::MultiplayerSettings* settings = GameBalance::B::MultiplayerSettings();
  if (!settings) return true;  // no content loaded: nothing to check against
  auto& cars = settings->AvailableCarsForMultiplayer();
  return std::any_of(cars.begin(), cars.end(),
                     [&](const auto& preset) { return preset && preset->CarTemplate().name == templateName; });
}

bool IsUnfinished(kit::CarController* car) {
  // A car without positioning can never finish, so it does not hold the race back.
  kit::PositioningCar* positioning = car ? kit::PositioningCar::Of(car) : nullptr;
  return positioning && !positioning->IsFinished();
}

}  // namespace

std::string FormatEndGameText(const std::string& prefix, int seconds) {
  static const std::string kSlot = "{0}";
  const std::string value = std::to_string(seconds);
  std::string text;
  std::size_t from = 0;
  for (std::size_t at = prefix.find(kSlot); at != std::string::npos; at = prefix.find(kSlot, from)) {
    text.append(prefix, from, at - from).append(value);
    from = at + kSlot.size();
  }
  return text.append(prefix, from, std::string::npos);
}

OnlineRaceFlow::OnlineRaceFlow() : m_Registration(std::make_unique<MultiplayerRaceRegistration>(*this)) {}

OnlineRaceFlow::~OnlineRaceFlow() = default;

void OnlineRaceFlow::OnDestroy() {
  m_Registration.reset();
  m_Host = nullptr;
}

void OnlineRaceFlow::Begin() {
  if (!m_Host) {
    engine::Log::Error("Online race: no race controller to play for");
    return;
  }
  m_Begun = true;
  if (!OnlineLoadingWait::MarkLoaded(net::NetworkService::Current()))
    engine::Log::Error("Online race: could not tell the room that this player has loaded");
  m_CarRoutine = StartRoutine(InstantiateMultiplayerCar());
}

bool OnlineRaceFlow::IsLoaded() const { return kit::LoadingScreenUI::IsLoaded() && OtherPlayersLoaded(); }

void OnlineRaceFlow::Update() {
  // Begin runs in the loaded race scene, so the wait for the others starts there; it does not
  // ask the loading screen, which may itself wait on OtherPlayersLoaded.
  if (m_Begun && !m_LoadingWait.Done()) m_LoadingWait.Update(engine::Time::unscaledDeltaTime());
}

std::optional<std::size_t> OnlineRaceFlow::StartPlace(const net::Room& room, int localActor) {
  std::size_t place = 0;
  for (const auto& [actor, player] : room.players) {  // ascending actor numbers
    if (actor == localActor) return place;
    ++place;
  }
  return std::nullopt;
}

engine::Routine OnlineRaceFlow::InstantiateMultiplayerCar() {
  while (!IsLoaded()) co_await engine::NextFrame();
  CreateOwnCar();
}

void OnlineRaceFlow::CreateOwnCar() {
  net::Client& client = net::NetworkService::Current();
  const net::Room* room = client.CurrentRoom();
  const net::Player* local = client.LocalPlayer();
  if (!room || !local) {
    engine::Log::Error("Online race: not in a room, so no car for this player");
    return;
  }
  const std::vector<StartPosition> positions = m_Host->CarPositions();
  const std::optional<std::size_t> place = StartPlace(*room, local->actorNumber);
  if (!place || *place >= positions.size()) {
    engine::Log::Error("Online race: no start position for player {0} ({1} players, {2} start positions), so no car",
                       local->actorNumber, room->PlayerCount(), positions.size());
    return;
  }
  GameBalance::CarPreset* preset = kit::WorldLoading::PlayerCar();
  if (!preset) {
    engine::Log::Error("Online race: no car chosen, so no car for this player");
    return;
  }
  const StartPosition& start = positions[*place];
  if (!client.Instantiate(preset->CarTemplate().name, start.position, start.rotation, 0, {})) {
    engine::Log::Error("Online race: the car '{0}' could not be created", preset->CarTemplate().name);
    return;
  }
  m_OwnCarCreated = true;
}

bool OnlineRaceFlow::AcceptCar(MultiplayerCarController& car) const {
  net::NetworkView* view = car.NetworkView();
  if (!view || !view->view() || !car.Car()) return false;
  const int owner = view->OwnerActor();
  for (MultiplayerCarController* known : MultiplayerCars())
    if (known != &car && known->NetworkView() && known->NetworkView()->OwnerActor() == owner) {
      engine::Log::Error("Online race: player {0} already has a car; its second car is refused", owner);
      return false;
    }
  if (!car.IsMine() && !IsMultiplayerCarTemplate(view->view()->Data().templateName)) {
    engine::Log::Error("Online race: player {0} made a car from '{1}', which is no multiplayer car; refused", owner,
                       view->view()->Data().templateName);
    return false;
  }
  return true;
}

void OnlineRaceFlow::AddMultiplayerCar(MultiplayerCarController& car) {
  if (!m_Host) {
    engine::Log::Error("GameController not found");
    return;
  }
  if (std::find(m_MultiplayerCars.begin(), m_MultiplayerCars.end(), &car) != m_MultiplayerCars.end()) return;
  if (!AcceptCar(car)) {
    // An own car goes for every player through the service; a copy goes here only.
    net::NetworkView* view = car.NetworkView();
    if (car.IsMine() && view && view->Bound()) net::NetworkService::Current().Destroy(view->ViewId());
    else engine::Destroy(car.gameObject());
    return;
  }
  m_Host->AddCar(*car.Car(), car.IsMine());
  m_MultiplayerCars.emplace_back(&car);
  if (kit::BaseRaceEntity* entity = m_Host->RaceEntity()) entity->AddMultiplayerCar(car);
}

kit::BaseRaceEntity* OnlineRaceFlow::RaceEntity() const { return m_Host ? m_Host->RaceEntity() : nullptr; }

void OnlineRaceFlow::AddAiDriver(engine::GameObject& car) {
  if (m_Host) m_Host->AddAiDriver(car);
}

std::vector<MultiplayerCarController*> OnlineRaceFlow::MultiplayerCars() const {
  std::vector<MultiplayerCarController*> cars;
  for (const auto& car : m_MultiplayerCars)
    if (car) cars.push_back(car.Get());
  return cars;
}

void OnlineRaceFlow::SendFinishEvent() {
  if (m_FinishSent) return;  // the car finishes once, so its event goes out once
  // To every player, the sender included, reliable and not kept for later joiners.
  net::RaiseEventOptions options;
  options.receivers = net::ReceiverGroup::All;
  options.caching = net::EventCaching::DoNotCache;
  if (net::NetworkService::Current().RaiseEvent(GameBalance::PE::FinishRace, {}, options, net::SendOptions{true}))
    m_FinishSent = true;
}

void OnlineRaceFlow::LeaveRoom() {
  if (!kit::WorldLoading::IsMultiplayer()) return;
  net::NetworkService::Current().LeaveRoom(/*becomeInactive=*/true);
}

void OnlineRaceFlow::OnEvent(const net::EventData& event) {
  if (event.code != GameBalance::PE::FinishRace) return;
  if (!m_CountdownStarted) {
    // Set before the routine's first step, which runs at once.
    m_CountdownStarted = true;
    FinishTimerRoutine = StartRoutine(StartFinishRaceTimer());
  }
  ForceFinishCarsOf(event.sender);
}

void OnlineRaceFlow::ForceFinishCarsOf(int actor) {
  const net::Room* room = net::NetworkService::Current().CurrentRoom();
  if (!room || !room->GetPlayer(actor)) return;
  for (MultiplayerCarController* car : MultiplayerCars()) {
    if (!car->NetworkView() || car->NetworkView()->OwnerActor() != actor) continue;
    if (kit::PositioningCar* positioning = kit::PositioningCar::Of(car->Car())) positioning->ForceFinish();
  }
}

bool OnlineRaceFlow::AnyCarUnfinished() const {
  if (!m_Host) return false;
  const std::vector<kit::CarController*> cars = m_Host->AllCars();
  return std::any_of(cars.begin(), cars.end(), IsUnfinished);
}

void OnlineRaceFlow::ForceFinishOwnCar() {
  kit::CarController* own = m_Host ? m_Host->PlayerCar() : nullptr;
  if (!own) return;  // this client got no car
  kit::PositioningCar* positioning = kit::PositioningCar::Of(own);
  // The kit's force-finish runs the finish action (statistics, race-time call) and, through the
  // race controller, sends the finish event; the event coming back finds the car finished.
  if (positioning && !positioning->IsFinished()) positioning->ForceFinish();
}

engine::Routine OnlineRaceFlow::StartFinishRaceTimer() {
  GameBalance::MultiplayerSettings* settings = GameBalance::B::MultiplayerSettings();
  int counter = settings ? settings->SecondsToEndGame() : kDefaultSecondsToEndGame;
  ShowTimer();
  // The seconds count from the start, so that frame-sized overshoots do not add up.
  double until = engine::Time::time();
  while (counter >= 0 && AnyCarUnfinished()) {
    SetTimerText(counter);
    --counter;
    // A second of game time, cut short when the last car finishes.
    until += 1.0;
    co_await engine::WaitUntil(
        [this, until] { return engine::Time::time() >= until - 1e-4 || !AnyCarUnfinished(); });
  }
  ForceFinishOwnCar();
  if (AnyCarUnfinished()) co_await engine::WaitUntil([this] { return !AnyCarUnfinished(); });
  HideTimer();
  if (!m_EndGameRaised && m_Host) {
    m_EndGameRaised = true;
    m_Host->RaiseEndGame();
  }
}

void OnlineRaceFlow::ShowTimer() {
  engine::GameObject* holder = m_Host ? m_Host->EndGameTimerHolder() : nullptr;
  if (!holder) {
    engine::Log::Warning("Online race: no end-of-game panel to show the countdown on");
    return;
  }
  engine::GameObject& copy = world().Instantiate(*holder);
  copy.SetActive(true);
  m_TimerCopy = &copy;
  m_TimerLabel = copy.GetComponentInChildren<TextLabel>(true);
  if (!m_TimerLabel) engine::Log::Error("Online race: the end-of-game panel holds no text label");
}

void OnlineRaceFlow::SetTimerText(int seconds) {
  if (m_TimerLabel && m_Host) m_TimerLabel->text = FormatEndGameText(m_Host->EndGameTextPrefix(), seconds);
}

void OnlineRaceFlow::HideTimer() {
  if (m_TimerCopy) m_TimerCopy->SetActive(false);
}

std::string OnlineRaceFlow::EndGameText() const { return m_TimerLabel ? m_TimerLabel->text : std::string(); }

void OnlineRaceFlow::OnDisconnected(net::DisconnectCause cause) {
  StopAllRoutines();  // nothing more goes out for this race
  std::optional<std::string> text;
  if (GameBalance::MultiplayerSettings* settings = GameBalance::B::MultiplayerSettings())
    text = settings->ShowDisconnectCause(cause);
  const std::string why = text ? fmt::format("{0}: {1}", DisconnectCauseName(cause), *text)
                               : std::string(DisconnectCauseName(cause));
  GameBalance::GameSettings* game = GameBalance::B::GameSettings();
  const std::string menu = game ? game->MainMenuSceneName() : std::string(kDefaultMainMenuSceneName);
  // A game without a main menu (a headless player) has nowhere to go: one line says so.
  if (!m_Host || !m_Host->HasScene(menu)) {
    engine::Log::Warning("Online race: connection lost ({0}); no main menu to return to, the race stops here", why);
    return;
  }
  engine::Log::Warning("Online race: connection lost ({0}); back to the main menu", why);
  if (text) m_Host->ShowMessage(*text);
  m_Host->LoadScene(menu);
}

}  // namespace race
