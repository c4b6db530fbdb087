#pragma once
// Game time of one World, and engine::Time, the static accessors on the current context's World.
//
// Contract:
// - The World advances the clocks once per frame by the delta its caller gives.
//   unscaledDeltaTime is that delta; deltaTime is min(delta * timeScale, maximumDeltaTime).
//   time and unscaledTime add them up; frameCount counts frames (the first frame is 1).
// - Fixed steps advance fixedTime by fixedDeltaTime (0.02 s by default) until it catches up
//   with time; as time moves by at most maximumDeltaTime (1/3 s) per frame, a frame runs at
//   most maximumDeltaTime / fixedDeltaTime fixed steps (16 by default), however slow it was.
//   While the time scale is 0, time stands still and no fixed step runs.
// - Inside a fixed step deltaTime reads fixedDeltaTime and time reads fixedTime.
// - timeScale must be >= 0 (a negative value is refused with an error in the log).

#include <cstdint>

namespace engine {

class TimeState {
 public:
  float deltaTime() const { return m_InFixedStep ? m_FixedDeltaTime : m_DeltaTime; }
  float unscaledDeltaTime() const { return m_UnscaledDeltaTime; }
  float fixedDeltaTime() const { return m_FixedDeltaTime; }
  float maximumDeltaTime() const { return m_MaximumDeltaTime; }
  float timeScale() const { return m_TimeScale; }
  double time() const { return m_InFixedStep ? m_FixedTime : m_Time; }
  double unscaledTime() const { return m_UnscaledTime; }
  double fixedTime() const { return m_FixedTime; }
  std::int64_t frameCount() const { return m_FrameCount; }
  std::int64_t fixedStepCount() const { return m_FixedStepCount; }
  bool inFixedStep() const { return m_InFixedStep; }
  // The frame's game time, also inside a fixed step.
  double frameTime() const { return m_Time; }

  void SetTimeScale(float scale);
  void SetFixedDeltaTime(float seconds);    // > 0
  void SetMaximumDeltaTime(float seconds);  // > 0

  // Used by the World's frame.
  void BeginFrame(float realDelta);
  bool BeginFixedStep();  // false when fixed time has caught up
  void EndFixedStep() { m_InFixedStep = false; }

 private:
  float m_DeltaTime = 0.0f;
  float m_UnscaledDeltaTime = 0.0f;
  float m_FixedDeltaTime = 0.02f;
  float m_MaximumDeltaTime = 1.0f / 3.0f;
  float m_TimeScale = 1.0f;
  double m_Time = 0.0;
  double m_UnscaledTime = 0.0;
  double m_FixedTime = 0.0;
  std::int64_t m_FrameCount = 0;
  std::int64_t m_FixedStepCount = 0;
  bool m_InFixedStep = false;
};

// Static accessors on the current context's World.
struct Time {
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static float maximumDeltaTime();
  static float timeScale();
  static double time();
  static double unscaledTime();
  static double fixedTime();
  static std::int64_t frameCount();
  static void SetTimeScale(float scale);
  static void SetFixedDeltaTime(float seconds);
  static void SetMaximumDeltaTime(float seconds);
};

}  // namespace engine
