#include "platform/kit/detail/LapClock.h"

namespace kit::detail {

void LapClock::Step(float dt) {
  if (m_Finished) return;
  m_Total += dt;
  m_Lap += dt;
}

void LapClock::LapCompleted() {
  if (m_Finished) return;
  m_Laps.push_back(m_Lap);
  if (m_Best <= 0.0f || m_Lap < m_Best) m_Best = m_Lap;
  m_Lap = 0.0f;
}

}  // namespace kit::detail
