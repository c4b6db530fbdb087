#pragma once
// The tyre model of the kit's cars: how much of a wheel's grip a slip angle asks for.
//
// Lateral grip rises with the slip angle up to a peak (TyreGrip at TyrePeakSlipAngle) and
// then falls toward a sliding share (TyreSlideGrip) of it: past the peak a tyre gives less,
// which is what lets a car slide and what makes a slide a matter of control.
// Longitudinal and lateral forces share one grip budget per wheel (an ellipse whose axes the
// stiffness factors scale, e.g. while the hand brake is on).

#include <glm/glm.hpp>

#include <cmath>

namespace kit {

struct TyreParams {
  float grip = 1.0f;            // peak friction coefficient
  float peakSlipAngle = 0.14f;  // radians
  float slideShare = 0.75f;     // share of the peak left in a full slide
};

namespace Tyre {

// Inline, both: every wheel of every car asks once per physics step.

// Share of the peak lateral grip (0..1) that a slip angle (radians, any sign) produces.
inline float LateralShare(float slipAngle, const TyreParams& tyre) {
  const float peak = tyre.peakSlipAngle > 1e-4f ? tyre.peakSlipAngle : 1e-4f;
  const float x = std::abs(slipAngle) / peak;
  if (x <= 1.0f) return x * (2.0f - x);  // rises with slope 2/peak, flat at the peak
  // Past the peak the grip fades toward the sliding share; most of the fall is done by
  // three times the peak angle.
  const float slide = tyre.slideShare;
  return slide + (1.0f - slide) * std::exp(-1.5f * (x - 1.0f));
}

// Scales a force (x sideways, y forward) down onto the grip ellipse with the given half
// axes when it lies outside; returns true when it had to.
inline bool ClampToEllipse(glm::vec2& force, float sideways, float forward) {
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

}  // namespace Tyre
}  // namespace kit
