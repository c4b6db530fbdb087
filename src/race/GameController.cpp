/*
 * Builds a race when its scene wakes and answers for it until the controller is destroyed. Awake
 * creates the host and registers it with the kit, then SetUp collects the scene's cars and
 * branches into online, single-player or directly opened scene. The static queries find the
 * controller through a slot in the current game context, while the state itself lives in m_Run.
 * Host and OnlineHost are thin adapters that pass the kit's and the online flow's questions to
 * this one controller. Loading and countdown run as routines beside the set-up, and OnDestroy
 * takes the links apart in a fixed order.
 */
#include "race/GameController.h"

#include "common/ArrayExtensions.h"
#include "common/Random.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/kit/BaseRaceEntity.h"
#include "platform/kit/CarController.h"
#include "platform/kit/DriftRaceEntity.h"
#include "platform/kit/LoadingScreenUI.h"
#include "platform/kit/PositioningSystem.h"
#include "platform/kit/UserControl.h"
#include "platform/kit/data/WorldLoading.h"
#include "race/AudioListener.h"
#include "race/RaceEntity.h"
#include "race/detail/RaceCars.h"
#include "race/detail/StartOrderShuffle.h"
#include "race/online/OnlineRaceFlow.h"
#include "race/online/OnlineRaceHost.h"
#include "settings/CarPreset.h"
#include "settings/RegimeSettings.h"

#include <cmath>
#include <limits>

namespace race {

namespace {

// The running race of the current game: the live controller and its entity. Both read as none
// once gone; a new controller replaces them.
struct RaceSlot {
  engine::Ref<GameController> instance;
  // Weak, so the slot never prolongs the entity's life; the owning pointer is m_Run->raceEntity.
  std::weak_ptr<kit::BaseRaceEntity> entity;
};

// Queries pass false and leave the context untouched when no race has run in it. Set-up passes
// true and uses the result unchecked, so a controller may only wake while a game context is
// current.
RaceSlot* Slot(bool create) {
  engine::GameContext* context = engine::GameContext::Current();
  if (!context) return nullptr;
  return create ? &context->Get<RaceSlot>() : context->Find<RaceSlot>();
}

}  // namespace

// What the kit reads of the race, answered by the controller.
class GameController::Host final : public kit::RaceHost {
 public:
  // Answers come from the controller given here, not from Instance(), so they stay tied to this
  // race even when another controller has taken the slot.
  explicit Host(GameController& controller) : m_Controller(controller) {}
  bool RaceIsStarted() const override { return m_Controller.m_Run->raceIsStarted; }
  bool RaceIsEnded() const override { return m_Controller.m_Run->gameIsEnded; }
  kit::CarController* PlayerCar() const override { return m_Controller.OwnPlayerCar(); }
  std::vector<kit::CarController*> AllCars() const override { return m_Controller.OwnCars(); }
  engine::Event<>& FixedUpdateAction() override { return *m_Controller.FixedUpdateAction; }
  bool IsMultiplayer() const override { return kit::WorldLoading::IsMultiplayer(); }
  void RaiseEndGame() override { m_Controller.OnEndGameAction->Raise(); }
  void SendFinishEvent() override {
    if (OnlineRaceFlow* flow = m_Controller.m_Run->onlineFlow.Get())
      flow->SendFinishEvent();
    else
      engine::Log::Warning("Online finish event: this race has no online race flow");
  }
  void RaiseRatingOfPlayersChanged() override { m_Controller.RatingOfPlayersChanged->Raise(); }
  kit::BaseRaceEntity* RaceEntity() const override { return m_Controller.m_Run->raceEntity.get(); }
  engine::Event<>* RatingOfPlayersChangedAction() override { return &*m_Controller.RatingOfPlayersChanged; }
  engine::Event<>* EndGameAction() override { return &*m_Controller.OnEndGameAction; }
  void LeaveRace() override { GameController::LeaveRace(); }

 private:
  GameController& m_Controller;
};

// What the online race flow reads of the race and asks of it, answered by the controller.
class GameController::OnlineHost final : public OnlineRaceHost {
 public:
  explicit OnlineHost(GameController& controller) : m_Controller(controller) {}
  std::vector<StartPosition> CarPositions() const override {
    std::vector<StartPosition> positions;
    // The position objects are inactive after SetUp, but their transforms still hold the start
    // places. Destroyed ones are left out, so the list can be shorter than CarPositions.
    for (const auto& position : m_Controller.CarPositions)
      if (const engine::GameObject* object = position.Get())
        positions.push_back({object->transform().position(), object->transform().rotation()});
    return positions;
  }
  std::vector<kit::CarController*> AllCars() const override { return m_Controller.OwnCars(); }
  kit::CarController* PlayerCar() const override { return m_Controller.OwnPlayerCar(); }
  void AddCar(kit::CarController& car, bool isPlayerCar) override {
    // SetUp empties the list for an online race, so it fills in the order of these calls.
    m_Controller.m_Run->allCars.emplace_back(&car);
    if (isPlayerCar) m_Controller.m_Run->playerCar = engine::Ref<engine::Component>(&car);
  }
  kit::BaseRaceEntity* RaceEntity() const override { return m_Controller.m_Run->raceEntity.get(); }
  void AddAiDriver(engine::GameObject& car) override {
    if (m_Controller.AddAiDriver) m_Controller.AddAiDriver(car);
  }
  engine::GameObject* EndGameTimerHolder() const override { return m_Controller.EndGameTimerHolder.Get(); }
  std::string EndGameTextPrefix() const override { return m_Controller.EndGameTextPrefix; }
  void RaiseEndGame() override { m_Controller.OnEndGameAction->Raise(); }
  void LoadScene(const std::string& sceneName) override {
    kit::LoadingScreenUI::LoadScene(sceneName, engine::LoadSceneMode::Single);
  }
  bool HasScene(const std::string& sceneName) const override {
    return m_Controller.world().scenes().IsRegistered(sceneName);
  }
  void ShowMessage(const std::string& text) override {
    // No message box in a headless game: the player reads it in the log.
    engine::Log::Warning("{0}", text);
  }

 private:
  GameController& m_Controller;
};

GameController::GameController() = default;

GameController::GameController(const GameController&) = default;

GameController::~GameController() = default;

GameController* GameController::Instance() {
  RaceSlot* slot = Slot(false);
  return slot ? slot->instance.Get() : nullptr;
}

kit::BaseRaceEntity* GameController::RaceEntity() {
  RaceSlot* slot = Slot(false);
  // The controller is checked first, so an entity that someone else still holds is not handed out
  // after its controller is gone.
  if (!slot || !slot->instance) return nullptr;
  // The temporary shared pointer ends with this statement; the returned pointer stays valid only
  // as long as m_Run keeps the entity.
  return slot->entity.lock().get();
}

bool GameController::InGameScene() { return Instance() != nullptr; }

bool GameController::RaceIsStarted() {
  const GameController* c = Instance();
  // The flag is not cleared when the race ends, so a finished race reads as both started and
  // ended.
  return c && c->m_Run->raceIsStarted;
}

bool GameController::RaceIsEnded() {
  const GameController* c = Instance();
  return c && c->m_Run->gameIsEnded;
}

bool GameController::InPause() {
  return std::abs(engine::Time::timeScale()) <= std::numeric_limits<float>::epsilon();
}

kit::CarController* GameController::PlayerCar() {
  const GameController* c = Instance();
  return c ? c->OwnPlayerCar() : nullptr;
}

std::vector<kit::CarController*> GameController::AllCars() {
  const GameController* c = Instance();
  return c ? c->OwnCars() : std::vector<kit::CarController*>{};
}

kit::CarController* GameController::OwnPlayerCar() const {
  // The reference is typed as a plain component, but only car controllers are ever stored in it,
  // which is what makes the cast valid. An empty reference gives null.
  return static_cast<kit::CarController*>(m_Run->playerCar.Get());
}

// Destroyed cars are skipped here but stay in m_Run->allCars, so an index into this result need
// not match an index into that list.
std::vector<kit::CarController*> GameController::OwnCars() const {
  std::vector<kit::CarController*> cars;
  cars.reserve(m_Run->allCars.size());
  for (const auto& car : m_Run->allCars)
    if (engine::Component* c = car.Get()) cars.push_back(static_cast<kit::CarController*>(c));
  return cars;
}

void GameController::Awake() {
  RaceSlot* slot = Slot(true);
  slot->entity.reset();  // the last race's entity is never this scene's
  // The host must exist before SetUp, because InitRaceEntity dereferences it to build the entity.
  m_Run->host = std::make_unique<Host>(*this);
  m_Run->registration = std::make_unique<kit::RaceHostRegistration>(*m_Run->host);
  SetUp();
}

void GameController::SetUp() {
  engine::Screen::SetNeverSleep(true);
  if (EndGameTimerHolder) EndGameTimerHolder->SetActive(false);

  if (!kit::WorldLoading::HasLoadingParams()) {
    kit::WorldLoading::SetRegimeForDebug(RegimeForDebug);
    if (const GameBalance::RegimeSettings* regime = RegimeForDebug.get())
      kit::LoadingScreenUI::LoadScene(regime->RegimeSceneName(), engine::LoadSceneMode::Additive);
  }

  Slot(true)->instance = engine::Ref<GameController>(this);
  m_Run->endGameSubscription = OnEndGameAction->Subscribe([this] { m_Run->gameIsEnded = true; });
  StartRoutine(StartRaceRoutine());

  for (kit::CarController* car : detail::SceneCars(world())) {
    detail::LinkPositioning(*car);
    if (detail::HasUserControl(*car)) {
      // The first car with user control becomes the player's; a further one is reported but still
      // joins the race as an ordinary car.
      if (m_Run->playerCar)
        engine::Log::Error("CarControllers with UserControl script count > 1");
      else
        m_Run->playerCar = engine::Ref<engine::Component>(car);
    }
    m_Run->allCars.emplace_back(car);
  }

  for (const auto& position : CarPositions)
    if (position) position->SetActive(false);

  // Listeners are stripped from every scene car first, so that afterwards the player's car is the
  // one that gets it.
  for (kit::CarController* car : OwnCars()) car->gameObject().RemoveComponent<AudioListener>();

  if (kit::WorldLoading::IsMultiplayer()) {
    // Online: each client makes its own car through the networking service (online race flow).
    for (kit::CarController* car : OwnCars()) engine::Destroy(car->gameObject());
    // Cleared by hand so that no query can return a scene car, whenever its destruction takes
    // effect.
    m_Run->allCars.clear();
    m_Run->playerCar = {};
    // The entity is created before the flow begins, as the flow can ask its host for it.
    InitRaceEntity();
    SetUpOnline();
    return;
  }

  if (kit::WorldLoading::HasLoadingParams()) {
    SetUpSinglePlayer();
  } else {
    SetUpDebugScene();
    InitRaceEntity();
  }
}

// The order matters: the cars are created, shuffled, then placed by index, and the entity is built
// last, over the final line-up. The loading parameters must name a player car, since its template
// is read without a check.
void GameController::SetUpSinglePlayer() {
  for (kit::CarController* car : OwnCars()) engine::Destroy(car->gameObject());
  m_Run->allCars.clear();
  m_Run->playerCar = {};

  const GameBalance::CarPreset* preset = kit::WorldLoading::PlayerCar();
  kit::CarController& player = detail::CreateCar(world(), preset->CarTemplate());
  m_Run->playerCar = engine::Ref<engine::Component>(&player);
  if (!detail::HasUserControl(player)) detail::AddUserControl(player, true);
  if (auto color = kit::WorldLoading::SelectedColor()) player.SetColor(*color);
  m_Run->allCars.emplace_back(&player);

  const auto& available = kit::WorldLoading::AvailableCars();
  for (int i = 0, n = kit::WorldLoading::AIsCount(); i < n; ++i) {
    // The list is not reduced by a draw, so several computer cars can share one preset.
    const GameBalance::AssetRef<GameBalance::CarPreset> choice = ArrayExtensions::RandomChoice(available);
    const GameBalance::CarPreset* botPreset = choice.get();
    // An empty choice costs one car and not the race: with five requested and one skipped, four
    // computer cars and the player start.
    if (!botPreset) {
      engine::Log::Error("Computer car {0} of {1} skipped: no car preset to make it from", i + 1, n);
      continue;
    }
    kit::CarController& bot = detail::CreateCar(world(), botPreset->CarTemplate());
    if (AddAiDriver)
      AddAiDriver(bot.gameObject());
    else
      engine::Log::Warning("Computer car {0} of {1} has no driver: the race scene gives none", i + 1, n);
    // A preset's template may carry player input, which would let the player steer this car too.
    detail::RemoveUserControl(bot);
    if (auto color = botPreset->GetRandomColor()) bot.SetColor(*color);
    m_Run->allCars.emplace_back(&bot);
  }

  // The shuffle only reorders references, so player still refers to the same car below.
  detail::ShuffleStartOrder(m_Run->allCars, common::Random::Current());
  player.gameObject().AddComponent<AudioListener>();

  // Spare positions are fine, but six cars on five positions stop the set-up here: no car is
  // placed and RaceEntity() stays null.
  if (CarPositions.size() < m_Run->allCars.size()) {
    engine::Log::Error("CarPositions less loaded cars count: CarPositions: {0}, Loaded cars: {1}", CarPositions.size(),
                       m_Run->allCars.size());
    return;
  }
  const std::vector<kit::CarController*> cars = OwnCars();
  // An empty position leaves its car where it was created, and the cars after it keep their own
  // places.
  for (std::size_t i = 0; i < cars.size(); ++i) {
    if (const engine::GameObject* position = CarPositions[i].Get())
      detail::PlaceCar(*cars[i], position->transform().position(), position->transform().rotation());
  }
  InitRaceEntity();
}

void GameController::SetUpDebugScene() {
  const std::vector<kit::CarController*> cars = OwnCars();
  if (!cars.empty() && !m_Run->playerCar) {
    kit::CarController& first = *cars.front();
    // The flag passed on is true, as for the player's car in a single race, unless an AI driver
    // already sits in this car.
    const bool driven = detail::HasAiDriver(first);
    detail::AddUserControl(first, !driven);
    m_Run->playerCar = engine::Ref<engine::Component>(&first);
  }
  if (kit::CarController* player = OwnPlayerCar())
    player->gameObject().AddComponent<AudioListener>();
  else
    engine::Log::Error("[Debug Scene] PlayerCar not found ");
}

void GameController::InitRaceEntity() {
  const GameBalance::RegimeSettings* regime = kit::WorldLoading::RegimeSettings();
  // Without regime settings the race falls back to the ordinary entity. Only the drift kind yields
  // a DriftRaceEntity, the type the drift rating board insists on.
  if (regime && regime->Kind() == GameBalance::RegimeKind::Drift)
    m_Run->raceEntity = std::make_shared<kit::DriftRaceEntity>(*m_Run->host);
  else
    m_Run->raceEntity = std::make_shared<race::RaceEntity>(*m_Run->host);
  Slot(true)->entity = m_Run->raceEntity;
}

void GameController::SetUpOnline() {
  m_Run->onlineHost = std::make_unique<OnlineHost>(*this);
  OnlineRaceFlow& flow = gameObject().AddComponent<OnlineRaceFlow>();
  // The flow gets a plain pointer to a host owned by m_Run, so OnDestroy has to take it back
  // before freeing the host.
  flow.SetHost(m_Run->onlineHost.get());
  m_Run->onlineFlow = engine::Ref<OnlineRaceFlow>(&flow);
  // The loading screen stays up until the other players have loaded too. It asks the flow's
  // own wait, never the flow's IsLoaded, which asks the screen back.
  engine::Ref<OnlineRaceFlow> weak = m_Run->onlineFlow;
  // Both callbacks hold the flow by reference and check it on each call: once it is gone the wait
  // counts as over and the text is empty, so the loading screen cannot hang on it.
  kit::LoadingScreenUI::SetExtraWait([weak] { return !weak || weak->OtherPlayersLoaded(); },
                                     [weak] { return weak ? weak->LoadingText() : std::string(); });
  flow.Begin();  // marks this player loaded and starts making its car
}

engine::Routine GameController::StartRaceRoutine() {
  // Online the flow also waits for every player of the room (it marked this one loaded).
  while (m_Run->onlineFlow ? !m_Run->onlineFlow->IsLoaded() : !kit::LoadingScreenUI::IsLoaded()) co_await engine::NextFrame();
  // The object stays as the scene has it during loading and is hidden until StartRacee shows a
  // copy.
  if (CountdownObject) CountdownObject->SetActive(false);
}

void GameController::StartRace() {
  if (m_Run->countdownStarted) return;  // the countdown runs once per race
  // Set before the routine starts, because raceIsStarted turns true only CountdownTime seconds
  // later and a second call in between would start another countdown.
  m_Run->countdownStarted = true;
  StartRoutine(StartRacee());
}

engine::Routine GameController::StartRacee() {
  if (const engine::GameObject* countdown = CountdownObject.Get()) {
    engine::GameObject& shown = world().Instantiate(*countdown);
    shown.SetActive(true);
  }
  co_await engine::WaitForSeconds(CountdownTime);
  // Handlers run while RaceIsStarted() still reads false; the flag changes only after they have
  // returned.
  OnStartRaceAction->Raise();
  m_Run->raceIsStarted = true;
  if (CountdownObject) CountdownObject->SetActive(false);
}

// Raised before the start and after the end as well, so a handler that depends on the race state
// has to check it.
void GameController::FixedUpdate() { FixedUpdateAction->Raise(); }

void GameController::LeaveRace() { OnlineRaceFlow::LeaveRoom(); }

void GameController::OnDestroy() {
  // The host is tested too, since the flow may already be destroyed while its wait is still
  // installed on the loading screen.
  if (m_Run->onlineFlow || m_Run->onlineHost) kit::LoadingScreenUI::ClearExtraWait();
  // Detach the flow first; its host is freed two steps further down.
  if (OnlineRaceFlow* flow = m_Run->onlineFlow.Get()) flow->SetHost(nullptr);
  m_Run->onlineFlow = {};
  m_Run->onlineHost.reset();
  m_Run->registration.reset();
  // The entity goes while m_Run->host, which it was built on, is still alive. The slot's weak
  // pointer then reads as none unless someone else shares the entity.
  m_Run->raceEntity.reset();
}

}  // namespace race
