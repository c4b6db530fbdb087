#pragma once
// The ads account and the local ads provider's behaviour, one settings asset loaded by name
// ("AdsSettings", content/settings/AdsSettings.json).
//
// The account part holds every identifier the ads components send (the app, the three ad
// units, the test device) and the fixed values of the targeted banner request. The provider
// part says how the local provider answers: whether loads fill, how many fail first, how long
// an answer takes, and whether shown ads are opened and closed by themselves (so a headless
// run or a test can reach every path without a player).
//
// Current() gives the loaded asset, or the defaults below (the shipped values) when the
// content folder has none.

#include "settings/Asset.h"

#include <map>
#include <string>
#include <vector>

namespace GameBalance {

class AdsSettings : public Asset {
 public:
  static constexpr const char* kAssetName = "AdsSettings";

  static const AdsSettings& Current();

  // Account.
  const std::string& AppId() const { return m_AppId; }
  const std::string& InterstitialAdId() const { return m_InterstitialAdId; }
  const std::string& BannerAdId() const { return m_BannerAdId; }
  const std::string& AdaptiveBannerAdId() const { return m_AdaptiveBannerAdId; }
  const std::string& TestDeviceId() const { return m_TestDeviceId; }
  // The targeted request's fixed values.
  const std::string& EmulatorTestDevice() const { return m_EmulatorTestDevice; }
  const std::vector<std::string>& Keywords() const { return m_Keywords; }
  const std::string& Gender() const { return m_Gender; }      // "Male", "Female" or "Unknown"
  const std::string& Birthday() const { return m_Birthday; }  // YYYY-MM-DD
  bool ChildDirected() const { return m_ChildDirected; }
  const std::map<std::string, std::string>& Extras() const { return m_Extras; }

  // Local provider.
  bool Fill() const { return m_Fill; }
  int FailFirstLoads() const { return m_FailFirstLoads; }
  float LoadDelay() const { return m_LoadDelay; }
  float OpenBannerAfter() const { return m_OpenBannerAfter; }
  float CloseInterstitialAfter() const { return m_CloseInterstitialAfter; }

 private:
  friend struct detail::AssetParsers;

  std::string m_AppId = "local-app~countersteer";
  std::string m_InterstitialAdId = "local/interstitial";
  std::string m_BannerAdId = "local/banner";
  std::string m_AdaptiveBannerAdId = "local/adaptive-banner";
  std::string m_TestDeviceId = "countersteer-test-device";
  std::string m_EmulatorTestDevice = "SIMULATOR";
  std::vector<std::string> m_Keywords{"game"};
  std::string m_Gender = "Male";
  std::string m_Birthday = "1985-01-01";
  bool m_ChildDirected = false;
  std::map<std::string, std::string> m_Extras{{"color_bg", "9B30FF"}};

  bool m_Fill = true;
  int m_FailFirstLoads = 0;
  float m_LoadDelay = 0.5f;              // seconds of real time before a load answers
  float m_OpenBannerAfter = -1.0f;       // seconds a banner shows before it opens; < 0: on a click only
  float m_CloseInterstitialAfter = -1.0f;  // seconds an interstitial shows; < 0: closed by the player only
};

}  // namespace GameBalance
