#pragma once
// The tyre model of the kit's cars: how much of a wheel's grip a slip angle asks for.
//
// Lateral grip rises with the slip angle up to a peak (TyreGrip at TyrePeakSlipAngle) and
// then falls toward a sliding share (TyreSlideGrip) of it: past the peak a tyre gives less,
// which is what lets a car slide and what makes a slide a matter of control.
// Longitudinal and lateral forces share one grip budget per wheel (an ellipse whose axes the
// stiffness factors scale, e.g. while the hand brake is on).

#include <glm/glm.hpp>

namespace kit {

struct TyreParams {
  float grip = 1.0f;            // peak friction coefficient
  float peakSlipAngle = 0.14f;  // radians
  float slideShare = 0.75f;     // share of the peak left in a full slide
};

namespace Tyre {

// Share of the peak lateral grip (0..1) that a slip angle (radians, any sign) produces.
float LateralShare(float slipAngle, const TyreParams& tyre);

// Scales a force (x sideways, y forward) down onto the grip ellipse with the given half
// axes when it lies outside; returns true when it had to.
bool ClampToEllipse(glm::vec2& force, float sideways, float forward);

}  // namespace Tyre
}  // namespace kit
