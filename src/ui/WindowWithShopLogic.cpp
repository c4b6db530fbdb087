/*
 * Drives one button that chooses, buys or is blocked, depending on the lock state of the shown
 * content. RefreshButtonState picks the case and SetButtonState swaps the button's click handler,
 * colours and caption together. A successful purchase calls RefreshButtonState again, which turns
 * the buy button into a choose button. BrowseByKeys adds keyboard stepping and pressing for the
 * current window.
 */
#include "ui/WindowWithShopLogic.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/Log.h"
#include "platform/kit/data/LockedContent.h"
#include "settings/RegimeSettings.h"
#include "settings/TrackPreset.h"
#include "ui/WindowsController.h"

#include <fmt/format.h>

namespace ui {
namespace {

void Show(const engine::Ref<engine::GameObject>& holder, bool on) {
  if (engine::GameObject* go = holder.Get()) go->SetActive(on);
}

void SetText(const engine::Ref<engine::Text>& label, std::string text) {
  if (engine::Text* t = label.Get()) t->text = std::move(text);
}

}  // namespace

void WindowWithShopLogic::RefreshButtonState(kit::LockedContent* lockContent) {
  // Both condition displays are hidden first, so each branch below only has to show its own.
  Show(PriceHolder, false);
  Show(CompleteTrackHolder, false);
  engine::Button* button = SelectButton.Get();
  // With no content, the lock display and the button keep their previous state.
  if (!lockContent) return;
  engine::Ref<WindowWithShopLogic> self(this);
  if (lockContent->IsUnlocked()) {
    Show(LockedHolder, false);
    SetButtonState(UnlockedState, [self] {
      if (WindowWithShopLogic* w = self.Get()) w->OnSelect();
    });
    if (button) button->interactable = true;
    return;
  }
  Show(LockedHolder, true);
  if (lockContent->GetUnlockType() == kit::UnlockType::UnlockByMoney) {
    Show(PriceHolder, true);
    SetText(PriceText, fmt::format("{0}", lockContent->GetPrice()));
    if (button) button->interactable = lockContent->CanUnlock();
    // The content is captured as a plain pointer, so it must outlive this click handler.
    SetButtonState(MoneyLockState, [self, lockContent] {
      WindowWithShopLogic* w = self.Get();
      if (w && lockContent->TryUnlock()) w->RefreshButtonState(lockContent);
    });
    return;
  }
  Show(CompleteTrackHolder, true);
  const GameBalance::TrackPreset* track = lockContent->GetCompleteTrackForUnlock();
  if (!track) {
    engine::Log::Error("{0} is unlocked by completing a track but names none (CompleteTrackForUnlock); it stays locked",
                       lockContent->name());
    SetText(CompleteTrackText, "");
  } else {
    const GameBalance::RegimeSettings* regime = track->RegimeSettings();
    SetText(CompleteTrackText, fmt::format("{0}: {1}", track->TrackName(), regime ? regime->RegimeCaption() : std::string()));
  }
  SetButtonState(TrackLockState, nullptr);
  if (button) button->interactable = false;
}

void WindowWithShopLogic::SetButtonState(const engine::ButtonState& state, std::function<void()> onClickAction) {
  engine::Button* button = SelectButton.Get();
  if (!button) return;
  // Old handlers go first; otherwise a button refreshed from "buy" to "select" would run both on
  // one click.
  button->onClick.RemoveAllListeners();
  if (onClickAction) button->onClick.AddListener(std::move(onClickAction));
  button->colors = state.ColorBlock;
  SetText(ButtonText, state.ButtonStr);
}

void WindowWithShopLogic::BrowseByKeys(bool& horizontalIsPressed, bool& submitIsPressed, engine::Button* select,
                                       bool canSubmit, const std::function<void(int)>& step) {
  const WindowsController* windows = WindowsController::Instance();
  // Returning here leaves both flags as they were, so they describe the last frame in which this
  // window was current.
  if (!windows || windows->CurrentWindow() != this) return;
  if (engine::EventSystem* events = engine::EventSystem::current(); events && events->selected())
    events->SetSelected(nullptr);
  const float horizontal = engine::Input::GetAxisRaw("Horizontal");
  // Steps only when the axis leaves zero: readings of 0, 1, 1, 0, -1 give one step forward and one
  // back. A jump from 1 straight to -1 gives no second step.
  if (horizontal != 0.0f && !horizontalIsPressed) step(horizontal > 0.0f ? 1 : -1);
  horizontalIsPressed = horizontal != 0.0f;
  const float submit = engine::Input::GetAxisRaw("Submit");
  if (submit != 0.0f && !submitIsPressed && select && select->IsInteractable() && canSubmit) select->Press();
  // Updated even when the press was refused, so a held key does not fire later when the button
  // becomes interactable.
  submitIsPressed = submit != 0.0f;
}

}  // namespace ui
