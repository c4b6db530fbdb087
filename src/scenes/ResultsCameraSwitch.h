#pragma once
// Switches the race's view to the winner camera once the results are known: on the first frame
// that RaceEndGameStatisticsUI::Thecarr() names a car, WinnerRig is switched on (its
// xCameraControllerr then sets itself up on the winner) and ChaseCamera is disabled, so the
// winner rig's camera becomes the main camera, and HideOnSwitch is switched off. It acts once.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/render/Camera.h"

#include <vector>

namespace scenes {

class ResultsCameraSwitch : public engine::Component {
 public:
  ResultsCameraSwitch() = default;
  ResultsCameraSwitch(const ResultsCameraSwitch&) = default;

  engine::Ref<engine::GameObject> WinnerRig;
  engine::Ref<engine::Camera> ChaseCamera;
  // Race controls the results make pointless (putting the car back on the track).
  std::vector<engine::Ref<engine::GameObject>> HideOnSwitch;

  void Update() override;
  bool Switched() const { return m_Switched; }

 private:
  bool m_Switched = false;
};

}  // namespace scenes
