#pragma once
// A curve of keys (time, value, tangents) evaluated with cubic Hermite segments, as designers
// author torque curves and similar tunings. Outside the keys the end values hold.

#include <vector>

namespace engine {

struct CurveKey {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;   // slope arriving at the key
  float outTangent = 0.0f;  // slope leaving the key
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<CurveKey> keys);

  // A curve through the points with slopes that follow the neighbouring points.
  static AnimationCurve Smooth(const std::vector<std::pair<float, float>>& points);

  // Value at time t; 0 for a curve without keys.
  float Evaluate(float t) const;

  const std::vector<CurveKey>& Keys() const { return m_Keys; }
  bool Empty() const { return m_Keys.empty(); }

 private:
  std::vector<CurveKey> m_Keys;  // sorted by time
};

}  // namespace engine
