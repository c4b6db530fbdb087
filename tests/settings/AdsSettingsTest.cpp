// The ads settings asset: the shipped values, and faults for values the ads cannot send.

#include "settings/AdsSettings.h"
#include "settings/AssetDatabase.h"
#include "settings/ContentLoader.h"

#include "platform/engine/GameContext.h"

#include <gtest/gtest.h>

namespace {

using GameBalance::AdsSettings;

TEST(AdsSettings, TheShippedAssetHoldsTheAccountAndTheRequestValues) {
  engine::GameContext context;
  // Makes this context the current one, which is where Current() looks up the settings.
  engine::ContextScope scope(context);
  const AdsSettings& s = AdsSettings::Current();
  EXPECT_EQ(s.name(), AdsSettings::kAssetName);  // loaded from content, not the built-in defaults
  // The ids are checked for being present, not for their values, so they can be changed without
  // touching this test. The request values below are compared exactly.
  EXPECT_FALSE(s.AppId().empty());
  EXPECT_FALSE(s.InterstitialAdId().empty());
  EXPECT_FALSE(s.BannerAdId().empty());
  EXPECT_FALSE(s.AdaptiveBannerAdId().empty());
  EXPECT_FALSE(s.TestDeviceId().empty());
  EXPECT_EQ(s.EmulatorTestDevice(), "SIMULATOR");
  EXPECT_EQ(s.Keywords(), (std::vector<std::string>{"game"}));
  EXPECT_EQ(s.Gender(), "Male");
  EXPECT_EQ(s.Birthday(), "1985-01-01");
  EXPECT_FALSE(s.ChildDirected());
  EXPECT_EQ(s.Extras(), (std::map<std::string, std::string>{{"color_bg", "9B30FF"}}));
  EXPECT_TRUE(s.Fill());
}

TEST(AdsSettings, BadValuesAreFaultsAndKeepTheDefaults) {
  struct Case {
    const char* field;
    const char* json;
  };
  // Each case puts one bad field into an asset that is otherwise just its type. Exactly one fault
  // is expected, so the fields left out must not count as faults.
  for (const Case& c : {Case{"m_Birthday", R"("m_Birthday": "1 January 1985")"},
                        Case{"m_Extras", R"("m_Extras": {"color_bg": 9})"},
                        Case{"m_Gender", R"("m_Gender": "Robot")"},
                        Case{"m_AppId", R"("m_AppId": "")"},
                        Case{"m_LoadDelay", R"("m_LoadDelay": -1)"}}) {
    // A new database for each case, so that the lookup below cannot find the asset of an earlier
    // one.
    GameBalance::AssetDatabase db;
    const auto report = GameBalance::LoadContentTexts(
        {{"settings/AdsSettings.json", std::string(R"({"type": "AdsSettings", )") + c.json + "}"}}, db);
    ASSERT_EQ(report.faults.size(), 1u) << c.json;
    EXPECT_NE(report.faults[0].ToString().find(c.field), std::string::npos) << report.faults[0].ToString();
    // An asset with a fault is still stored. The bad value is dropped and the field keeps what a
    // default-constructed AdsSettings holds.
    auto s = db.Find<AdsSettings>(AdsSettings::kAssetName);
    ASSERT_TRUE(s);
    const AdsSettings defaults;
    EXPECT_EQ(s->Birthday(), defaults.Birthday());
    EXPECT_EQ(s->Extras(), defaults.Extras());
    EXPECT_EQ(s->Gender(), defaults.Gender());
    EXPECT_EQ(s->AppId(), defaults.AppId());
  }
}

}  // namespace
