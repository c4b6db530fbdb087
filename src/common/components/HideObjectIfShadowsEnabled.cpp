/*
 * Subscribes before the first Apply; a later quality change runs the same Apply, which reads the
 * current shadow setting afresh and ignores the level passed in.
 */
#include "common/components/HideObjectIfShadowsEnabled.h"

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/kit/data/GameOptions.h"

namespace components {

void HideObjectIfShadowsEnabled::Awake() {
  *m_Subscription = kit::GameOptions::OnQualityChanged().Subscribe([this](int) { Apply(); });
  Apply();
}

void HideObjectIfShadowsEnabled::OnDestroy() { m_Subscription->Reset(); }

void HideObjectIfShadowsEnabled::Apply() { gameObject().SetActive(!engine::QualitySettings::shadows()); }

}  // namespace components
