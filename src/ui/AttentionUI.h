#pragma once
// AttentionUI: the start screen that waits for a touch or a key, then plays a click and loads
// the next scene.
//
// Contract:
// - At creation PCTextObject shows only on computers, MobileTextObject only on phones.
// - Every frame: a touch on the screen or any key or button held (not only just pressed)
//   removes this component, plays ClickClip through the UI sound player and loads NextSceneName
//   single through the loading screen. It reacts once.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <memory>
#include <string>

namespace engine {
class AudioClip;
}

namespace ui {

class AttentionUI : public engine::Component {
 public:
  AttentionUI() = default;
  AttentionUI(const AttentionUI&) = default;

  std::shared_ptr<const engine::AudioClip> ClickClip;
  std::string NextSceneName = "MainMenuScene";
  engine::Ref<engine::GameObject> PCTextObject;
  engine::Ref<engine::GameObject> MobileTextObject;

  void Awake() override;
  void Update() override;

 private:
  bool m_Reacted = false;
};

}  // namespace ui
