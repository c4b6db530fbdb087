#pragma once
// WindowWithShopLogic: a window whose main button either chooses the shown content or buys it
// (the car window and the track window share it).
//
// Contract:
// - RefreshButtonState(content) puts the lock displays and the main button into the state
//   that fits the content: unlocked content shows no lock, the UnlockedState look and OnSelect
//   as the click; content bought with money shows the lock and the price, the MoneyLockState
//   look with the buy action, and the button is interactable exactly when it can be bought
//   now; content unlocked by completing a track shows "{track}: {regime}" and the
//   TrackLockState look without a click, not interactable.
// - The buy action calls TryUnlock (which answers false once the content is unlocked, so two
//   presses in one frame charge once) and, when it succeeds, refreshes with the same content.
// - Content that needs a completed track but names none (or a track without a regime caption
//   is fine) is logged, shown locked with an empty condition text.
// - OnSelect does nothing here; a subclass puts its choose action there.

#include <functional>

#include "platform/engine/Ref.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/ButtonState.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "ui/WindowWithShowHideAnimators.h"

namespace kit {
class LockedContent;
}

namespace ui {

class WindowWithShopLogic : public WindowWithShowHideAnimators {
 public:
  engine::Ref<engine::GameObject> LockedHolder;
  engine::Ref<engine::GameObject> PriceHolder;
  engine::Ref<engine::Text> PriceText;
  engine::Ref<engine::GameObject> CompleteTrackHolder;
  engine::Ref<engine::Text> CompleteTrackText;
  engine::ButtonState UnlockedState{"Select", {}};
  engine::ButtonState MoneyLockState{"Buy", {}};
  engine::ButtonState TrackLockState{"Locked", {}};
  engine::Ref<engine::Text> ButtonText;

  virtual void OnSelect() {}

  engine::Button* selectButton() const { return SelectButton.Get(); }
  void SetSelectButton(engine::Button* button) { SelectButton = engine::Ref<engine::Button>(button); }

 protected:
  // The browsing keys of the track and car windows, read each frame while this window is the
  // current one: a control left selected by a click is unselected (the window reads the arrows
  // and Submit itself, so it would be moved between and pressed as well), a fresh left or right
  // calls step(-1 or +1), and a fresh Submit presses `select` when it is interactable and
  // canSubmit. The two flags hold whether each key was down in the last frame.
  void BrowseByKeys(bool& horizontalIsPressed, bool& submitIsPressed, engine::Button* select, bool canSubmit,
                    const std::function<void(int)>& step);
  WindowWithShopLogic() = default;
  WindowWithShopLogic(const WindowWithShopLogic&) = default;

  void RefreshButtonState(kit::LockedContent* lockContent);

  engine::Ref<engine::Button> SelectButton;

 private:
  void SetButtonState(const engine::ButtonState& state, std::function<void()> onClickAction);
};

}  // namespace ui
