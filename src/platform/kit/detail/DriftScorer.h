#pragma once
// The engine-free drift scoring behind CarStatisticsDriftRegime.
//
// A slide is the car moving at MinSpeed km/h or more with a slip angle (between its nose and
// its velocity) from MinAngle to MaxAngle degrees. While it slides, the running drift earns
//   ScorePerMeter x metres driven x (slip angle / MaxAngle)
// so angle, speed and duration all pay. Every MinScoreForIncMultiplier points of a running
// drift raise its multiplier by one, up to MaxMultiplier.
// - A slide becomes a drift once it has lasted WaitDriftTime seconds; a shorter one earns
//   nothing.
// - Straightening up for less than WaitEndDriftTime seconds links the next slide into the same
//   drift; after that long the drift ends cleanly and its points times its multiplier are
//   banked into the total.
// - A spin (slip angle above MaxAngle at speed) or a crash (Lose) throws the running drift away.

namespace kit::detail {

// The drift regime's tuning the scoring reads (filled from DriftRegimeSettings).
struct DriftRules {
  float WaitDriftTime = 1;
  float WaitEndDriftTime = 1;
  float MinAngle = 10;   // degrees
  float MaxAngle = 90;   // degrees
  float MinSpeed = 20;   // km/h
  float ScorePerMeter = 100;
  int MaxMultiplier = 5;
  float MinScoreForIncMultiplier = 2000;
};

class DriftScorer {
 public:
  explicit DriftScorer(const DriftRules& rules = {}) : m_Rules(rules) {}

  // One physics step of dt seconds. Returns the points banked on this step (0 when none).
  float Step(float dt, float slipAngleDegrees, float speedMetresPerSecond);
  // A collision with a wall or a drift-reset object: the running drift is lost.
  void Lose();
  // Ends the running drift now as if it ended cleanly (the race is over). Returns the points.
  float Bank();

  float TotalScore() const { return m_Total; }
  float CurrentDriftScore() const { return m_Raw; }  // before the multiplier
  int Multiplier() const;
  bool Drifting() const { return m_Confirmed; }
  bool Sliding() const { return m_Running; }
  const DriftRules& Rules() const { return m_Rules; }

 private:
  void Clear();

  DriftRules m_Rules;
  float m_Total = 0.0f;
  float m_Raw = 0.0f;
  float m_SlideTime = 0.0f;
  float m_EndTimer = 0.0f;
  bool m_Running = false;
  bool m_Confirmed = false;
};

}  // namespace kit::detail
