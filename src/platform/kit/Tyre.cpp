#include "platform/kit/Tyre.h"

#include <cmath>

namespace kit::Tyre {

float LateralShare(float slipAngle, const TyreParams& tyre) {
  const float peak = tyre.peakSlipAngle > 1e-4f ? tyre.peakSlipAngle : 1e-4f;
  const float x = std::abs(slipAngle) / peak;
  if (x <= 1.0f) return x * (2.0f - x);  // rises with slope 2/peak, flat at the peak
  // Past the peak the grip fades toward the sliding share; most of the fall is done by
  // three times the peak angle.
  const float slide = tyre.slideShare;
  return slide + (1.0f - slide) * std::exp(-1.5f * (x - 1.0f));
}

bool ClampToEllipse(glm::vec2& force, float sideways, float forward) {
  if (sideways <= 0.0f || forward <= 0.0f) {
    force = glm::vec2(0.0f);
    return true;
  }
  const float sx = force.x / sideways;
  const float sy = force.y / forward;
  const float r2 = sx * sx + sy * sy;
  if (r2 <= 1.0f) return false;
  force *= 1.0f / std::sqrt(r2);
  return true;
}

}  // namespace kit::Tyre
