#pragma once
// The race's heads-up display, as engine UI state (a canvas of images and text labels) that a
// front end draws and tests read: the lap and the place (race) or the drift points and the
// running drift (drift regime) in the top-left corner, the speed and gear in the bottom-right
// corner, the race clock top right (beside the in-race menu's pause button), the countdown big
// in the middle, the track, regime and car at the bottom until the start, and a message panel
// in the centre for whoever runs the race. The top middle stays free for the ad banner.
//
// Contract:
// - Awake builds the canvas under its own object: children "Readout" (Image with a Text
//   "Readout Text"), "Speedometer" (Image with Texts "Speed", "Speed Unit" and "Gear"),
//   "Clock", "Countdown Label", "Race Info", "Message" (Image with "Message Text").
// - Every frame (LateUpdate, after the race has moved) the countdown label takes the shown
//   countdown display's text; ten times a second of real time (kRefreshSeconds) the readout,
//   speedometer and clock read the player's car (GameController.PlayerCar), its line of the
//   race entity's standings and the lap count of the race-loading parameters. With no player
//   car the readout and speedometer are hidden; once the race has ended the speedometer is
//   hidden (the results take that side). Nothing of the race is changed by it. Where no front
//   end draws the race (engine::Drawing) the display is left as built.
// - Gear reads "R" in reverse, else the gear's number.
// - ShowMessage(text) shows the panel with that text; HideMessage hides it.
// - Texts are plain text (engine::Text never reads markup): a player's name shows as typed.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Text.h"

#include <string>

namespace scenes {

class RaceHud : public engine::Component {
 public:
  RaceHud() = default;
  RaceHud(const RaceHud&) = default;

  // What the race-information line says before the start ("Coastline · Race · Hatch").
  std::string RaceInfo;

  static constexpr double kRefreshSeconds = 0.1;

  void Awake() override;
  void LateUpdate() override;

  void ShowMessage(const std::string& text);
  void HideMessage();

  engine::Text* ReadoutText() const { return m_Readout.Get(); }
  engine::Text* CountdownText() const { return m_Countdown.Get(); }
  engine::Text* ClockText() const { return m_Clock.Get(); }
  engine::Text* MessageText() const { return m_Message.Get(); }
  engine::Text* SpeedText() const { return m_Speed.Get(); }
  engine::Text* GearText() const { return m_Gear.Get(); }

 private:
  void Refresh();

  double m_LastRefresh = -1.0;
  engine::Ref<engine::GameObject> m_ReadoutPanel, m_MessagePanel, m_SpeedPanel;
  engine::Ref<engine::Text> m_Readout, m_Countdown, m_Clock, m_Info, m_Message, m_Speed, m_Gear;
};

}  // namespace scenes
