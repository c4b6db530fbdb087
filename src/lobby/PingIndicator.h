#pragma once
// The ping sprite rule shared by the room list and the player rows: the first bound that holds,
// each inclusive: ping <= VeryGoodPing -> VeryGoodPingSprite, <= GoodPing -> GoodPingSprite,
// <= MediumPing -> MediumPingSprite, else BadPingSprite.

#include "settings/MultiplayerSettings.h"

namespace lobby {

struct PingIndicator {
  static const GameBalance::Sprite& SpriteFor(int pingMs, const GameBalance::MultiplayerSettings& settings) {
    if (pingMs <= settings.VeryGoodPing()) return settings.VeryGoodPingSprite();
    if (pingMs <= settings.GoodPing()) return settings.GoodPingSprite();
    if (pingMs <= settings.MediumPing()) return settings.MediumPingSprite();
    return settings.BadPingSprite();
  }
};

}  // namespace lobby
