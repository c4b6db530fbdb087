#pragma once
// RoomItemUI: one row of the room list: the room's track icon and regime image, its host, its
// track caption, its player count of its maximum, and a button that joins it.
//
// Contract: UpdateInfo stores the room, sets the two sprites and the three texts (plain text),
// and makes onClickAction the button's only listener.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/net/RoomOptions.h"

#include <functional>
#include <optional>
#include <string>

namespace lobby {

class RoomItemUI : public engine::Component {
 public:
  engine::Ref<engine::Image> TrackIcon;
  engine::Ref<engine::Image> RegimeIcon;
  engine::Ref<engine::Text> HostNickNameText;
  engine::Ref<engine::Text> SelectedTrackText;
  engine::Ref<engine::Text> PlayersText;
  engine::Ref<engine::Button> OnClickButton;
  // The room this row shows; empty until the row is first filled.
  std::optional<net::RoomInfo> Room;

  void UpdateInfo(const net::RoomInfo& room, const std::string& trackIcon, const std::string& regimeIcon,
                  const std::string& hostNickNameText, const std::string& selectedTrackText,
                  const std::string& playersText, std::function<void()> onClickAction);
};

}  // namespace lobby
