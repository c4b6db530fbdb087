/*
 * Validates a content folder and turns requested names into the track, car and colour that the
 * race will read. LoadContent comes first, as it fills the asset database the choices search. The
 * offline path then needs ChooseTrack before ChooseCar, because the cars come from the chosen
 * track's regime, while the online choices go through the multiplayer settings. UseTrack and
 * UseCar store a choice in kit::WorldLoading and keep its names here, and ChooseColor works on the
 * car chosen last. Failures return false and leave their reason in m_Error.
 */
#include "scenes/RaceChoice.h"

#include "platform/kit/data/PlayerProfile.h"
#include "platform/kit/data/WorldLoading.h"
#include "scenes/ContentChecks.h"
#include "settings/AssetDatabase.h"
#include "settings/B.h"
#include "settings/CarPreset.h"
#include "settings/ContentCheck.h"
#include "settings/GameSettings.h"
#include "settings/MultiplayerSettings.h"
#include "settings/RegimeSettings.h"
#include "settings/TrackPreset.h"

#include <fmt/format.h>

namespace scenes {

namespace {

std::string JoinNames(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out.empty() ? std::string("(none)") : out;
}

// The wanted asset of the list when unlocked, or with no name the nth unlocked one; nullptr
// with error naming the valid choices.
template <class T>
T* Pick(std::vector<GameBalance::AssetRef<T>>& list, const std::string& wanted, const char* kind, std::string& error,
        int nth = 0, bool buy = false) {
  // Both name lists serve the error messages: all is shown when nothing is unlocked, unlocked when
  // a named choice fails. open holds the same assets as unlocked, in list order.
  std::vector<std::string> all, unlocked;
  std::vector<T*> open;
  for (const auto& ref : list) {
    T* asset = ref.get();
    all.push_back(asset->name());
    if (asset->IsUnlocked()) {
      unlocked.push_back(asset->name());
      open.push_back(asset);
    }
  }
  if (wanted.empty()) {
    if (open.empty()) {
      error = fmt::format("no unlocked {0} to race with; {0}s: {1}", kind, JoinNames(all));
      return nullptr;
    }
    const int n = static_cast<int>(open.size());
    // Wraps round in both directions, since % keeps the sign of a negative nth: with 3 open
    // entries, 4 gives 1, and -1 gives (-1 + 3) % 3 = 2, the last one.
    return open[static_cast<std::size_t>(((nth % n) + n) % n)];
  }
  // Searches the whole list, not just the open entries, so that a locked asset can be told apart
  // from an unknown name.
  for (const auto& ref : list) {
    T* asset = ref.get();
    if (asset->name() != wanted) continue;
    if (asset->IsUnlocked()) return asset;
    // Content bought with money may be bought in the window on the way (--buy).
    if (buy && asset->CanUnlock()) return asset;
    error = fmt::format("{0} \"{1}\" is locked; unlocked {0}s: {2}", kind, wanted, JoinNames(unlocked));
    // Price and money are added only for content that is unlocked by money, as they would explain
    // nothing about other kinds of lock.
    if (asset->GetUnlockType() == kit::UnlockType::UnlockByMoney)
      error += fmt::format("; it costs {0} and {1} is held{2}", asset->GetPrice(), kit::PlayerProfile::Money(),
                           buy ? "" : " (--buy buys it when affordable)");
    return nullptr;
  }
  error = fmt::format("unknown {0} \"{1}\"; valid {0}s: {2}", kind, wanted, JoinNames(unlocked));
  return nullptr;
}

// Whether the list holds the track.
template <class List>
bool Lists(const List& list, const GameBalance::TrackPreset& track) {
  // Compares addresses, not names, so another preset with the same name does not count as listed.
  for (const auto& ref : list)
    if (ref.get() == &track) return true;
  return false;
}

// Whether the list holds a track of this asset name.
bool Lists(const std::vector<GameBalance::AssetRef<GameBalance::TrackPreset>>& list, const std::string& name) {
  for (const auto& ref : list)
    if (ref->name() == name) return true;
  return false;
}

}  // namespace

bool RaceChoice::LoadContent(const std::filesystem::path& contentDir, const std::string& trackName, bool online) {
  m_ContentDir = contentDir;
  GameBalance::AssetDatabase& assets = GameBalance::AssetDatabase::Current();
  assets.SetContentDir(contentDir);
  // The tracks this race may be run on; the rest cannot spoil it.
  const TrackInUse inUse = [&assets, trackName, online](const GameBalance::TrackPreset& track) {
    // A named single race uses just that track. Online the name is not consulted and every track
    // in a multiplayer list counts, and an unnamed single race may use any track in the game
    // settings.
    if (!trackName.empty() && !online) return track.name() == trackName;
    if (online) {
      for (const auto& mp : assets.AllOf<GameBalance::MultiplayerSettings>())
        if (Lists(mp->AvailableTracksForMultiplayer(), track)) return true;
      return false;
    }
    for (const auto& game : assets.AllOf<GameBalance::GameSettings>())
      if (Lists(game->Tracks(), track)) return true;
    return false;
  };
  CheckedContent checked = CheckContentForUse(contentDir, assets, inUse);
  const GameBalance::ContentReport& report = checked.report;
  m_Warnings.clear();
  for (const auto& w : report.warnings) m_Warnings.push_back("warning: " + w.ToString());
  // Taken over even when faults were found. The report below is a separate member of checked, so
  // moving the tracks out does not disturb it.
  m_Tracks = std::move(checked.tracks);
  if (!report.Ok()) {
    // Builds one line for each fault and then a total, so the caller can print the text as it
    // stands.
    m_Error.clear();
    for (const auto& f : report.faults) m_Error += "error: " + f.ToString() + "\n";
    m_Error += fmt::format("{0}: {1} fault(s) found", contentDir.string(), report.faults.size());
    return false;
  }
  // Reached only without faults, so a folder that failed the check does not mark the database as
  // loaded.
  assets.SetLoaded(true);
  if (!GameBalance::B::GameSettings()) {
    m_Error = fmt::format("{0}: no game settings", contentDir.string());
    return false;
  }
  return true;
}

void RaceChoice::UseTrack(const GameBalance::TrackPreset& track) {
  // SetLoadingTrack is given the database's own entry, so the plain reference is matched back to
  // that entry by address. UseCar does the same for the car.
  for (const auto& preset : GameBalance::AssetDatabase::Current().AllOf<GameBalance::TrackPreset>())
    if (preset.get() == &track) kit::WorldLoading::SetLoadingTrack(preset);
  m_TrackName = track.name();
  m_RegimeName = track.RegimeSettings() ? track.RegimeSettings()->RegimeCaption() : std::string();
}

void RaceChoice::UseCar(GameBalance::CarPreset& car) {
  for (const auto& preset : GameBalance::AssetDatabase::Current().AllOf<GameBalance::CarPreset>())
    if (preset.get() == &car) kit::WorldLoading::SetPlayerCar(preset);
  // A plain pointer that owns nothing, kept so that ChooseColor knows which car to paint.
  m_Car = &car;
  m_CarName = car.name();
  m_CarCaption = car.CarCaption();
}

bool RaceChoice::ChooseTrack(const std::string& assetName) {
  GameBalance::GameSettings* game = GameBalance::B::GameSettings();
  if (!game) {
    m_Error = "no game settings";
    return false;
  }
  GameBalance::TrackPreset* track = Pick(game->Tracks(), assetName, "track", m_Error, 0, m_Buy);
  if (!track) {
    // A track that is in the list but locked keeps the message from Pick. For one outside the
    // list, the more exact explanation replaces it, if there is one.
    if (!Lists(game->Tracks(), assetName)) {
      const std::string unlisted = TrackNotListed(GameBalance::AssetDatabase::Current(), assetName, false);
      if (!unlisted.empty()) m_Error = unlisted;
    }
    return false;
  }
  // Checked before anything is stored, because ChooseCar has no cars to offer without a regime. A
  // refused track leaves the earlier choice in force.
  if (!track->RegimeSettings()) {
    m_Error = fmt::format("track \"{0}\" has no regime", track->name());
    return false;
  }
  UseTrack(*track);
  // Clears what an earlier online choice may have set; ChooseColor reads this flag too.
  kit::WorldLoading::SetIsMultiplayer(false);
  return true;
}

bool RaceChoice::ChooseCar(const std::string& assetName, int nth) {
  // The track is read back from the loading parameters, so this fails unless a track with a regime
  // has been stored there first.
  const GameBalance::TrackPreset* track = kit::WorldLoading::LoadingTrack();
  GameBalance::RegimeSettings* regime = track ? track->RegimeSettings() : nullptr;
  if (!regime) {
    m_Error = "choose a track with a regime before the car";
    return false;
  }
  GameBalance::CarPreset* car = Pick(regime->AvailableCars(), assetName, "car", m_Error, nth, m_Buy);
  if (!car) return false;
  UseCar(*car);
  return true;
}

bool RaceChoice::ChooseOnlineCar(const std::string& assetName, int nth) {
  GameBalance::MultiplayerSettings* multiplayer = GameBalance::B::MultiplayerSettings();
  if (!multiplayer) {
    m_Error = fmt::format("{0}: no multiplayer settings", m_ContentDir.string());
    return false;
  }
  GameBalance::CarPreset* car = Pick(multiplayer->AvailableCarsForMultiplayer(), assetName, "car", m_Error, nth);
  if (!car) return false;
  UseCar(*car);
  // Set before any ChooseColor call, which looks at this flag to decide whether m_ColorIndex has
  // to follow the new colour.
  kit::WorldLoading::SetIsMultiplayer(true);
  // The stored colour's index, so that the other players paint this car the same.
  m_ColorIndex = kit::PlayerProfile::GetCarColorIndex(*car);
  return true;
}

bool RaceChoice::ChooseOnlineTrack(const std::string& assetName) {
  GameBalance::MultiplayerSettings* multiplayer = GameBalance::B::MultiplayerSettings();
  if (!multiplayer) {
    m_Error = "no multiplayer settings";
    return false;
  }
  std::vector<std::string> names;
  // Unlike the offline choice, this does not ask whether a track is unlocked. The names gathered
  // on the way are complete by the time the loop ends without a match, which is when the error
  // needs them.
  for (const auto& ref : multiplayer->AvailableTracksForMultiplayer()) {
    GameBalance::TrackPreset* track = ref.get();
    names.push_back(track->name());
    if (track->name() != assetName) continue;
    if (!track->RegimeSettings()) {
      m_Error = fmt::format("track \"{0}\" has no regime", track->name());
      return false;
    }
    UseTrack(*track);
    return true;
  }
  m_Error = TrackNotListed(GameBalance::AssetDatabase::Current(), assetName, true);
  if (m_Error.empty()) m_Error = fmt::format("unknown track \"{0}\"; online tracks: {1}", assetName, JoinNames(names));
  return false;
}

std::string RaceChoice::FirstOnlineTrack() {
  GameBalance::MultiplayerSettings* multiplayer = GameBalance::B::MultiplayerSettings();
  // Missing settings and an empty list both give an empty name, so front() is never called on an
  // empty list.
  if (!multiplayer || multiplayer->AvailableTracksForMultiplayer().empty()) return {};
  return multiplayer->AvailableTracksForMultiplayer().front()->name();
}

bool RaceChoice::ChooseColor(int index) {
  if (!m_Car) {
    m_Error = "choose a car before its colour";
    return false;
  }
  GameBalance::CarPreset& car = *m_Car;
  const auto& colors = car.AvailibleColors();
  const int n = static_cast<int>(colors.size());
  // With 4 colours the indices 0 to 3 pass, while -1 and 4 are refused. A car with no colours
  // refuses every index and has its own message, since the range would otherwise read 0 to -1.
  if (index < 0 || index >= n) {
    m_Error = n == 0 ? fmt::format("car \"{0}\" has no colours to choose from", car.name())
                     : fmt::format("colour {0} is out of range for car \"{1}\": valid colours are 0 to {2}", index,
                                   car.name(), n - 1);
    return false;
  }
  kit::PlayerProfile::SetCarColor(car, colors[static_cast<std::size_t>(index)]);
  // Read back from the profile after the new colour is stored, so the index matches what was
  // saved. In a single race m_ColorIndex is left as it was.
  if (kit::WorldLoading::IsMultiplayer()) m_ColorIndex = kit::PlayerProfile::GetCarColorIndex(car);
  return true;
}

}  // namespace scenes
