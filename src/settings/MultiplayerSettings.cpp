/*
 * Builds the online settings' starting message table, extends the online track and car lists, and
 * chooses the text for a lost connection.
 */
#include "settings/MultiplayerSettings.h"

#include "common/ActionExtentions.h"
#include "settings/CarPreset.h"
#include "settings/TrackPreset.h"

namespace GameBalance {

MultiplayerSettings::MultiplayerSettings() {
  // The map is public, so further entries can be added later; ShowDisconnectCause picks them up at
  // its next call.
  DisconnectCauseStrings[DisconnectCause::MaxCcuReached] = "Max CCU has reached, try connecting later.";
}

void MultiplayerSettings::AddAvailableTrack(const AssetRef<TrackPreset>& track) {
  m_AvailableTracksForMultiplayer.push_back(track);
  CleanList(m_AvailableTracksForMultiplayer);
}

void MultiplayerSettings::AddAvailableCar(const AssetRef<CarPreset>& car) {
  m_AvailableCarsForMultiplayer.push_back(car);
  CleanList(m_AvailableCarsForMultiplayer);
}

std::optional<std::string> MultiplayerSettings::ShowDisconnectCause(DisconnectCause cause,
                                                                    const std::function<void()>& onCloseAction) const {
  // This test comes before the lookup, so a table entry for the client's own disconnect has no
  // effect. For other causes onCloseAction is not run here.
  if (cause == DisconnectCause::DisconnectByClientLogic) {
    ActionExtentions::SafeInvoke(onCloseAction);
    return std::nullopt;
  }
  auto it = DisconnectCauseStrings.find(cause);
  if (it != DisconnectCauseStrings.end()) return it->second;
  return std::string(DisconnectCauseName(cause));
}

}  // namespace GameBalance
