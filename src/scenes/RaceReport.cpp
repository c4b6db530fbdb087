/*
 * Copies the live standings into plain values that stay readable after the race objects change or
 * go. Standings takes over the clock first, then turns each usable line into a CarStanding through
 * StandingOf, which asks CaptionOf for the car's caption. Nothing is written back to the race.
 */
#include "scenes/RaceReport.h"

#include "platform/engine/GameObject.h"
#include "platform/kit/BaseRaceEntity.h"
#include "platform/kit/CarController.h"
#include "platform/kit/CarStatistic.h"
#include "platform/kit/CarStatisticsDriftRegime.h"
#include "settings/AssetDatabase.h"
#include "settings/CarPreset.h"

#include <algorithm>

namespace scenes {
namespace {

// The car's caption: its preset's, found by the car template's name; else the object's name.
std::string CaptionOf(const kit::CarController* car) {
  // A statistic can outlast its car, so a missing car still gets a caption.
  if (!car) return "(gone)";
  const std::string& name = car->gameObject().name();
  for (const auto& preset : GameBalance::AssetDatabase::Current().AllOf<GameBalance::CarPreset>())
    if (preset->CarTemplate().name == name) return preset->CarCaption();
  return name;
}

CarStanding StandingOf(const kit::Standing& line, const kit::CarController* player) {
  // Dereferenced unchecked: the caller must skip lines without a lap statistic.
  const kit::CarStatistic& s = *line.laps;
  CarStanding c;
  c.name = s.PlayerName();
  c.car = CaptionOf(s.Car());
  // Testing the car first stops a missing car from matching a null player.
  c.player = s.Car() && s.Car() == player;
  c.finished = s.IsFinished();
  c.lap = s.CurrentLap();
  c.lapTimes = s.LapTimes();
  c.lapsCompleted = static_cast<int>(c.lapTimes.size());
  c.progress = s.ProgressDistance();
  c.totalTime = s.TotalRaceTime();
  c.bestLap = s.BestLapTime();
  c.driftPoints = line.drift ? line.drift->TotalScore() : 0.0f;
  c.resets = s.Resets();
  c.resetsAfterFinish = s.ResetsAfterFinish();
  c.byCountdown = c.finished && s.FinishedByCountdown();
  return c;
}

}  // namespace

RaceSnapshot Standings(const kit::BaseRaceEntity* entity, const RaceClock& clock) {
  RaceSnapshot snap;
  snap.raceSeconds = clock.raceSeconds;
  snap.started = clock.started;
  snap.calledOff = clock.calledOff;
  snap.timeLimit = clock.timeLimit;
  snap.lapsCount = clock.lapsCount;
  snap.routeLength = clock.routeLength;
  // The clock values are already copied, so a snapshot without an entity still carries them.
  if (!entity) return snap;
  snap.drift = entity->Kind() == GameBalance::RegimeKind::Drift;
  const kit::CarController* player = entity->PlayerCar();
  int place = 0;
  for (const kit::Standing& line : entity->Standings()) {
    if (!line.laps) continue;
    CarStanding c = StandingOf(line, player);
    // Counted after the skip, so places run 1, 2, 3 without gaps.
    c.place = ++place;
    snap.cars.push_back(std::move(c));
  }
  return snap;
}

}  // namespace scenes
