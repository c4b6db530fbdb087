/*
 * Copies one listed room and its ready-made captions into a row's widgets, skipping widgets that
 * are not set.
 */
#include "lobby/RoomItemUI.h"

namespace lobby {

void RoomItemUI::UpdateInfo(const net::RoomInfo& room, const std::string& trackIcon, const std::string& regimeIcon,
                            const std::string& hostNickNameText, const std::string& selectedTrackText,
                            const std::string& playersText, std::function<void()> onClickAction) {
  // RoomListUI finds a row again by this room's name, and destroys rows that never got a room.
  Room = room;
  if (TrackIcon) TrackIcon->sprite = trackIcon;
  if (RegimeIcon) RegimeIcon->sprite = regimeIcon;
  if (HostNickNameText) HostNickNameText->text = hostNickNameText;
  if (SelectedTrackText) SelectedTrackText->text = selectedTrackText;
  if (PlayersText) PlayersText->text = playersText;
  if (OnClickButton) OnClickButton->onClick.SetListener(std::move(onClickAction));
}

}  // namespace lobby
