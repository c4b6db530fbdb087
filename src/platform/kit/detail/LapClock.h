#pragma once
// The engine-free timing behind CarStatistic: race time, the running lap's time, each lap's
// time and the best lap. Times are seconds of game time, advanced one physics step at a time
// while the race runs; a best lap or race time of 0 means "no record yet". The clock adds its
// steps up in double precision: a float sum of 0.02 s steps drifts by more than a step over a
// race of a few minutes, and the times must match the game clock to the step.

#include <vector>

namespace kit::detail {

class LapClock {
 public:
  // One physics step of the running race.
  void Step(float dt);
  // The car crossed the finish line completing a lap: the running lap's time is recorded.
  void LapCompleted();
  // The car finished: the clock stops.
  void Finish() { m_Finished = true; }
  // The race time measured elsewhere (a networked car's owner) replaces ours for good: the
  // clock's own count no longer changes it.
  void SetRaceTime(float seconds) {
    m_Total = static_cast<double>(seconds);
    m_Pinned = true;
  }
  bool RaceTimeSet() const { return m_Pinned; }

  float TotalRaceTime() const { return static_cast<float>(m_Total); }
  float CurrentLapTime() const { return static_cast<float>(m_Lap); }
  float BestLapTime() const { return m_Best; }
  const std::vector<float>& LapTimes() const { return m_Laps; }
  bool Finished() const { return m_Finished; }

 private:
  double m_Total = 0.0;
  double m_Lap = 0.0;
  float m_Best = 0.0f;
  std::vector<float> m_Laps;
  bool m_Finished = false;
  bool m_Pinned = false;
};

}  // namespace kit::detail
