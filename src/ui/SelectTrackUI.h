#pragma once
// SelectTrackUI: the track window. The player steps through the game's tracks one at a time
// (GameSettings.Tracks), sees each one's regime, laps, opponents, lock state (price, or the
// track to complete) and best time (race) or best score (drift), buys a locked one with money
// and chooses one: choosing stores it in WorldLoading.LoadingTrack and opens CarWindow.
//
// OnSelectTrackAction, when set, takes the chosen track instead (the room screen's track choice
// and vote): the main button then runs it with the shown track and opens no car window. Open
// clears it, so the one who opens the window sets it afterwards.
//
// Keys, while this is the current window: one push of "Horizontal" steps one track, a new
// push of "Submit" presses the main button when interactable (both flags start true and Open
// sets the submit one, so a key held from the previous window does nothing); a control left
// selected in the event system by a click is unselected then, so the keys act once. The index is
// kept while the window is closed; one at or beyond the list's count becomes 0 on enable, and
// an empty list shows nothing and logs an error.

#include <functional>

#include "ui/WindowWithShopLogic.h"

namespace GameBalance {
class TrackPreset;
}

namespace ui {

class SelectTrackUI : public WindowWithShopLogic {
 public:
  engine::Ref<engine::Button> NextTrackButton;
  engine::Ref<engine::Button> PrevTrackButton;
  engine::Ref<engine::Text> TrackCaptionText;
  engine::Ref<engine::Text> TrackInfoText;
  engine::Ref<engine::Text> BestText;
  engine::Ref<engine::Text> TimeText;  // on the window; nothing writes it
  engine::Ref<engine::Image> RegimeImage;
  engine::Ref<Window> CarWindow;
  std::function<void(GameBalance::TrackPreset*)> OnSelectTrackAction;
  int CurrentTrackIndex = 0;
  GameBalance::TrackPreset* SelectedTrack = nullptr;
  bool SubmitIsPressed = true;
  bool HorizontalIsPressed = true;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void Open() override;
  void OnSelect() override;

  void NextTrack();
  void PrevTrack();

  // "1:23.45" for a best time; "--" for none.
  static std::string FormatTime(float seconds);
  // The best drift score; "--" for none yet (no points stored).
  static std::string FormatScore(int score);

 private:
  void SelectTrack(GameBalance::TrackPreset* track);
};

}  // namespace ui
