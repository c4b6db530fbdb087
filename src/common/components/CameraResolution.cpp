/*
 * Makes one engine call at Start and keeps no state of its own.
 */
#include "common/components/CameraResolution.h"

#include "platform/engine/Application.h"

namespace components {

void CameraResolution::Start() { engine::Screen::SetResolution(kWidth, kHeight, /*fullScreen=*/true, kRefreshRate); }

}  // namespace components
