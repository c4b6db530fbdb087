#pragma once
// PlayUISoundFromAnimator: lets an animation play a UI sound. An animation event "PlaySound"
// whose string parameter names a clip (a file under the content's sounds folder, without
// ".wav") plays it through the UI sound player; PlaySound(clip) does the same from code.

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Animator.h"

namespace engine {
class AudioClip;
}

namespace ui {

class PlayUISoundFromAnimator : public engine::Component, public engine::AnimationEventReceiver {
 public:
  void PlaySound(const std::shared_ptr<const engine::AudioClip>& clip);
  bool OnAnimationEvent(const engine::AnimationEvent& event) override;
};

}  // namespace ui
