/*
 * Provides the three drivers, which differ only in what Attach does to the car's components. The
 * autopilot swaps player input for the AI component, the player driver leaves the car alone, and
 * the scripted driver hangs a ScriptPanel on the car's UserControl, so that the car's own input
 * reads end up calling the script.
 */
#include "scenes/PlayerDriver.h"

#include "ai/DriftAIControlll.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/kit/CarController.h"
#include "platform/kit/IUserControl.h"
#include "platform/kit/RaceHost.h"
#include "platform/kit/UserControl.h"

#include <optional>

namespace scenes {
namespace {

class AutopilotDriver final : public PlayerDriver {
 public:
  void Attach(kit::CarController& car) override {
    // An AI component already on the car is kept, so the car does not end up with two.
    if (!car.GetComponent<ai::DriftAIControlll>()) car.gameObject().AddComponent<ai::DriftAIControlll>();
    if (auto* input = car.GetComponent<kit::UserControl>()) input->SetEnabled(false);
  }
};

class PlayerInputDriver final : public PlayerDriver {
 public:
  void Attach(kit::CarController& car) override { (void)car; }
};

// The script seen by the car's UserControl as an on-screen panel that is always in use. The
// script is asked once per physics step (the first time the car reads its input then).
class ScriptPanel final : public engine::Component, public kit::IUserControl {
 public:
  explicit ScriptPanel(DriveScript script) : m_Script(std::move(script)) {}

  bool ControlInUse() const override { return true; }
  float GetHorizontalAxis() const override { return Now().steer; }
  float GetVerticalAxis() const override { return Now().throttle; }
  bool GetHandBrake() const override { return Now().handBrake; }

 private:
  const DriveInput& Now() const {
    const double now = engine::Time::time();
    // The axes and the hand brake are read separately, and the script may keep state, so the first
    // read at a given game time stores the answer and the others at that time reuse it.
    if (!m_AskedAt || *m_AskedAt != now) {
      const kit::RaceHost* host = kit::CurrentRaceHost();
      const bool started = host && host->RaceIsStarted();
      // Dated one physics step back, so the first started step counts as a full step: at time 5.00
      // with a step of 0.02 the start is 4.98 and the script is given 0.02, not 0.
      if (started && !m_StartedAt) m_StartedAt = now - static_cast<double>(engine::Time::fixedDeltaTime());
      // Before the start the script gets -1.0. An empty script is not called, which would throw,
      // and gives neutral input instead.
      m_Input = m_Script ? m_Script(started ? now - *m_StartedAt : -1.0) : DriveInput{};
      m_AskedAt = now;
    }
    return m_Input;
  }

  DriveScript m_Script;
  mutable std::optional<double> m_AskedAt;
  mutable std::optional<double> m_StartedAt;
  mutable DriveInput m_Input;
};

class ScriptedDriver final : public PlayerDriver {
 public:
  explicit ScriptedDriver(DriveScript script) : m_Script(std::move(script)) {}
  void Attach(kit::CarController& car) override {
    auto* input = car.GetComponent<kit::UserControl>();
    if (!input) input = &car.gameObject().AddComponent<kit::UserControl>();
    // The script is copied, not moved, so this driver can attach again in a later race, where a
    // new panel starts with fresh timing.
    input->CurrentUIControl = &car.gameObject().AddComponent<ScriptPanel>(m_Script);
    input->SetEnabled(true);
  }

 private:
  DriveScript m_Script;
};

}  // namespace

std::shared_ptr<PlayerDriver> Autopilot() { return std::make_shared<AutopilotDriver>(); }
std::shared_ptr<PlayerDriver> PlayerInput() { return std::make_shared<PlayerInputDriver>(); }
std::shared_ptr<PlayerDriver> ScriptedInput(DriveScript script) {
  return std::make_shared<ScriptedDriver>(std::move(script));
}

}  // namespace scenes
