#include "scenes/RaceHud.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/kit/BaseRaceEntity.h"
#include "platform/kit/CarController.h"
#include "platform/kit/CarStatistic.h"
#include "platform/kit/CarStatisticsDriftRegime.h"
#include "platform/kit/data/WorldLoading.h"
#include "platform/engine/Time.h"
#include "race/GameController.h"
#include "scenes/CountdownDisplay.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace scenes {
namespace {

const engine::Color kPanel{0.05f, 0.06f, 0.08f, 0.72f};
const engine::Color kAccent{1.0f, 0.8f, 0.2f, 1.0f};

engine::GameObject& Child(engine::GameObject& parent, const char* name) {
  return parent.world().CreateObject(name, &parent.transform());
}

engine::Text& Label(engine::GameObject& object, float size, engine::TextAnchor alignment, engine::Color color) {
  auto& text = object.AddComponent<engine::Text>();
  text.fontSize = size;
  text.alignment = alignment;
  text.color = color;
  text.raycastTarget = false;
  return text;
}

// The race clock as m:ss.s.
std::string ClockOf(float seconds) {
  const int minutes = static_cast<int>(seconds / 60.0f);
  return fmt::format("{0}:{1:04.1f}", minutes, seconds - 60.0f * static_cast<float>(minutes));
}

}  // namespace

void RaceHud::Awake() {
  engine::GameObject& root = gameObject();
  root.AddComponent<engine::Canvas>().sortingOrder = 10;
  root.AddComponent<engine::RectTransform>().Stretch();

  engine::GameObject& readout = Child(root, "Readout");
  readout.AddComponent<engine::RectTransform>().Place({0.0f, 0.0f}, {30.0f, 30.0f}, {280.0f, 150.0f});
  readout.GetComponent<engine::RectTransform>()->pivot = {0.0f, 0.0f};
  auto& backdrop = readout.AddComponent<engine::Image>();
  backdrop.color = kPanel;
  backdrop.raycastTarget = false;
  engine::GameObject& readoutText = Child(readout, "Readout Text");
  readoutText.AddComponent<engine::RectTransform>().Stretch(20.0f, 12.0f, 12.0f, 12.0f);
  m_Readout = Label(readoutText, 38.0f, engine::TextAnchor::UpperLeft, engine::Color::White());
  m_ReadoutPanel = readout;

  engine::GameObject& clock = Child(root, "Clock");
  clock.AddComponent<engine::RectTransform>().Place({1.0f, 0.0f}, {-30.0f, 30.0f}, {300.0f, 60.0f});
  clock.GetComponent<engine::RectTransform>()->pivot = {1.0f, 0.0f};
  m_Clock = Label(clock, 40.0f, engine::TextAnchor::UpperRight, engine::Color::White());

  engine::GameObject& countdown = Child(root, "Countdown Label");
  countdown.AddComponent<engine::RectTransform>().Place({0.5f, 0.36f}, {0.0f, 0.0f}, {600.0f, 260.0f});
  m_Countdown = Label(countdown, 220.0f, engine::TextAnchor::MiddleCenter, kAccent);
  m_Countdown->bold = true;

  engine::GameObject& info = Child(root, "Race Info");
  info.AddComponent<engine::RectTransform>().Place({0.5f, 1.0f}, {0.0f, -70.0f}, {1400.0f, 60.0f});
  m_Info = Label(info, 36.0f, engine::TextAnchor::MiddleCenter, engine::Color::White());

  engine::GameObject& message = Child(root, "Message");
  message.AddComponent<engine::RectTransform>().Place({0.5f, 0.5f}, {0.0f, 0.0f}, {1000.0f, 620.0f});
  auto& panel = message.AddComponent<engine::Image>();
  panel.color = kPanel;
  engine::GameObject& messageText = Child(message, "Message Text");
  messageText.AddComponent<engine::RectTransform>().Stretch(40.0f, 30.0f, 40.0f, 30.0f);
  m_Message = Label(messageText, 40.0f, engine::TextAnchor::MiddleCenter, engine::Color::White());
  m_MessagePanel = message;
  message.SetActive(false);
  Refresh();
}

void RaceHud::ShowMessage(const std::string& text) {
  if (engine::Text* label = m_Message.Get()) label->text = text;
  if (engine::GameObject* panel = m_MessagePanel.Get()) panel->SetActive(true);
}

void RaceHud::HideMessage() {
  if (engine::GameObject* panel = m_MessagePanel.Get()) panel->SetActive(false);
}

void RaceHud::LateUpdate() {
  std::string countdown;
  for (const CountdownDisplay* shown : world().Each<CountdownDisplay>()) countdown = shown->Text;
  if (engine::Text* label = m_Countdown.Get()) label->text = countdown;
  // The readout changes slowly to the eye: ten times a second of real time is enough, and a
  // headless race pays next to nothing for it.
  const double now = engine::Time::unscaledTime();
  if (now - m_LastRefresh < kRefreshSeconds) return;
  m_LastRefresh = now;
  Refresh();
}

void RaceHud::Refresh() {
  const kit::CarController* car = race::GameController::PlayerCar();
  const kit::BaseRaceEntity* entity = race::GameController::RaceEntity();
  const bool started = race::GameController::RaceIsStarted();
  if (engine::GameObject* panel = m_ReadoutPanel.Get()) panel->SetActive(car != nullptr);
  if (engine::Text* info = m_Info.Get()) info->text = started ? std::string() : RaceInfo;
  if (!car) return;
  std::string lines = fmt::format("{0:.0f} km/h", std::round(car->CurrentSpeedKmh()));
  const int laps = kit::WorldLoading::LapsCount();
  int place = 0, cars = 0;
  const kit::CarStatistic* mine = nullptr;
  const kit::CarStatisticsDriftRegime* drift = nullptr;
  if (entity) {
    const std::vector<kit::Standing> standings = entity->Standings();
    cars = static_cast<int>(standings.size());
    for (std::size_t i = 0; i < standings.size(); ++i)
      if (standings[i].laps && standings[i].laps->Car() == car) {
        place = static_cast<int>(i) + 1;
        mine = standings[i].laps;
        drift = standings[i].drift;
      }
  }
  if (mine && laps > 0) lines += fmt::format("\nLap {0}/{1}", std::clamp(mine->CurrentLap(), 1, laps), laps);
  if (place > 0) lines += fmt::format("\nPosition {0}/{1}", place, cars);
  if (drift) lines += fmt::format("\nDrift {0:.0f}", drift->TotalScore());
  if (engine::Text* readout = m_Readout.Get()) readout->text = lines;
  if (engine::GameObject* panel = m_ReadoutPanel.Get()) {  // the backdrop fits the lines
    const auto count = static_cast<float>(std::count(lines.begin(), lines.end(), '\n') + 1);
    panel->GetComponent<engine::RectTransform>()->sizeDelta.y = 24.0f + count * 38.0f * 1.15f;
  }
  if (engine::Text* clock = m_Clock.Get()) clock->text = started && mine ? ClockOf(mine->TotalRaceTime()) : std::string();
}

}  // namespace scenes
