/*
 * Shows or hides a control panel as the control option changes, and makes the shown panel the
 * input source of the player's car.
 */
#include "ui/ControlUI.h"

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/kit/CarController.h"
#include "platform/kit/RaceHost.h"
#include "platform/kit/UserControl.h"

namespace ui {

kit::CarController* ControlUI::ControlledCar() { return kit::race::PlayerCar(); }

void ControlUI::Awake() {
  engine::Ref<ControlUI> self(this);
  *m_ControlChanged = kit::GameOptions::OnControlChanged().Subscribe([self](kit::ControlType type) {
    if (ControlUI* panel = self.Get()) panel->OnControlChanged(type);
  });
  // The subscription reports later changes, so the option already in force is applied by hand.
  OnControlChanged(kit::GameOptions::CurrentControl());
}

void ControlUI::OnEnable() {
  if (ShowOnlyOnMobile) gameObject().SetActive(engine::Application::isMobilePlatform());
}

void ControlUI::OnControlChanged(kit::ControlType type) {
  const bool shown = type == ShowControlType;
  gameObject().SetActive(shown);
  if (!shown) return;
  // The handover depends on the chosen type alone; the platform check in OnEnable has no say in
  // it. A car without a UserControl is left as it is.
  if (kit::CarController* car = ControlledCar())
    if (auto* input = car->GetComponent<kit::UserControl>()) input->CurrentUIControl = engine::Ref<kit::IUserControl>(this);
}

}  // namespace ui
