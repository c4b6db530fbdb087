/*
 * Adds steps to the race and lap times until the finish; a race time set from outside stays fixed
 * while the lap time keeps counting.
 */
#include "platform/kit/detail/LapClock.h"

namespace kit::detail {

void LapClock::Step(float dt) {
  if (m_Finished) return;
  if (!m_Pinned) m_Total += static_cast<double>(dt);
  m_Lap += static_cast<double>(dt);
}

void LapClock::LapCompleted() {
  if (m_Finished) return;
  const float lap = static_cast<float>(m_Lap);
  m_Laps.push_back(lap);
  if (m_Best <= 0.0f || lap < m_Best) m_Best = lap;
  m_Lap = 0.0;
}

}  // namespace kit::detail
