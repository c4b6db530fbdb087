#pragma once
// A game context whose local ads provider answers at once (on the next frame) and fills,
// unless a test says otherwise.

#include "engine/EngineFixture.h"
#include "platform/ads/LocalProvider.h"

namespace adstest {

class AdsTest : public enginetest::EngineTest {
 protected:
  AdsTest() {
    world.application().screenWidth = 1280;
    world.application().screenHeight = 720;
    provider.behaviour = ads::LocalProvider::Behaviour{};
    provider.behaviour.loadDelay = 0.0f;
  }
  ads::LocalProvider& provider = ads::LocalProvider::Current();
};

}  // namespace adstest
