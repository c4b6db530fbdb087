/*
 * Keeps one car's laps, times, resets and way of finishing. The constructor subscribes to the
 * car's positioning and to the race host; from then on lap and finish events and the fixed step
 * drive the lap clock. Queries ask the positioning while it lives and fall back on values kept
 * here once it is gone, which is why progress is stored on every step.
 */
#include "platform/kit/CarStatistic.h"

#include "platform/engine/GameObject.h"
#include "platform/kit/CarController.h"
#include "platform/engine/World.h"
#include "platform/kit/PositioningCar.h"
#include "platform/kit/RaceHost.h"

namespace kit {

CarStatistic::CarStatistic(CarController* car, std::string playerName, CarImage carImage, bool isLocalCar)
    : m_Car(car), m_PlayerName(std::move(playerName)), m_Carimage(std::move(carImage)), m_IsLocalCar(isLocalCar) {
  // Without a positioning there is no lap or finish event, and every fixed step returns early, so
  // the clock stays still.
  m_Positioning = kit::PositioningCar::Of(car);
  if (kit::PositioningCar* positioning = m_Positioning.Get()) {
    m_LastLaps = positioning->LapsCount();
    m_LastProgress = positioning->ProgressDistance();
    m_LapSubscription = positioning->OnLapCompleted->Subscribe([this](int laps) {
      // In a three-lap race counts 1 to 3 are recorded; a fourth, from a copy still running, is
      // dropped.
      if (laps <= LapsCount()) m_Clock.LapCompleted();
    });
    m_FinishSubscription = positioning->OnFinishRaceAction->Subscribe([this] {
      m_Clock.Finish();
      m_Finished = true;
      // A forced finish has already set Countdown by now, so only an undecided finish becomes
      // Line.
      if (m_FinishKind == FinishKind::Unknown) m_FinishKind = FinishKind::Line;
    });
    // A copy its owner finished: the finish stays counted once the copy has gone.
    m_MarkedSubscription = positioning->OnMarkedFinished->Subscribe([this] { m_Finished = true; });
    // Raised just before the finish it forces.
    m_ForceFinishSubscription =
        positioning->OnForceFinishAction->Subscribe([this] { m_FinishKind = FinishKind::Countdown; });
  }
  if (car)
    m_ResetSubscription = car->OnResetPosition->Subscribe([this] { ++(IsFinished() ? m_ResetsAfterFinish : m_Resets); });
  // The host outlives this subscription's calls: its event goes with it.
  if (RaceHost* host = CurrentRaceHost())
    m_StepSubscription = host->FixedUpdateAction().Subscribe([this, host] { OnFixedUpdate(*host); });
}

void CarStatistic::OnFixedUpdate(const RaceHost& host) {
  const kit::PositioningCar* positioning = m_Positioning.Get();
  // Stored before the early return, so progress stays current before the start and after the
  // finish too.
  if (positioning) m_LastProgress = positioning->ProgressDistance();
  if (!positioning || !host.RaceIsStarted()) return;
  if (IsFinished()) {
    m_Clock.Finish();  // a copy finished by its owner's event: stop counting too
    return;
  }
  m_Clock.Step(positioning->world().time().fixedDeltaTime());
}

bool CarStatistic::FinishedByCountdown() const {
  if (!IsFinished()) return false;
  if (m_FinishKind != FinishKind::Unknown) return m_FinishKind == FinishKind::Countdown;
  // Two recorded laps of three mean the countdown ended the race; three of three mean the line
  // did.
  return static_cast<int>(LapTimes().size()) < LapsCount();
}

bool CarStatistic::IsFinished() const {
  const kit::PositioningCar* positioning = m_Positioning.Get();
  return m_Finished || (positioning && positioning->IsFinished());
}

int CarStatistic::CurrentLap() const {
  const kit::PositioningCar* positioning = m_Positioning.Get();
  // With the car gone, the running lap is the one after those recorded: two lap times give lap 3.
  return positioning ? positioning->CurrentLap() : static_cast<int>(m_Clock.LapTimes().size()) + 1;
}

int CarStatistic::LapsCount() const {
  const kit::PositioningCar* positioning = m_Positioning.Get();
  return positioning ? positioning->LapsCount() : m_LastLaps;
}

float CarStatistic::ProgressDistance() const {
  const kit::PositioningCar* positioning = m_Positioning.Get();
  return positioning ? positioning->ProgressDistance() : m_LastProgress;
}

}  // namespace kit
