/*
 * Polls each frame for a named winner, then swaps the views once; the flag is set before the swap,
 * and references that resolve to nothing are skipped.
 */
#include "scenes/ResultsCameraSwitch.h"

#include "platform/engine/GameObject.h"
#include "platform/kit/RaceEndGameStatisticsUI.h"

namespace scenes {

void ResultsCameraSwitch::Update() {
  if (m_Switched || !kit::RaceEndGameStatisticsUI::Thecarr()) return;
  m_Switched = true;
  if (engine::GameObject* rig = WinnerRig.Get()) rig->SetActive(true);
  if (engine::Camera* chase = ChaseCamera.Get()) chase->SetEnabled(false);
  for (const auto& object : HideOnSwitch)
    if (engine::GameObject* o = object.Get()) o->SetActive(false);
}

}  // namespace scenes
