#pragma once
// The race's heads-up display, as engine UI state (a canvas of images and text labels) that a
// front end draws and tests read: a readout of the player's speed, lap and position (and drift
// points in the drift regime) in the top-left corner, the race clock top right, the countdown
// big in the middle, the track, regime and car under it until the start, and a message panel
// in the centre for whoever runs the race (a pause, the result).
//
// Contract:
// - Awake builds the canvas under its own object: children "Readout" (Image with a Text
//   "Readout Text"), "Clock", "Countdown Label", "Race Info", "Message" (Image with "Message Text").
// - Every frame (LateUpdate, after the race has moved) the countdown label takes the shown
//   countdown display's text; ten times a second of real time (kRefreshSeconds) the readout
//   and clock read the player's car (GameController.PlayerCar), its line of the race entity's
//   standings and the lap count of the race-loading parameters. With no player car the readout
//   is hidden. Nothing of the race is changed by it.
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

 private:
  void Refresh();

  double m_LastRefresh = -1.0;
  engine::Ref<engine::GameObject> m_ReadoutPanel, m_MessagePanel;
  engine::Ref<engine::Text> m_Readout, m_Countdown, m_Clock, m_Info, m_Message;
};

}  // namespace scenes
