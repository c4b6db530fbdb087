/*
 * Runs the track choice on the list in GameSettings. Opening or stepping settles
 * CurrentTrackIndex, and SelectTrack fills in the caption, the race details, the player's best
 * result and the state of the main button. OnSelect then passes the track to the caller's action,
 * or stores it as the loading track and goes on to the car window.
 */
#include "ui/SelectTrackUI.h"

#include "platform/engine/Input.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/Log.h"
#include "platform/kit/data/PlayerProfile.h"
#include "platform/kit/data/WorldLoading.h"
#include "settings/B.h"
#include "settings/GameSettings.h"
#include "settings/RegimeSettings.h"
#include "settings/TrackPreset.h"
#include "ui/WindowsController.h"

#include <fmt/format.h>

#include <cmath>

namespace ui {
namespace {

std::vector<GameBalance::AssetRef<GameBalance::TrackPreset>>* Tracks() {
  GameBalance::GameSettings* game = GameBalance::B::GameSettings();
  return game ? &game->Tracks() : nullptr;
}

// Missing settings and an empty list both give 0, so one test covers them.
int TrackCount() {
  auto* tracks = Tracks();
  return tracks ? static_cast<int>(tracks->size()) : 0;
}

GameBalance::TrackPreset* TrackAt(int index) {
  auto* tracks = Tracks();
  if (!tracks || index < 0 || index >= static_cast<int>(tracks->size())) return nullptr;
  return (*tracks)[static_cast<std::size_t>(index)].get();
}

}  // namespace

// Rounding to whole hundredths comes first so that carries reach the minutes: 59.999 becomes 6000
// and prints 1:00.00, not 0:60.00. Likewise 83.456 becomes 8346 and prints 1:23.46. The negated
// comparison also sends NaN to the dashes, along with zero and negative times.
std::string SelectTrackUI::FormatTime(float seconds) {
  if (!(seconds > 0.0f)) return "--";
  const int hundredths = static_cast<int>(std::lround(static_cast<double>(seconds) * 100.0));
  return fmt::format("{0}:{1:02}.{2:02}", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
}

std::string SelectTrackUI::FormatScore(int score) { return score > 0 ? std::to_string(score) : std::string("--"); }

void SelectTrackUI::Awake() {
  engine::Ref<SelectTrackUI> self(this);
  if (engine::Button* next = NextTrackButton.Get()) next->onClick.AddListener([self] {
    if (SelectTrackUI* w = self.Get()) w->NextTrack();
  });
  if (engine::Button* prev = PrevTrackButton.Get()) prev->onClick.AddListener([self] {
    if (SelectTrackUI* w = self.Get()) w->PrevTrack();
  });
  WindowWithShopLogic::Awake();
}

void SelectTrackUI::Open() {
  // Clears what an earlier opener left, so an action has to be set after Open.
  OnSelectTrackAction = nullptr;
  SubmitIsPressed = true;
  WindowWithShopLogic::Open();
}

void SelectTrackUI::OnEnable() {
  WindowWithShopLogic::OnEnable();
  const int count = TrackCount();
  if (count == 0) {
    engine::Log::Error("The track window has no tracks to show (GameSettings.m_Tracks is empty)");
    // Makes OnSelect return early while there is nothing to choose.
    SelectedTrack = nullptr;
    if (engine::Button* button = SelectButton.Get()) button->interactable = false;
    return;
  }
  // Keeps the last viewed track across openings unless the list no longer reaches that far.
  if (CurrentTrackIndex < 0 || CurrentTrackIndex >= count) CurrentTrackIndex = 0;
  SelectTrack(TrackAt(CurrentTrackIndex));
}

void SelectTrackUI::NextTrack() {
  const int count = TrackCount();
  if (count == 0) return;
  CurrentTrackIndex = (CurrentTrackIndex + 1) % count;
  SelectTrack(TrackAt(CurrentTrackIndex));
}

void SelectTrackUI::PrevTrack() {
  const int count = TrackCount();
  if (count == 0) return;
  // Adding the count avoids a negative remainder: from index 0 of 5 tracks, (0 - 1 + 5) % 5 is 4.
  CurrentTrackIndex = (CurrentTrackIndex - 1 + count) % count;
  SelectTrack(TrackAt(CurrentTrackIndex));
}

// Null drops the selection but leaves the texts as they were.
void SelectTrackUI::SelectTrack(GameBalance::TrackPreset* track) {
  SelectedTrack = track;
  if (!track) return;
  const GameBalance::RegimeSettings* regime = track->RegimeSettings();
  // A track without a regime counts as not drift: it shows "?" as its regime and a best time.
  const bool drift = regime && regime->Kind() == GameBalance::RegimeKind::Drift;
  if (engine::Text* caption = TrackCaptionText.Get()) caption->text = track->TrackName();
  if (engine::Text* info = TrackInfoText.Get())
    info->text = fmt::format("{0}  |  {1} laps  |  {2} opponents  |  first place ${3:.0f}",
                             regime ? regime->RegimeCaption() : std::string("?"), track->LapsCount(), track->AIsCount(),
                             track->MoneyForFirstPlace());
  // The best score is one value for the whole profile, whereas best times are looked up by track
  // name.
  if (engine::Text* best = BestText.Get())
    best->text = drift ? fmt::format("Best score: {0}", FormatScore(kit::PlayerProfile::BestScore()))
                       : fmt::format("Best time: {0}", FormatTime(kit::PlayerProfile::BestRaceTime(track->name())));
  RefreshButtonState(track);
}

void SelectTrackUI::OnSelect() {
  if (!SelectedTrack) return;
  if (OnSelectTrackAction) {
    const auto action = OnSelectTrackAction;  // the action may close this window
    action(SelectedTrack);
    return;
  }
  // The track must be stored before the car window opens, because in single-player that window
  // takes its cars from the loading track's regime.
  if (auto* tracks = Tracks())
    for (const auto& ref : *tracks)
      if (ref.get() == SelectedTrack) kit::WorldLoading::SetLoadingTrack(ref);
  if (WindowsController* windows = WindowsController::Instance()) windows->OpenWindow(CarWindow.Get());
}

void SelectTrackUI::Update() {
  BrowseByKeys(HorizontalIsPressed, SubmitIsPressed, SelectButton.Get(), SelectedTrack != nullptr, [this](int direction) {
    if (direction > 0) NextTrack();
    else PrevTrack();
  });
}

}  // namespace ui
