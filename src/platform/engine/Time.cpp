/*
 * Advances the scaled, unscaled and fixed clocks of a World. BeginFrame moves game time on by a
 * capped delta; the caller then repeats BeginFixedStep, each success paired with EndFixedStep,
 * until it returns false. The static accessors at the end forward to the current World's clocks.
 */
#include "platform/engine/Time.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace engine {
namespace {
// Fixed time counts in the same float steps as game time; the slack absorbs rounding so that
// a frame of exactly one fixed delta runs exactly one fixed step.
constexpr double kSlack = 1e-7;
}  // namespace

void TimeState::SetTimeScale(float scale) {
  // The negated comparison also refuses NaN, for which every ordered comparison is false; isfinite
  // then catches infinity.
  if (!(scale >= 0.0f) || !std::isfinite(scale)) {
    Log::Error("Time scale must be a finite number of 0 or more, got {0}; kept {1}", scale, m_TimeScale);
    return;
  }
  m_TimeScale = scale;
}

void TimeState::SetFixedDeltaTime(float seconds) {
  if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
    Log::Error("Fixed delta time must be above 0, got {0}; kept {1}", seconds, m_FixedDeltaTime);
    return;
  }
  m_FixedDeltaTime = seconds;
}

void TimeState::SetMaximumDeltaTime(float seconds) {
  if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
    Log::Error("Maximum delta time must be above 0, got {0}; kept {1}", seconds, m_MaximumDeltaTime);
    return;
  }
  m_MaximumDeltaTime = seconds;
}

void TimeState::BeginFrame(float realDelta) {
  // A negative or non-finite delta becomes a zero-length frame: it is still counted, but the
  // clocks do not move.
  if (!(realDelta >= 0.0f) || !std::isfinite(realDelta)) realDelta = 0.0f;
  ++m_FrameCount;
  m_UnscaledDeltaTime = realDelta;
  m_UnscaledTime += static_cast<double>(realDelta);
  // Capping the scaled delta bounds the fixed steps per frame to maximumDeltaTime / fixedDeltaTime.
  m_DeltaTime = std::min(realDelta * m_TimeScale, m_MaximumDeltaTime);
  // With the default cap, a 0.25 s frame at scale 2 asks for 0.5 s but adds only 1/3 s here, while
  // unscaled time gains 0.25 s.
  m_Time += static_cast<double>(m_DeltaTime);
}

bool TimeState::BeginFixedStep() {
  const double step = m_FixedDeltaTime;
  // With a step of 0.02 s, a first frame of 0.05 s runs two steps and refuses the third, since
  // 0.06 is past 0.05; the leftover 0.01 s counts towards the next frame.
  if (m_FixedTime + step > m_Time + kSlack) return false;
  m_FixedTime += step;
  ++m_FixedStepCount;
  m_InFixedStep = true;
  return true;
}

float Time::deltaTime() { return World::Current().time().deltaTime(); }
float Time::unscaledDeltaTime() { return World::Current().time().unscaledDeltaTime(); }
float Time::fixedDeltaTime() { return World::Current().time().fixedDeltaTime(); }
float Time::maximumDeltaTime() { return World::Current().time().maximumDeltaTime(); }
float Time::timeScale() { return World::Current().time().timeScale(); }
double Time::time() { return World::Current().time().time(); }
double Time::unscaledTime() { return World::Current().time().unscaledTime(); }
double Time::fixedTime() { return World::Current().time().fixedTime(); }
std::int64_t Time::frameCount() { return World::Current().time().frameCount(); }
void Time::SetTimeScale(float scale) { World::Current().time().SetTimeScale(scale); }
void Time::SetFixedDeltaTime(float seconds) { World::Current().time().SetFixedDeltaTime(seconds); }
void Time::SetMaximumDeltaTime(float seconds) { World::Current().time().SetMaximumDeltaTime(seconds); }

}  // namespace engine
