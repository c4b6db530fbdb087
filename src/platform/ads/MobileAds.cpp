/*
 * Keeps one record per game context holding whether ads were initialised and for which app id; the
 * readers look it up and also cope with a context that has none.
 */
#include "platform/ads/MobileAds.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"

namespace ads {

namespace {
struct AdsInitialization {
  bool done = false;
  std::string appId;
};
}  // namespace

bool MobileAds::Initialize(const std::string& appId) {
  auto& state = engine::Context().Get<AdsInitialization>();
  if (state.done) return false;
  state.done = true;
  state.appId = appId;
  engine::Log::Info("Ads: initialised for app {0}", appId);
  return true;
}

bool MobileAds::IsInitialized() {
  const auto* state = engine::Context().Find<AdsInitialization>();
  return state && state->done;
}

const std::string& MobileAds::AppId() {
  // Static, so the returned reference stays valid when there is no record.
  static const std::string none;
  const auto* state = engine::Context().Find<AdsInitialization>();
  return state ? state->appId : none;
}

}  // namespace ads
