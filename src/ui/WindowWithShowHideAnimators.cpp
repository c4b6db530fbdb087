/*
 * Runs showing and hiding as two routines that share one handle, so at most one is in progress.
 * Open and Close each stop the running routine before starting their own, which lets either
 * interrupt the other.
 */
#include "ui/WindowWithShowHideAnimators.h"

#include "platform/engine/GameObject.h"
#include "settings/C.h"
#include "ui/SoundControllerInUI.h"

namespace ui {

engine::Animator* WindowWithShowHideAnimators::animator() {
  if (engine::Animator* a = m_Animator->Get()) return a;
  if (engine::Animator* a = GetComponent<engine::Animator>()) {
    *m_Animator = engine::Ref<engine::Animator>(a);
    return a;
  }
  return nullptr;
}

void WindowWithShowHideAnimators::StopShowHide() {
  if (IsRunning(*ShowHideRoutine)) StopRoutine(*ShowHideRoutine);
  *ShowHideRoutine = {};
}

void WindowWithShowHideAnimators::Open() {
  // The object must be active before the routine starts, as the check below requires.
  gameObject().SetActive(true);
  StopShowHide();
  if (!gameObject().activeInHierarchy()) return;  // a parent is off: nothing can run yet
  *ShowHideRoutine = StartRoutine(ShowRoutine());
  // After the first show, ShowRoutine has no wait and can finish inside StartRoutine, before the
  // handle is assigned; the finished handle is then cleared here.
  if (!IsRunning(*ShowHideRoutine)) *ShowHideRoutine = {};  // done at once: nothing is running
}

void WindowWithShowHideAnimators::Close() {
  StopShowHide();
  if (!gameObject().activeInHierarchy()) {
    gameObject().SetActive(false);
    return;
  }
  *ShowHideRoutine = StartRoutine(HideRoutine());
  if (!IsRunning(*ShowHideRoutine)) *ShowHideRoutine = {};
}

engine::Routine WindowWithShowHideAnimators::ShowRoutine() {
  if (!IsInitialized) {
    co_await engine::WaitForSecondsRealtime(DellayFirstShow);
    // Set only after the wait, so a first show interrupted by Close waits again next time.
    IsInitialized = true;
  }
  if (engine::Animator* a = animator()) a->SetTrigger(GameBalance::C::ShowTrigger);
  SoundControllerInUI::PlayAudioClip(ShowClip);
  *ShowHideRoutine = {};
}

engine::Routine WindowWithShowHideAnimators::HideRoutine() {
  SoundControllerInUI::PlayAudioClip(HideClip);
  if (engine::Animator* a = animator()) a->SetTrigger(GameBalance::C::HideTrigger);
  co_await engine::WaitForSecondsRealtime(DellayToDesableGO);
  *ShowHideRoutine = {};
  gameObject().SetActive(false);
}

}  // namespace ui
