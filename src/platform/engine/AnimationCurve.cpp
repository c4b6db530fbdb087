/*
 * Builds curves from keys or plain points and evaluates them. The constructor sorts the keys by
 * time, and Evaluate relies on that order for its binary search.
 */
#include "platform/engine/AnimationCurve.h"

#include <algorithm>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<CurveKey> keys) : m_Keys(std::move(keys)) {
  // Stable, so keys with equal times keep their given order.
  std::stable_sort(m_Keys.begin(), m_Keys.end(),
                   [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Smooth(const std::vector<std::pair<float, float>>& points) {
  std::vector<CurveKey> keys;
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    CurveKey k{points[i].first, points[i].second, 0.0f, 0.0f};
    if (n > 1) {
      // An inner point takes the slope between its neighbours: (0,0), (1,2), (4,6) give the middle
      // one 6 / 4 = 1.5. The end points use themselves in place of the missing neighbour.
      const auto& a = points[i == 0 ? 0 : i - 1];
      const auto& b = points[i + 1 == n ? n - 1 : i + 1];
      const float dt = b.first - a.first;
      const float slope = dt > 0.0f ? (b.second - a.second) / dt : 0.0f;
      k.inTangent = k.outTangent = slope;
    }
    keys.push_back(k);
  }
  return AnimationCurve(std::move(keys));
}

float AnimationCurve::Evaluate(float t) const {
  if (m_Keys.empty()) return 0.0f;
  if (t <= m_Keys.front().time) return m_Keys.front().value;
  if (t >= m_Keys.back().time) return m_Keys.back().value;
  auto next = std::upper_bound(m_Keys.begin(), m_Keys.end(), t,
                               [](float v, const CurveKey& k) { return v < k.time; });
  const CurveKey& b = *next;
  const CurveKey& a = *(next - 1);
  const float dt = b.time - a.time;
  if (dt <= 0.0f) return b.value;
  const float s = (t - a.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // The tangents are slopes per unit of time, while s runs from 0 to 1 over the segment, hence the
  // factor dt.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace engine
