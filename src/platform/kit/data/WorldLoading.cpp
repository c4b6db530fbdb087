/*
 * Holds the choices for the next race in one Params object per game context and derives the race's
 * settings from them. Setters simply replace a field; the derived getters are worked out at each
 * call, so they follow later changes to the track, the options or the profile. Cars, tracks and
 * regimes are kept as AssetRef and handed out as raw pointers that may be null.
 */
#include "platform/kit/data/WorldLoading.h"

#include "platform/engine/GameContext.h"
#include "platform/kit/data/GameOptions.h"
#include "platform/kit/data/PlayerProfile.h"
#include "settings/B.h"
#include "settings/CarPreset.h"
#include "settings/GameSettings.h"
#include "settings/RegimeSettings.h"
#include "settings/TrackPreset.h"

namespace kit {

using namespace GameBalance;

namespace {

struct Params {
  AssetRef<CarPreset> playerCar;
  AssetRef<TrackPreset> loadingTrack;
  bool isMultiplayer = false;
  std::string botName;
  AssetRef<GameBalance::RegimeSettings> regimeForDebug;
  std::vector<AssetRef<CarPreset>> noCars;  // what AvailableCars answers without a regime
};

Params& State() { return engine::Context().Get<Params>(); }

}  // namespace

CarPreset* WorldLoading::PlayerCar() { return State().playerCar.get(); }
void WorldLoading::SetPlayerCar(const AssetRef<CarPreset>& car) { State().playerCar = car; }
TrackPreset* WorldLoading::LoadingTrack() { return State().loadingTrack.get(); }
void WorldLoading::SetLoadingTrack(const AssetRef<TrackPreset>& track) { State().loadingTrack = track; }
bool WorldLoading::IsMultiplayer() { return State().isMultiplayer; }
void WorldLoading::SetIsMultiplayer(bool multiplayer) { State().isMultiplayer = multiplayer; }
const std::string& WorldLoading::BotName() { return State().botName; }
void WorldLoading::SetBotName(std::string name) { State().botName = std::move(name); }
GameBalance::RegimeSettings* WorldLoading::RegimeForDebug() { return State().regimeForDebug.get(); }
void WorldLoading::SetRegimeForDebug(const AssetRef<GameBalance::RegimeSettings>& regime) {
  State().regimeForDebug = regime;
}

bool WorldLoading::HasLoadingParams() { return PlayerCar() != nullptr; }

GameBalance::RegimeSettings* WorldLoading::RegimeSettings() {
  // A track without a regime of its own falls through to the next source instead of answering
  // null.
  if (const TrackPreset* track = LoadingTrack(); track && track->RegimeSettings()) return track->RegimeSettings();
  if (GameBalance::RegimeSettings* debug = RegimeForDebug()) return debug;
  const GameSettings* game = B::GameSettings();
  return game ? game->DefaultRegimeSettings() : nullptr;
}

std::vector<AssetRef<CarPreset>>& WorldLoading::AvailableCars() {
  if (GameBalance::RegimeSettings* regime = RegimeSettings()) return regime->AvailableCars();
  // The caller gets a mutable reference, so the empty list has to outlive the call; it is cleared
  // each time because an earlier caller may have added to it.
  std::vector<AssetRef<CarPreset>>& none = State().noCars;
  none.clear();
  return none;
}

int WorldLoading::AIsCount() {
  if (!GameOptions::EnableAI()) return 0;
  const TrackPreset* track = LoadingTrack();
  return track ? track->AIsCount() : TrackPreset::kDefaultAIsCount;
}

int WorldLoading::LapsCount() {
  const TrackPreset* track = LoadingTrack();
  // A track chosen without a car still gives the default, unlike AIsCount, which asks only for the
  // track.
  if (HasLoadingParams() && track) return track->LapsCount();
  return TrackPreset::kDefaultLapsCount;
}

std::optional<CarColorPreset> WorldLoading::SelectedColor() {
  const CarPreset* car = PlayerCar();
  if (!car) return std::nullopt;
  return PlayerProfile::GetCarColor(*car);
}

std::string WorldLoading::PlayerName() { return PlayerProfile::NickName(); }

// Assigning a fresh Params also drops the debug regime and the bot name; stored options and the
// profile stay untouched.
void WorldLoading::Clear() { State() = Params(); }

}  // namespace kit
