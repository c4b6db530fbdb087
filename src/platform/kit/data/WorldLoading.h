#pragma once
// The parameters of the next race, which the menus fill and the race scene reads. They live in
// the current game context.
//
// Contract:
// - HasLoadingParams: PlayerCar is set.
// - RegimeSettings: the loading track's regime, else RegimeForDebug when set, else
//   GameSettings.DefaultRegimeSettings (none without settings).
// - AvailableCars: that regime's AvailableCars (an empty list without a regime).
// - AIsCount: the loading track's computer cars when the option EnableAI is on, else 0; with no
//   loading track, the count a new track asset starts with.
// - LapsCount: the loading track's laps when loading parameters are present, else 3.
// - SelectedColor: PlayerCar's stored colour (none without a car or colours).
// - PlayerName: the stored nickname.

#include "settings/Asset.h"
#include "settings/CarColorPreset.h"

#include <optional>
#include <string>
#include <vector>

namespace GameBalance {
class CarPreset;
class TrackPreset;
class RegimeSettings;
}  // namespace GameBalance

namespace kit {

class WorldLoading {
 public:
  static GameBalance::CarPreset* PlayerCar();
  static void SetPlayerCar(const GameBalance::AssetRef<GameBalance::CarPreset>& car);
  static GameBalance::TrackPreset* LoadingTrack();
  static void SetLoadingTrack(const GameBalance::AssetRef<GameBalance::TrackPreset>& track);
  static bool IsMultiplayer();
  static void SetIsMultiplayer(bool multiplayer);
  static const std::string& BotName();
  static void SetBotName(std::string name);
  static GameBalance::RegimeSettings* RegimeForDebug();
  static void SetRegimeForDebug(const GameBalance::AssetRef<GameBalance::RegimeSettings>& regime);

  static bool HasLoadingParams();
  static GameBalance::RegimeSettings* RegimeSettings();
  static std::vector<GameBalance::AssetRef<GameBalance::CarPreset>>& AvailableCars();
  static int AIsCount();
  static int LapsCount();
  static std::optional<GameBalance::CarColorPreset> SelectedColor();
  static std::string PlayerName();

  // Forgets every parameter (a fresh start of the menus).
  static void Clear();
};

}  // namespace kit
