/*
 * Turns the clip name carried by an animation event into a clip and plays it; events naming
 * another function return false as not handled.
 */
#include "ui/PlayUISoundFromAnimator.h"

#include "ui/SoundControllerInUI.h"

namespace ui {

void PlayUISoundFromAnimator::PlaySound(const std::shared_ptr<const engine::AudioClip>& clip) {
  SoundControllerInUI::PlayAudioClip(clip);
}

bool PlayUISoundFromAnimator::OnAnimationEvent(const engine::AnimationEvent& event) {
  if (event.function != "PlaySound") return false;
  PlaySound(SoundControllerInUI::ClipNamed(event.stringParameter));
  return true;
}

}  // namespace ui
