#pragma once
// WindowWithShowHideAnimators: a window that animates and sounds as it is shown and hidden.
//
// Contract (all waits in real time, so windows work while the game is paused):
// - Open switches the window's object on, stops a running show or hide routine and starts the
//   show routine: the first show of the window waits DellayFirstShow seconds (only until it
//   has once completed: IsInitialized), then sets the animator trigger "Show" and plays
//   ShowClip through the UI sound player.
// - Close stops a running routine and starts the hide routine: it plays HideClip, sets the
//   trigger "Hide", waits DellayToDesableGO seconds and switches the object off. A close during
//   the first show's wait still plays the hide clip. A window whose object is already off is
//   only kept off.
// - A window closed and opened again within the hide delay stops hiding: its object stays on
//   and it plays the show trigger at once.
// - The animator is the one on the window's own object, looked up on first use and kept once
//   found; a window without one still plays its sounds and is switched off after the delay.
//   Built with a UIFactory-style show/hide animator (engine::AnimatorController::ShowHide), the
//   window fades in and is not interactable while hidden or hiding.
// - Subclasses that override Open or Close call these after their own steps.

#include <memory>

#include "platform/engine/Ref.h"
#include "platform/engine/Fresh.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Animator.h"
#include "ui/Window.h"

namespace engine {
class AudioClip;
}

namespace ui {

class WindowWithShowHideAnimators : public Window {
 public:
  float DellayFirstShow = 0.3f;
  float DellayToDesableGO = 0.3f;
  std::shared_ptr<const engine::AudioClip> ShowClip;
  std::shared_ptr<const engine::AudioClip> HideClip;
  engine::Fresh<engine::RoutineHandle> ShowHideRoutine;
  bool IsInitialized = false;

  void Open() override;
  void Close() override;

  // The window's animator, or nullptr (see the contract).
  engine::Animator* animator();

 protected:
  WindowWithShowHideAnimators() = default;
  WindowWithShowHideAnimators(const WindowWithShowHideAnimators&) = default;

 private:
  engine::Routine ShowRoutine();
  engine::Routine HideRoutine();
  void StopShowHide();

  engine::Fresh<engine::Ref<engine::Animator>> m_Animator;
};

// A plain animated window with nothing of its own (a panel that the window system shows).
class SimpleWindow final : public WindowWithShowHideAnimators {};

}  // namespace ui
