/*
 * Step sorts the car's state into spin, slide or neither and feeds a running drift, which ends in
 * Clear by way of Lose, Bank or a slide that was too short. Only Bank changes the total; the other
 * counters belong to the running drift and are reset together. A slow car is never spun out,
 * whatever its angle: it just runs the end timer.
 */
#include "platform/kit/detail/DriftScorer.h"

#include <algorithm>
#include <cmath>

namespace kit::detail {
namespace {
constexpr float kKph = 3.6f;
}

int DriftScorer::Multiplier() const {
  if (m_Rules.MinScoreForIncMultiplier <= 0.0f) return std::max(1, m_Rules.MaxMultiplier);
  // With the default rules 4500 raw points give floor(2.25) = 2 steps, so a multiplier of 3.
  const int steps = static_cast<int>(std::floor(m_Raw / m_Rules.MinScoreForIncMultiplier));
  return std::clamp(1 + steps, 1, std::max(1, m_Rules.MaxMultiplier));
}

void DriftScorer::Clear() {
  m_Raw = 0.0f;
  m_SlideTime = 0.0f;
  m_EndTimer = 0.0f;
  m_Running = false;
  m_Confirmed = false;
}

float DriftScorer::Step(float dt, float slipAngleDegrees, float speed) {
  const float angle = std::abs(slipAngleDegrees);
  const bool fastEnough = speed * kKph >= m_Rules.MinSpeed;
  if (fastEnough && angle > m_Rules.MaxAngle) {
    Lose();  // spun out
    return 0.0f;
  }
  const bool sliding = fastEnough && angle >= m_Rules.MinAngle;
  if (sliding) {
    m_Running = true;
    // Only the end countdown restarts here; slide time keeps adding up over linked slides.
    m_EndTimer = 0.0f;
    m_SlideTime += dt;
    const float angleFactor = m_Rules.MaxAngle > 0.0f ? std::min(angle / m_Rules.MaxAngle, 1.0f) : 1.0f;
    m_Raw += m_Rules.ScorePerMeter * speed * dt * angleFactor;
    if (m_SlideTime >= m_Rules.WaitDriftTime) m_Confirmed = true;
    return 0.0f;
  }
  if (!m_Running) return 0.0f;
  m_EndTimer += dt;
  if (m_EndTimer < m_Rules.WaitEndDriftTime) return 0.0f;
  if (!m_Confirmed) {
    Clear();  // too short to be a drift
    return 0.0f;
  }
  return Bank();
}

void DriftScorer::Lose() { Clear(); }

float DriftScorer::Bank() {
  // The multiplier comes from the raw points, so it must be read before Clear zeroes them.
  const float points = m_Confirmed ? m_Raw * float(Multiplier()) : 0.0f;
  m_Total += points;
  Clear();
  return points;
}

}  // namespace kit::detail
