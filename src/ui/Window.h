#pragma once
// Window: the base of every menu screen, a panel of the UI shown and hidden as a whole. The
// window system (WindowsController) shows and hides windows only through Open and Close.
//
// Contract:
// - EnabledAction runs whenever the window's component becomes enabled, DisabledAction
//   whenever it becomes disabled (chain several handlers by wrapping the one already set).
// - CustomBackAction, when set, runs instead of going back when a back request reaches this
//   window (WindowsController::OnBack).
// - Awake is the creation hook: it does nothing here; a subclass that overrides it calls it.

#include <functional>

#include "platform/engine/Component.h"

namespace ui {

class Window : public engine::Component {
 public:
  std::function<void()> EnabledAction;
  std::function<void()> DisabledAction;
  std::function<void()> CustomBackAction;

  void Awake() override {}
  virtual void Open() = 0;
  virtual void Close() = 0;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Window() = default;
  Window(const Window&) = default;
};

}  // namespace ui
