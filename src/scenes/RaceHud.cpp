/*
 * Builds the race display once in code, then changes only its texts, panel visibility and the
 * readout backdrop's height. Awake creates the object tree and stores references to the parts that
 * change later; LateUpdate copies the countdown text and calls Refresh at a limited rate. Refresh
 * pulls its figures from the race controller, the standings and the loading parameters, while
 * RaceInfo and the message text come in from outside. Outside Awake, a stored reference is tested
 * before use, so one that yields null is skipped. The message panel starts hidden and then changes
 * only through ShowMessage and HideMessage.
 */
#include "scenes/RaceHud.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/engine/render/Drawing.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/kit/BaseRaceEntity.h"
#include "platform/kit/CarController.h"
#include "platform/kit/CarStatistic.h"
#include "platform/kit/CarStatisticsDriftRegime.h"
#include "platform/kit/RatingRows.h"
#include "platform/kit/data/WorldLoading.h"
#include "platform/engine/Time.h"
#include "race/GameController.h"
#include "scenes/CountdownDisplay.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace scenes {
namespace {

// One translucent shade serves the readout, speedometer and message backdrops, so a change here
// alters all three.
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
  // Labels must not catch pointer input meant for controls under them.
  text.raycastTarget = false;
  return text;
}

// The race clock as m:ss.s.
std::string ClockOf(float seconds) {
  // The cast drops the fraction, leaving whole minutes; the rest is zero-padded to four
  // characters. 65.3 seconds gives 1 minute and 5.3, shown as "1:05.3".
  const int minutes = static_cast<int>(seconds / 60.0f);
  return fmt::format("{0}:{1:04.1f}", minutes, seconds - 60.0f * static_cast<float>(minutes));
}

}  // namespace

void RaceHud::Awake() {
  engine::GameObject& root = gameObject();
  root.AddComponent<engine::Canvas>().sortingOrder = 10;
  root.AddComponent<engine::RectTransform>().Stretch();

  // Top left: lap and place, or drift points.
  engine::GameObject& readout = Child(root, "Readout");
  // Narrow enough to stay clear of the banner at the top middle on a phone-like screen.
  readout.AddComponent<engine::RectTransform>().Place({0.0f, 0.0f}, {30.0f, 30.0f}, {360.0f, 190.0f});
  auto& backdrop = readout.AddComponent<engine::Image>();
  backdrop.color = kPanel;
  backdrop.raycastTarget = false;
  engine::GameObject& readoutText = Child(readout, "Readout Text");
  readoutText.AddComponent<engine::RectTransform>().Stretch(22.0f, 14.0f, 14.0f, 14.0f);
  m_Readout = Label(readoutText, 48.0f, engine::TextAnchor::UpperLeft, engine::Color::White());
  m_Readout->bold = true;
  m_Readout->wrap = false;  // one line per figure: the backdrop is sized by the lines
  m_ReadoutPanel = readout;

  // Bottom right: speed and gear.
  engine::GameObject& speedometer = Child(root, "Speedometer");
  // Anchors run from 0,0 at the top left to 1,1 at the bottom right, so negative offsets pull the
  // panel inwards from its corner.
  speedometer.AddComponent<engine::RectTransform>().Place({1.0f, 1.0f}, {-30.0f, -30.0f}, {360.0f, 170.0f});
  auto& dial = speedometer.AddComponent<engine::Image>();
  dial.color = kPanel;
  dial.raycastTarget = false;
  engine::GameObject& speed = Child(speedometer, "Speed");
  speed.AddComponent<engine::RectTransform>().Place({0.0f, 0.0f}, {16.0f, 6.0f}, {230.0f, 120.0f});
  m_Speed = Label(speed, 110.0f, engine::TextAnchor::MiddleRight, engine::Color::White());
  m_Speed->bold = true;
  m_Speed->wrap = false;
  engine::GameObject& unit = Child(speedometer, "Speed Unit");
  // Same left offset, width and right alignment as the speed label, which keeps the unit under the
  // last digit.
  unit.AddComponent<engine::RectTransform>().Place({0.0f, 1.0f}, {16.0f, -8.0f}, {230.0f, 40.0f});
  Label(unit, 32.0f, engine::TextAnchor::MiddleRight, engine::Color{0.75f, 0.78f, 0.85f, 1.0f}).text = "km/h";
  engine::GameObject& gear = Child(speedometer, "Gear");
  gear.AddComponent<engine::RectTransform>().Place({1.0f, 0.5f}, {-14.0f, 0.0f}, {90.0f, 130.0f});
  m_Gear = Label(gear, 100.0f, engine::TextAnchor::MiddleCenter, kAccent);
  m_Gear->bold = true;
  m_SpeedPanel = speedometer;

  // Top right, left of the pause button.
  engine::GameObject& clock = Child(root, "Clock");
  clock.AddComponent<engine::RectTransform>().Place({1.0f, 0.0f}, {-210.0f, 30.0f}, {200.0f, 70.0f});
  m_Clock = Label(clock, 52.0f, engine::TextAnchor::MiddleRight, engine::Color::White());
  m_Clock->wrap = false;  // a long time grows to the left, never onto two lines
  m_Clock->bold = true;

  engine::GameObject& countdown = Child(root, "Countdown Label");
  countdown.AddComponent<engine::RectTransform>().Place({0.5f, 0.36f}, {0.0f, 0.0f}, {600.0f, 260.0f});
  m_Countdown = Label(countdown, 220.0f, engine::TextAnchor::MiddleCenter, kAccent);
  m_Countdown->bold = true;

  engine::GameObject& info = Child(root, "Race Info");
  info.AddComponent<engine::RectTransform>().Place({0.5f, 1.0f}, {0.0f, -70.0f}, {1100.0f, 60.0f});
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
  // Fills the labels and sets panel visibility at once, so the first picture does not show an
  // empty display.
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
  if (!engine::Drawing::Here()) return;  // a race nobody sees has no use for its readout
  std::string countdown;
  // With several displays the last one visited wins; with none the string stays empty and the
  // label is cleared.
  for (const CountdownDisplay* shown : world().Each<CountdownDisplay>()) countdown = shown->Text;
  if (engine::Text* label = m_Countdown.Get()) label->text = countdown;
  // The readout changes slowly to the eye: ten times a second of real time is enough.
  const double now = engine::Time::unscaledTime();
  // Only the figures are throttled. The countdown above is copied before this return, so it
  // changes on the very frame its display does.
  if (now - m_LastRefresh < kRefreshSeconds) return;
  m_LastRefresh = now;
  Refresh();
}

void RaceHud::Refresh() {
  const kit::CarController* car = race::GameController::PlayerCar();
  const kit::BaseRaceEntity* entity = race::GameController::RaceEntity();
  const bool started = race::GameController::RaceIsStarted();
  const bool ended = race::GameController::RaceIsEnded();
  // Visibility and the info line are settled before the early return below, so they stay right
  // when there is no player car.
  if (engine::GameObject* panel = m_ReadoutPanel.Get()) panel->SetActive(car != nullptr);
  if (engine::GameObject* panel = m_SpeedPanel.Get()) panel->SetActive(car != nullptr && !ended);
  if (engine::Text* info = m_Info.Get()) info->text = started ? std::string() : RaceInfo;
  if (!car) return;
  // The absolute value shows reversing as a positive speed. Taking it after rounding also turns
  // -0.3, which rounds to negative zero, into "0" rather than "-0".
  if (engine::Text* speed = m_Speed.Get()) speed->text = fmt::format("{0:.0f}", std::abs(std::round(car->CurrentSpeedKmh())));
  if (engine::Text* gear = m_Gear.Get()) {
    const int g = car->CurrentGear();
    gear->text = g < 0 ? std::string("R") : std::to_string(g);
  }
  const int laps = kit::WorldLoading::LapsCount();
  int place = 0, cars = 0;
  const kit::CarStatistic* mine = nullptr;
  const kit::CarStatisticsDriftRegime* drift = nullptr;
  if (entity) {
    const std::vector<kit::Standing> standings = entity->Standings();
    cars = static_cast<int>(standings.size());
    for (std::size_t i = 0; i < standings.size(); ++i)
      if (standings[i].laps && standings[i].laps->Car() == car) {
        // Standings are in rating order, so index 2 of 5 lines becomes place 3 and reads "Place
        // 3/5". If no line belongs to the car, place stays 0 and mine stays null, and the lines
        // that need them are left out.
        place = static_cast<int>(i) + 1;
        mine = standings[i].laps;
        drift = standings[i].drift;
      }
  }
  std::vector<std::string> lines;
  // The clamp keeps the figure within the race: with 3 laps, a current lap of 4 shows "Lap 3/3".
  // Testing laps first matters, because std::clamp needs its lower bound to be no greater than its
  // upper one.
  if (mine && laps > 0) lines.push_back(fmt::format("Lap {0}/{1}", std::clamp(mine->CurrentLap(), 1, laps), laps));
  if (drift) {
    lines.push_back(fmt::format("Drift {0}", kit::RoundScore(drift->TotalScore())));
    // This extra line exists only during a drift, so the backdrop below grows and shrinks with it.
    if (drift->IsDrifting()) lines.push_back(fmt::format("+{0} x{1}", kit::RoundScore(drift->CurrentDriftScore()), drift->CurrentMultiplier()));
  } else if (place > 0) {
    lines.push_back(fmt::format("Place {0}/{1}", place, cars));
  }
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  if (engine::Text* readout = m_Readout.Get()) readout->text = text;
  if (engine::GameObject* panel = m_ReadoutPanel.Get()) {  // the backdrop fits the lines
    // 28 covers the text's 14-unit insets above and below, and 48 is the readout's font size from
    // Awake; change them together. Two lines give 28 + 2 * 55.2 = 138.4. Counting at least one
    // line keeps the panel from collapsing when there is no text.
    const auto count = static_cast<float>(std::max<std::size_t>(lines.size(), 1));
    panel->GetComponent<engine::RectTransform>()->sizeDelta.y = 28.0f + count * 48.0f * 1.15f;
  }
  // Blank until the start, and also when the player has no line in the standings.
  if (engine::Text* clock = m_Clock.Get()) clock->text = started && mine ? ClockOf(mine->TotalRaceTime()) : std::string();
}

}  // namespace scenes
