#pragma once
// A car's place in the race: its progress along the track's route over all laps, its laps, and
// its finish. Sits on the car's object next to its CarController.
//
// Contract:
// - Every physics step it follows the car along the current PositioningSystem's route (see
//   detail/ProgressTracker.h for the rules that keep driving backwards, cutting and resetting
//   from gaining anything). Until the race starts the car is on the grid: its progress is taken
//   afresh from where it stands, and no lap counts.
// - ProgressDistance is metres along the route since the finish line; the grid lies just below
//   0, one lap later it is the route's length. Once finished it stays where it was.
// - A lap is counted each time the car crosses the finish line on a new lap (OnLapCompleted
//   with the number of laps done). Crossing it after LapsCount laps finishes the car: the
//   finished flag is set, OnFinishRaceAction is raised, and if this is the race's player car
//   the game is told: online through the host's finish event, otherwise by the host's end of
//   game. A networked copy (IsLocal false) counts laps but finishes only when forced.
// - ForceFinish: nothing for a finished car; a copy is only marked finished (and raises
//   OnMarkedFinished, so that what counts the car keeps the finish once the copy is gone with
//   its owner); this client's car raises OnForceFinishAction and then finishes as above.
// - As it wakes it takes the CarController on its object as its car (SetCar sets another), and
//   becomes that car's reset source: CarController::ResetPosition puts the car on
//   GetResetPoint, and the positioning follows the move without gaining anything. The finish of
//   the race host's PlayerCar is what ends the game.
// - GetResetPoint is where the car goes back on the track: the route at its progress, never
//   ahead; after moving the car there, call CarWasReset with where it now stands.

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Fresh.h"
#include "platform/engine/Ref.h"
#include "platform/kit/WaypointCircuit.h"
#include "platform/kit/detail/ProgressTracker.h"

#include <glm/gtc/quaternion.hpp>

namespace kit {

class CarController;
class PositioningSystem;

class PositioningCar : public engine::Component {
 public:
  struct ResetPoint {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };

  // Copies keep the settings (laps, IsLocal), not the race state, the car or the subscribers.
  PositioningCar();

  float ProgressDistance() const { return m_Run->tracker.Progress(); }
  bool IsFinished() const { return m_Run->isFinished; }
  // Laps completed so far, and the lap being driven (1-based; LapsCount once finished).
  int CompletedLaps() const { return m_Run->completedLaps; }
  int CurrentLap() const;
  int LapsCount() const { return m_LapsCount; }
  void SetLapsCount(int laps);
  bool IsLocal() const { return m_IsLocal; }
  void SetIsLocal(bool local) { m_IsLocal = local; }
  bool OnRoute() const { return m_Run->tracker.OnRoute(); }

  void SetCar(CarController* car) { m_Run->car = car; }
  // The live positioning of a car in the current world, or nullptr.
  static PositioningCar* Of(const CarController* car);
  CarController* Car() const { return m_Run->car; }

  void ForceFinish();
  ResetPoint GetResetPoint() const;
  void CarWasReset(const glm::vec3& position);

  engine::Fresh<engine::Event<int>> OnLapCompleted;
  engine::Fresh<engine::Event<>> OnFinishRaceAction;
  engine::Fresh<engine::Event<>> OnForceFinishAction;
  engine::Fresh<engine::Event<>> OnMarkedFinished;

  void Awake() override;
  void FixedUpdate() override;

 private:
  bool Bind();
  void WireCar();
  void Finish();

  // What the car learns in the race; a copy starts on the grid and finds its own car.
  struct Run {
    engine::Ref<PositioningSystem> system;
    CarController* car = nullptr;  // the car on the same object, which outlives this component
    engine::Subscription resetSubscription;
    detail::ProgressTracker tracker;
    int completedLaps = 0;
    bool isFinished = false;
  };

  int m_LapsCount = 3;
  bool m_IsLocal = true;
  engine::Fresh<Run> m_Run;
};

}  // namespace kit
