/*
 * Hands the component's four tuning values to the shared shaker on each call.
 */
#include "presentation/CameraTrigger.h"

#include "platform/engine/CameraShaker.h"

namespace presentation {

void CameraTrigger::ShakeCamera() { engine::CameraShaker::Instance().ShakeOnce(Magnitude, Roughness, FadeOnTime, FadeOutTime); }

}  // namespace presentation
