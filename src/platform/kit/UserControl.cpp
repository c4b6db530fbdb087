/*
 * Hands itself to the car as input source on enabling, then answers the car's queries on demand.
 * No reading is stored, so each call chooses between panel and engine input afresh.
 */
#include "platform/kit/UserControl.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/kit/CarController.h"

#include <algorithm>

namespace kit {

UserControl::UserControl() = default;
UserControl::UserControl(const UserControl&) = default;

void UserControl::OnEnable() {
  *m_Car = GetComponent<CarController>();
  if (CarController* car = m_Car->Get()) car->SetInputSource(this);
}

void UserControl::OnDisable() {
  // Uses the car found on enabling, so the source is withdrawn from the car that received it.
  if (CarController* car = m_Car->Get()) car->ClearInputSource(this);
}

const IUserControl* UserControl::PanelInUse() const {
  const IUserControl* panel = CurrentUIControl.Get();
  return panel && panel->ControlInUse() ? panel : nullptr;
}

float UserControl::Horizontal() const {
  if (const IUserControl* panel = PanelInUse()) return std::clamp(panel->GetHorizontalAxis(), -1.0f, 1.0f);
  return std::clamp(world().input().GetAxis(HorizontalAxis), -1.0f, 1.0f);
}

float UserControl::Vertical() const {
  if (const IUserControl* panel = PanelInUse()) return std::clamp(panel->GetVerticalAxis(), -1.0f, 1.0f);
  return std::clamp(world().input().GetAxis(VerticalAxis), -1.0f, 1.0f);
}

bool UserControl::Brake() const {
  // Unlike the axes, a panel in use does not mask the button: with its hand brake off, the button
  // still decides.
  if (const IUserControl* panel = PanelInUse(); panel && panel->GetHandBrake()) return true;
  return world().input().GetButton(HandBrakeButton);
}

}  // namespace kit
