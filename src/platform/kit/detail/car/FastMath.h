#pragma once
// Cheaper stand-ins for library maths in the per-step car model, accurate far beyond what a
// tyre model can tell apart.

#include <cmath>

namespace kit::detail {

// atan2 with an error below 1e-5 rad (a minimax polynomial on [0, 1], folded by octant).
inline float FastAtan2(float y, float x) {
  const float ax = std::abs(x), ay = std::abs(y);
  const float big = ax > ay ? ax : ay;
  if (big == 0.0f) return 0.0f;
  const float small = ax > ay ? ay : ax;
  const float t = small / big;
  const float t2 = t * t;
  float a = t * (0.99997726f + t2 * (-0.33262347f + t2 * (0.19354346f +
            t2 * (-0.11643287f + t2 * (0.05265332f + t2 * -0.01172120f)))));
  if (ay > ax) a = 1.57079633f - a;
  if (x < 0.0f) a = 3.14159265f - a;
  return y < 0.0f ? -a : a;
}

}  // namespace kit::detail
