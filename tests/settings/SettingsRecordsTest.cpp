/*
 * Checks the settings records on their own: defaults, stored constants, lookup tables and colour
 * lists. Assets are built from short JSON texts through the content loader into a database owned
 * by the test, while records that need no content are constructed directly. The loader's report
 * stays in the fixture, so a failed load can explain itself.
 */
#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "settings/AssetDatabase.h"
#include "settings/C.h"
#include "settings/CarPreset.h"
#include "settings/ContentLoader.h"
#include "settings/GraphicsSettings.h"
#include "settings/MultiplayerSettings.h"
#include "settings/PE.h"
#include "settings/RegimeSettings.h"
#include "settings/SoundSettings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace GameBalance;
using engine::LogCapture;
using engine::LogLevel;

namespace {

class Records : public ::testing::Test {
 protected:
  // Loads one asset from its JSON text and answers it.
  template <class T>
  std::shared_ptr<T> Load(const std::string& file, const std::string& text) {
    // The asset is named after the file without folder and extension: "cars/T.json" is found as
    // "T". The report is replaced on every load and describes the latest one only.
    report = LoadContentTexts({{file, text}}, db);
    return db.Find<T>(std::filesystem::path(file).stem().string());
  }
  engine::GameContext context;
  // Members are built in this order and destroyed in reverse, so the context is current before the
  // database exists and until after it has gone.
  engine::ContextScope scope{context};
  AssetDatabase db;
  ContentReport report;
};

TEST_F(Records, NewAssetsStartWithTheirDefaults) {
  // Gives only a type, a scene, a caption and an empty car list, so the values checked below must
  // come from the record's own defaults.
  auto regime = Load<RegimeSettings>("regimes/R.json",
                                     R"({"type": "RegimeSettings", "m_RegimeSceneName": "S", "m_AvailableCars": [],
                                         "m_RegimeCaption": "Race"})");
  ASSERT_TRUE(regime);
  EXPECT_TRUE(regime->EnableSteerAngleMultiplier());
  EXPECT_FLOAT_EQ(regime->MinSteerAngleMultiplier(), 0.05f);
  EXPECT_FLOAT_EQ(regime->MaxSpeedForMinAngleMultiplier(), 250);
  EXPECT_FLOAT_EQ(regime->OppositeAngularVelocityHelpPower(), 0.1f);
  EXPECT_FLOAT_EQ(regime->GetAiConfig().MaxSpeed, 160);
  EXPECT_FLOAT_EQ(regime->GetAiConfig().SpeedFactorToFirstTargetPoint, -0.7f);
  EXPECT_FLOAT_EQ(regime->FrontWheelsConfig().Spring, 0);

  MultiplayerSettings mp;
  EXPECT_EQ(mp.MaxPlayersInRoom(), 4);
  EXPECT_EQ(mp.SecondsToEndGame(), 20);
  EXPECT_EQ(mp.ShowNickNameCode(), engine::KeyCode::Tab);
  GraphicsSettings graphics;
  EXPECT_EQ(graphics.TargetFPS(false), 60);
  EXPECT_EQ(graphics.TargetFPS(true), 30);
}

TEST_F(Records, ConstantsKeepTheirStoredTexts) {
  // These texts become parts of preference keys, such as "RaceTime_Coastline" or "cci_Coupe".
  // Changing one, even to mend its spelling, would cut existing profiles off from their stored
  // values.
  EXPECT_STREQ(C::BestRaceTimePrefName, "RaceTime");
  EXPECT_STREQ(C::Comleted, "Comleted");
  EXPECT_STREQ(C::CarColorIndex, "cci");
  EXPECT_STREQ(C::NickName, "nn");
  EXPECT_FLOAT_EQ(C::KPHMult, 3.6f);
  EXPECT_EQ(PE::StartGame, 0);
  EXPECT_EQ(PE::FinishRace, 1);
}

TEST_F(Records, CollisionSoundsPairToTheShorterListAndFirstClipWins) {
  auto sound = Load<SoundSettings>("settings/Sound.json", R"({"type": "SoundSettings",
      "m_Layers": ["Border", "Car", "Border", "Trigger"], "m_AudioClips": ["Wall", "Car", "Wall2"]})");
  ASSERT_TRUE(sound);
  // Started after loading but before the first lookup, because the table is built, and its
  // complaints logged, on that lookup.
  LogCapture log;
  // The lists pair by position: Border with Wall, Car with Car, Border with Wall2, and Trigger
  // with nothing. The third pair repeats layer 9 and is dropped with an error; the fourth layer
  // has no partner and causes the warning.
  EXPECT_EQ(sound->GetAudioClipCollision(9)->name, "Wall");  // Border listed twice: first clip stays
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Doble layer: 9"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "4 collision layers but 3 collision clips"));
  EXPECT_EQ(sound->GetAudioClipCollision(8)->name, "Car");
  EXPECT_FALSE(sound->GetAudioClipCollision(14));  // the layer with no clip has no sound
  EXPECT_FALSE(sound->GetAudioClipCollision(0));
  log.Clear();
  sound->GetAudioClipCollision(9);  // built once
  EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(Records, DisconnectCauseText) {
  MultiplayerSettings mp;
  int closed = 0;
  EXPECT_FALSE(mp.ShowDisconnectCause(DisconnectCause::DisconnectByClientLogic));
  // A disconnect the player asked for has no text to show, so the callback runs at once. For the
  // causes below a text is returned and the callback is not run by this call, which is why the
  // count stays at 1.
  EXPECT_FALSE(mp.ShowDisconnectCause(DisconnectCause::DisconnectByClientLogic, [&] { ++closed; }));
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(mp.ShowDisconnectCause(DisconnectCause::MaxCcuReached), "Max CCU has reached, try connecting later.");
  EXPECT_EQ(mp.ShowDisconnectCause(DisconnectCause::ClientTimeout, [&] { ++closed; }), "ClientTimeout");
  EXPECT_EQ(closed, 1);
}

const char* kCar = R"({"type": "CarPreset", "m_CarCaption": "Test",
  "m_CarTemplate": {"name": "TestCar", "config": {"DriveType": "RWD", "MaxMotorTorque": 300,
     "MotorTorqueFromRpmCurve": [[1000, 0.5], [4000, 1.0], [7000, 0.7]],
     "GearsRatio": [3.5, 2.0, 1.4, 1.0, 0.8], "MainRatio": 3.9, "ReversGearRatio": 3.2}, "body": {"Mass": 1250}},
  "m_AvailibleColors": %s})";

std::string CarWith(const std::string& colors) {
  std::string text = kCar;
  // A plain text replacement, not printf formatting. The marker must stay in the template: without
  // it find gives npos and replace throws std::out_of_range.
  text.replace(text.find("%s"), 2, colors);
  return text;
}

TEST_F(Records, CarColoursWithEmptyListsAndStaleIndices) {
  // Entries 0 and 2 are equal on purpose, so looking up entry 2 must answer 0, and a random choice
  // among three entries can show just two different colours.
  auto car = Load<CarPreset>("cars/T.json", CarWith(R"([{"m_Color": [1, 0, 0, 1], "m_Smoothness": 0.5},
                                                       {"m_Color": [0, 1, 0, 1], "m_Smoothness": 0.5},
                                                       {"m_Color": [1, 0, 0, 1], "m_Smoothness": 0.5}])"));
  ASSERT_TRUE(car) << (report.faults.empty() ? "" : report.faults[0].ToString());
  EXPECT_EQ(car->ColorAt(1)->Color(), (engine::Color{0, 1, 0, 1}));
  EXPECT_EQ(car->ColorAt(7)->Color(), (engine::Color{1, 0, 0, 1}));   // past the list: entry 0
  EXPECT_EQ(car->ColorAt(-2)->Color(), (engine::Color{1, 0, 0, 1}));  // negative: entry 0
  EXPECT_EQ(car->IndexOfColor(car->AvailibleColors()[2]), 0);  // the first equal entry
  EXPECT_EQ(car->IndexOfColor(CarColorPreset({0, 0, 1, 1}, 0.5f)), -1);
  std::set<float> greens;
  // The green channel is 0 for the red entries and 1 for the green one, so it is enough to tell
  // the colours apart.
  for (int i = 0; i < 200; ++i) greens.insert(car->GetRandomColor()->Color().g);
  EXPECT_EQ(greens.size(), 2u);  // both distinct colours come up

  AssetDatabase other;
  report = LoadContentTexts({{"cars/Bare.json", CarWith("[]")}}, other);
  auto bare = other.Find<CarPreset>("Bare");
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->GetRandomColor());  // no colour: the car keeps its template paint
  EXPECT_FALSE(bare->ColorAt(0));
  EXPECT_FLOAT_EQ(bare->GetMass(), 1250);
  // Equals the MaxMotorTorque of 300 in the template's config, as the mass equals the 1250 of its
  // body.
  EXPECT_FLOAT_EQ(bare->GetPower(), 300);
}

}  // namespace
