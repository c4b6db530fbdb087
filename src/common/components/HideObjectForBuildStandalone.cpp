/*
 * Checks the platform once, in Awake; on mobile the object's active state is left untouched.
 */
#include "common/components/HideObjectForBuildStandalone.h"

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"

namespace components {

void HideObjectForBuildStandalone::Awake() {
  if (!engine::Application::isMobilePlatform()) gameObject().SetActive(false);
}

}  // namespace components
