#pragma once
// Choosing a race before it runs, as the menus and the race commands do: the content folder,
// the track, the car and its colour, stored where the race scene reads them (the kit's
// race-loading parameters and the player's profile).
//
// Contract:
// - Every call works on the current game context (an engine::ContextScope must be open).
// - LoadContent loads the content folder and checks it as `countersteer content` does, once,
//   except that a fault in a track this race cannot use (for a single race: one not listed in
//   m_Tracks, or not the named one; online: one not in the multiplayer list) is a warning
//   (Warnings()); false with Error() listing every fault. Tracks() are the sound track files it
//   read, for the race scenes.
// - ChooseTrack / ChooseCar pick among the unlocked tracks (all of the game's) and the unlocked
//   cars of the chosen track's regime; an empty name takes the first unlocked one (for cars:
//   the nth, counting round the list). ChooseOnlineCar / ChooseOnlineTrack pick among the
//   multiplayer cars and tracks. An unknown or locked name answers false with Error() naming
//   the valid choices; a track preset that exists but is not in the list says so and where to
//   list it.
// - ChooseColor stores the colour of the given index as the chosen car's colour; false with
//   Error() when out of range. ColorIndex() is the car's stored colour index once an online car
//   is chosen (the one the other players paint it with), -1 otherwise.
// - Each choice replaces the earlier one of its kind; the names read back what is in force.

#include "scenes/ContentChecks.h"

#include <filesystem>
#include <string>
#include <vector>

namespace GameBalance {
class CarPreset;
class TrackPreset;
}  // namespace GameBalance

namespace scenes {

class RaceChoice {
 public:
  // `track` is the track asked for (empty: any of the list), `online` which list it comes from.
  bool LoadContent(const std::filesystem::path& contentDir, const std::string& track = {}, bool online = false);

  // With buying allowed, a named track or car that is locked but can be bought with the money
  // held is accepted too (the menus buy it on the way); otherwise a money-locked choice's
  // error says its price and the money held.
  void SetBuy(bool buy) { m_Buy = buy; }
  bool ChooseTrack(const std::string& assetName);
  bool ChooseCar(const std::string& assetName, int nth = 0);
  bool ChooseOnlineCar(const std::string& assetName, int nth = 0);
  bool ChooseOnlineTrack(const std::string& assetName);
  bool ChooseColor(int index);
  // The multiplayer track a new room races on: the first one (empty when there is none).
  static std::string FirstOnlineTrack();

  const std::string& Error() const { return m_Error; }
  const std::vector<std::string>& Warnings() const { return m_Warnings; }
  const CheckedTracks& Tracks() const { return m_Tracks; }
  const std::string& TrackName() const { return m_TrackName; }
  const std::string& CarName() const { return m_CarName; }
  const std::string& CarCaption() const { return m_CarCaption; }
  const std::string& RegimeName() const { return m_RegimeName; }
  int ColorIndex() const { return m_ColorIndex; }

 private:
  void UseTrack(const GameBalance::TrackPreset& track);
  void UseCar(GameBalance::CarPreset& car);

  std::filesystem::path m_ContentDir;
  GameBalance::CarPreset* m_Car = nullptr;
  std::string m_Error;
  std::vector<std::string> m_Warnings;
  CheckedTracks m_Tracks;
  std::string m_TrackName, m_CarName, m_CarCaption, m_RegimeName;
  int m_ColorIndex = -1;
  bool m_Buy = false;
};

}  // namespace scenes
