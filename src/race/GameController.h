#pragma once
// The race controller of a race scene: sets up the player's and the computer cars on the start
// positions, creates the race entity, waits for the loading screen, runs the countdown and
// marks the race started; it owns the race-wide state the kit reads (through kit::RaceHost)
// and the race's actions.
//
// Contract:
// - Set-up runs when the controller wakes (scene data must be set before): with race-loading
//   parameters it replaces the scene's cars by the player's car (the chosen preset, colour and
//   player input) and WorldLoading.AIsCount computer cars (random presets and colours, each with
//   an AI driver added by AddAiDriver), shuffles them and puts car i on CarPositions[i]; without
//   parameters (a track scene opened directly) it keeps the scene's cars where they stand.
//   Online the scene's cars are removed and an OnlineRaceFlow on the controller's object takes
//   over: it makes this client's car for all players and collects everyone's cars; the
//   loading screen then also waits for the other players, and the countdown waits for both.
// - Instance(), RaceEntity() and the cars read as none once their objects (or the controller)
//   are destroyed; a new controller forgets the last race's entity at once.
// - StartRace (bound in the scene) runs the countdown once, however often it is called:
//   CountdownTime seconds of game time later OnStartRaceAction is raised and the race is on.
// - Every physics step raises FixedUpdateAction: the statistics first, the rating last.
// - OnEndGameAction's first handler marks the game ended; the player's car finishing raises it.
// - InPause() is true while the time scale is 0, with or without a controller.
// - LeaveRace() leaves the room of an online race (nothing in a single race).

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Fresh.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/kit/RaceHost.h"
#include "settings/Asset.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace GameBalance {
class RegimeSettings;
}

namespace kit {
class BaseRaceEntity;
class CarController;
class PositioningSystem;
}  // namespace kit

namespace race {

class OnlineRaceFlow;

class GameController : public engine::Component {
 public:
  GameController();
  // Copies take the scene data; the race state (m_Run, the events) starts afresh. Defaulted
  // where the hosts are complete types.
  GameController(const GameController&);
  ~GameController() override;

  // Scene data.
  engine::Ref<engine::GameObject> CountdownObject;
  float CountdownTime = 3.0f;
  float DellayCountdownShowHide = 1.0f;  // kept in the scene data; nothing reads it
  std::vector<engine::Ref<engine::GameObject>> CarPositions;
  engine::Ref<kit::PositioningSystem> m_PositioningSystem;
  engine::Ref<engine::GameObject> EndGameTimerHolder;
  std::string EndGameTextPrefix = "The first player finished.\nThe game will end in {0} seconds";
  GameBalance::AssetRef<GameBalance::RegimeSettings> RegimeForDebug;
  // Gives a computer car its driver (the race scene sets it; the driver lives in another part
  // of the game).
  std::function<void(engine::GameObject& car)> AddAiDriver;

  // Actions.
  engine::Fresh<engine::Event<>> RatingOfPlayersChanged;
  engine::Fresh<engine::Event<>> OnEndGameAction;
  engine::Fresh<engine::Event<>> OnStartRaceAction;
  engine::Fresh<engine::Event<>> FixedUpdateAction;

  static GameController* Instance();
  static kit::BaseRaceEntity* RaceEntity();
  static bool InGameScene();
  static bool RaceIsStarted();
  static bool RaceIsEnded();
  static bool InPause();
  static kit::CarController* PlayerCar();
  // Every live car of the race in start order.
  static std::vector<kit::CarController*> AllCars();

  kit::PositioningSystem* PositioningSystem() const { return m_PositioningSystem.Get(); }
  kit::CarController* OwnPlayerCar() const;
  std::vector<kit::CarController*> OwnCars() const;
  kit::BaseRaceEntity* OwnRaceEntity() const { return m_Run->raceEntity.get(); }
  bool GameIsEnded() const { return m_Run->gameIsEnded; }
  bool RaceStarted() const { return m_Run->raceIsStarted; }

  void StartRace();
  // The online part of the race, or nullptr in a single race.
  OnlineRaceFlow* OnlineFlow() const { return m_Run->onlineFlow.Get(); }
  static void LeaveRace();

  void Awake() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  class Host;
  class OnlineHost;

  void SetUp();
  void SetUpSinglePlayer();
  void SetUpDebugScene();
  void InitRaceEntity();
  void SetUpOnline();
  engine::Routine StartRaceRoutine();
  engine::Routine StartRacee();

  // What the race learns and builds as it runs; a copy sets up its own.
  struct Run {
    bool gameIsEnded = false;
    bool raceIsStarted = false;
    bool countdownStarted = false;
    std::vector<engine::Ref<engine::Component>> allCars;  // the CarControllers, in start order
    engine::Ref<engine::Component> playerCar;
    engine::Ref<OnlineRaceFlow> onlineFlow;
    // Declared in this order so the entity (which reads the host) goes first.
    std::unique_ptr<Host> host;
    std::unique_ptr<OnlineHost> onlineHost;
    std::unique_ptr<kit::RaceHostRegistration> registration;
    std::shared_ptr<kit::BaseRaceEntity> raceEntity;
    engine::Subscription endGameSubscription;
  };
  engine::Fresh<Run> m_Run;
};

}  // namespace race
