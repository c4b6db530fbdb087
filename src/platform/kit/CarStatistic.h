#pragma once
// One car's race statistics: its laps and times, for the race entity, the rating board and the
// result screens.
//
// Contract:
// - Made from (car, player name, car picture, is-local-car flag). The constructor subscribes
//   the statistic to its car's PositioningCar (laps and finish) and its per-step update to the
//   race host's FixedUpdateAction; with no host it is never updated. The subscriptions end
//   with the statistic.
// - Every physics step of a started race, until the car finishes, the race time and the
//   running lap's time grow by the fixed step. Each lap completed records its time and the
//   best lap (the fastest). A best lap or race time of 0 means "no record". Laps beyond the
//   race's LapsCount (a networked copy runs on over the line until its owner's finish event
//   arrives) are not laps of the race: they are not recorded.
// - Resets counts the car's resets onto the track (CarController::OnResetPosition) during its
//   race; ResetsAfterFinish those after it finished (a computer car driving on past the line).
// - FinishedByCountdown: the car did not cross the line for its last lap but was finished when
//   an online race's end-of-game countdown ran out. Known for this client's car (its
//   PositioningCar's force-finish, or its finish at the line) and for a copy whose owner said
//   so (MarkFinishedBy); otherwise judged by the laps: a finished car with fewer laps than the
//   race's.
// - ProgressDistance is the car's progress now, or, once its car is gone, where it was last
//   seen on a physics step.
// - SetRaceTime overwrites TotalRaceTime for good (a networked car's owner measured it; the
//   statistic's own count no longer changes it). Settled() says the race time is final: the
//   car finished, and a car simulated elsewhere (not local) has its owner's time.
// - A statistic whose car is destroyed keeps its values and stops counting.

#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "settings/NamedRef.h"
#include "platform/kit/detail/LapClock.h"

#include <string>
#include <vector>

namespace kit {

class CarController;
class PositioningCar;
class RaceHost;

class CarStatistic {
 public:
  using CarImage = GameBalance::Sprite;

  CarStatistic(CarController* car, std::string playerName, CarImage carImage, bool isLocalCar);
  CarStatistic(const CarStatistic&) = delete;
  CarStatistic& operator=(const CarStatistic&) = delete;

  // The car, or nullptr once its object is gone.
  CarController* Car() const { return m_Positioning ? m_Car : nullptr; }
  const std::string& PlayerName() const { return m_PlayerName; }
  const CarImage& Carimage() const { return m_Carimage; }
  kit::PositioningCar* PositioningCar() const { return m_Positioning.Get(); }
  bool IsLocalCar() const { return m_IsLocalCar; }

  bool IsFinished() const;
  int CurrentLap() const;
  int LapsCount() const;
  float BestLapTime() const { return m_Clock.BestLapTime(); }
  float CurrentLapTime() const { return m_Clock.CurrentLapTime(); }
  float TotalRaceTime() const { return m_Clock.TotalRaceTime(); }
  const std::vector<float>& LapTimes() const { return m_Clock.LapTimes(); }
  // Progress of the car along the route (where it was last seen once its car is gone).
  float ProgressDistance() const;
  int Resets() const { return m_Resets; }
  int ResetsAfterFinish() const { return m_ResetsAfterFinish; }
  bool FinishedByCountdown() const;
  void MarkFinishedBy(bool countdown) { m_FinishKind = countdown ? FinishKind::Countdown : FinishKind::Line; }

  void SetRaceTime(float seconds) { m_Clock.SetRaceTime(seconds); }
  bool Settled() const { return IsFinished() && (m_IsLocalCar || m_Clock.RaceTimeSet()); }

 private:
  void OnFixedUpdate(const RaceHost& host);

  CarController* m_Car;  // read only while its positioning (on the same object) lives
  engine::Ref<kit::PositioningCar> m_Positioning;
  std::string m_PlayerName;
  CarImage m_Carimage;
  bool m_IsLocalCar;
  bool m_Finished = false;
  int m_LastLaps = 3;
  int m_Resets = 0;
  int m_ResetsAfterFinish = 0;
  enum class FinishKind { Unknown, Line, Countdown };
  FinishKind m_FinishKind = FinishKind::Unknown;
  float m_LastProgress = 0.0f;
  detail::LapClock m_Clock;
  engine::Subscription m_StepSubscription;
  engine::Subscription m_LapSubscription;
  engine::Subscription m_FinishSubscription;
  engine::Subscription m_ForceFinishSubscription;
  engine::Subscription m_MarkedSubscription;
  engine::Subscription m_ResetSubscription;
};

}  // namespace kit
