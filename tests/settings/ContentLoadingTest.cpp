/*
 * Checks how a folder of JSON files becomes linked settings assets, and what is reported when a
 * file is wrong. Each test works on its own copy of the shipped content: it changes files there,
 * then either runs CheckContent() into a separate database and looks at the report, or reads
 * through B, which uses the database of the current context. Files must be changed before the
 * first read through B, because settings that have loaded are kept. The later tests cover a
 * missing root, lists that lose deleted assets, and two contexts side by side.
 */
#include "ContentFixture.h"

#include "settings/B.h"
#include "settings/CarPreset.h"
#include "settings/ContentCheck.h"
#include "settings/ContentLoader.h"
#include "settings/DriftRegimeSettings.h"
#include "settings/GameSettings.h"
#include "settings/LayerSettings.h"
#include "settings/MultiplayerSettings.h"
#include "settings/TrackPreset.h"

#include "common/MaskExtentions.h"
#include "common/PhysicsLayers.h"

#include <algorithm>

using namespace GameBalance;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// Joins the faults into one text, one to a line, so that a failed check prints the whole report.
std::string Faults(const ContentReport& r) {
  std::string out;
  for (const auto& f : r.faults) out += f.ToString() + "\n";
  return out;
}

// File and field must match exactly, while text may be a part of the message. An empty field
// therefore matches faults that concern a whole file, not faults in any field.
bool HasFault(const ContentReport& r, const std::string& file, const std::string& field, const std::string& text) {
  return std::any_of(r.faults.begin(), r.faults.end(), [&](const ContentFault& f) {
    return f.file == file && f.field == field && f.message.find(text) != std::string::npos;
  });
}

TEST_F(ContentFixture, ShippedContentIsCleanAndReadThroughB) {
  // The check fills this database and leaves the context's own one alone, so the reads through B
  // below load the content a second time.
  AssetDatabase scratch;
  const ContentReport report = CheckContent(m_Dir, scratch);
  EXPECT_TRUE(report.Ok()) << Faults(report);
  // The part after << runs only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(report.warnings.empty()) << report.warnings.front().ToString();

  ASSERT_NE(B::Settings(), nullptr);
  GameSettings* game = B::GameSettings();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->MainMenuSceneName(), "MainMenuScene");
  ASSERT_EQ(game->Tracks().size(), 4u);
  EXPECT_EQ(game->Tracks()[0]->name(), "Coastline");
  EXPECT_EQ(game->RaceRegimeSettings()->RegimeSceneName(), "RaceRegimeScene");
  EXPECT_EQ(game->DriftRegimeSettings()->RegimeSceneName(), "DriftRegimeScene");
  EXPECT_FLOAT_EQ(B::SpeedInHourMultiplier(), 3.6f);

  auto hairpin = AssetDatabase::Current().Find<TrackPreset>("HairpinDrift");
  ASSERT_TRUE(hairpin);
  EXPECT_EQ(hairpin->SceneName(), "HairpinValley");
  EXPECT_EQ(hairpin->GetUnlockType(), kit::UnlockType::UnlockByTrackComleted);
  EXPECT_EQ(hairpin->GetCompleteTrackForUnlock()->name(), "DriftPark");
  // RegimeSettings() returns the base type, so the cast shows which kind of regime the reference
  // was resolved to.
  EXPECT_NE(dynamic_cast<DriftRegimeSettings*>(hairpin->RegimeSettings()), nullptr);

  auto muscle = AssetDatabase::Current().Find<CarPreset>("Muscle");
  ASSERT_TRUE(muscle);
  EXPECT_EQ(muscle->CarCaption(), "Bruiser V8");
  EXPECT_EQ(muscle->GetPrice(), 8000);
  EXPECT_FLOAT_EQ(muscle->GetPower(), 500);
  EXPECT_FLOAT_EQ(muscle->GetMass(), 1700);
  EXPECT_FLOAT_EQ(muscle->GetControl(), 28);
  EXPECT_EQ(muscle->CarTemplate().config.DriveType, DriveType::RWD);
  // The curve gives a share of the full torque, and its value is computed, hence the tolerance in
  // place of an exact comparison.
  EXPECT_NEAR(muscle->CarTemplate().config.MotorTorqueFromRpmCurve.Evaluate(3200), 1.0f, 1e-4f);

  const LayerSettings* layers = B::LayerSettings();
  EXPECT_TRUE(MaskExtentions::LayerInMask(layers->BrakingGroundMask(), PhysicsLayers::Grass));
  EXPECT_TRUE(MaskExtentions::LayerInMask(layers->BrakingGroundMask(), PhysicsLayers::Gravel));
  EXPECT_FALSE(MaskExtentions::LayerInMask(layers->BrakingGroundMask(), PhysicsLayers::Road));
  EXPECT_TRUE(MaskExtentions::LayerInMask(layers->RoadMask(), PhysicsLayers::Road));

  const MultiplayerSettings* mp = B::MultiplayerSettings();
  EXPECT_GE(mp->Servers().size(), 2u);
  EXPECT_EQ(mp->Servers()[0].ServerToken(), "eu");
  EXPECT_EQ(mp->ShowNickNameCode(), engine::KeyCode::Tab);
}

// One way to break the content, with the fault it must cause. The change gets the fixture, so it
// edits that test's copy of the files. The field is a path such as m_Servers[1].m_ServerToken,
// with indexes from zero, and is empty when the fault concerns the whole file.
struct BadCase {
  const char* what;
  std::function<void(ContentFixture&)> change;
  const char* file;
  const char* field;
  const char* message;
};

// The parameter is an index into Cases(), not the case itself.
class BadContent : public ContentFixture, public ::testing::WithParamInterface<int> {};

// Each change breaks one thing; the report names file, field and fault.
const std::vector<BadCase>& Cases() {
  // Built once and shared by the parameterised tests. The lambdas capture nothing and work on the
  // fixture passed to them, so no state is carried from one test to the next.
  static const std::vector<BadCase> cases = {
      {"malformed JSON", [](ContentFixture& f) { f.WriteText("cars/Hatch.json", "{\"type\": \"CarPreset\", "); },
       "cars/Hatch.json", "", "malformed JSON"},
      {"missing required field",
       [](ContentFixture& f) {
         // Set() can only assign a top-level field. Removing a field or changing a nested one
         // takes a read, an edit and a write of the whole file.
         auto j = f.Read("trackpresets/Coastline.json");
         j.erase("m_SceneName");
         f.Write("trackpresets/Coastline.json", j);
       },
       "trackpresets/Coastline.json", "m_SceneName", "required field is missing"},
      {"wrong type", [](ContentFixture& f) { f.Set("trackpresets/Coastline.json", "m_LapsCount", "three"); },
       "trackpresets/Coastline.json", "m_LapsCount", "must be a whole number, not a string"},
      {"missing reference", [](ContentFixture& f) { f.Set("trackpresets/Coastline.json", "m_RegimeSettings", "Rally"); },
       "trackpresets/Coastline.json", "m_RegimeSettings", "references missing asset \"Rally\""},
      {"reference of the wrong kind",
       [](ContentFixture& f) { f.Set("trackpresets/Coastline.json", "m_RegimeSettings", "Coupe"); },
       "trackpresets/Coastline.json", "m_RegimeSettings", "\"Coupe\" is a CarPreset, not a RegimeSettings"},
      {"missing reference in a list",
       [](ContentFixture& f) { f.Set("regimes/RaceRegime.json", "m_AvailableCars", {"Hatch", "Limo"}); },
       "regimes/RaceRegime.json", "m_AvailableCars[1]", "references missing asset \"Limo\""},
      {"duplicate asset name across cars and tracks",
       [](ContentFixture& f) { f.Write("trackpresets/Coupe.json", f.Read("trackpresets/Coastline.json")); },
       "trackpresets/Coupe.json", "", "asset name \"Coupe\" is already used by cars/Coupe.json"},
      {"duplicate car caption", [](ContentFixture& f) { f.Set("cars/Roadster.json", "m_CarCaption", "Vanta Coupe"); },
       "cars/Roadster.json", "m_CarCaption", "caption \"Vanta Coupe\" is already used by cars/Coupe.json"},
      {"unknown type", [](ContentFixture& f) { f.Set("cars/Hatch.json", "type", "Truck"); }, "cars/Hatch.json", "type",
       "unknown asset type \"Truck\""},
      {"value out of range",
       [](ContentFixture& f) {
         // Index 1 is the second colour, and the report must give the same path back, with the
         // list index and the inner field name.
         auto j = f.Read("cars/Hatch.json");
         j["m_AvailibleColors"][1]["m_Smoothness"] = 1.5;
         f.Write("cars/Hatch.json", j);
       },
       "cars/Hatch.json", "m_AvailibleColors[1].m_Smoothness", "must be between 0 and 1"},
      {"bad nested field",
       [](ContentFixture& f) {
         auto j = f.Read("cars/GT.json");
         j["m_CarTemplate"]["config"]["DriveType"] = "4WD";
         f.Write("cars/GT.json", j);
       },
       "cars/GT.json", "m_CarTemplate.config.DriveType", "must be one of \"AWD\", \"FWD\", \"RWD\""},
      {"money lock without a price",
       [](ContentFixture& f) {
         // The price is erased, not set to zero, so the fault is the one for a missing field and
         // not one for a bad value.
         auto j = f.Read("cars/Roadster.json");
         j.erase("Price");
         f.Write("cars/Roadster.json", j);
       },
       "cars/Roadster.json", "Price", "required field is missing"},
      {"empty server token",
       [](ContentFixture& f) {
         auto j = f.Read("settings/MultiplayerSettings.json");
         j["m_Servers"][1]["m_ServerToken"] = "";
         f.Write("settings/MultiplayerSettings.json", j);
       },
       "settings/MultiplayerSettings.json", "m_Servers[1].m_ServerToken", "must not be empty"},
      {"unknown key", [](ContentFixture& f) { f.Set("settings/MultiplayerSettings.json", "m_ShowNickNameCode", "Tabb"); },
       "settings/MultiplayerSettings.json", "m_ShowNickNameCode", "unknown key \"Tabb\""},
      {"unknown layer", [](ContentFixture& f) { f.Set("settings/LayerSettings.json", "m_BrakingGroundMask", {"Lava"}); },
       "settings/LayerSettings.json", "m_BrakingGroundMask[0]", "unknown layer \"Lava\""},
      {"missing root", [](ContentFixture& f) { f.Remove("Settings.json"); }, "Settings.json", "",
       "root asset \"Settings\" is missing"},
  };
  return cases;
}

TEST_P(BadContent, IsAFaultNamingFileFieldAndWhatIsWrong) {
  const BadCase& c = Cases()[static_cast<std::size_t>(GetParam())];
  // The files must be changed before the check reads them. One break may cause further faults in
  // assets that refer to the broken one, so the test looks for the expected fault and does not
  // count them.
  c.change(*this);
  AssetDatabase scratch;
  const ContentReport report = CheckContent(m_Dir, scratch);
  EXPECT_TRUE(HasFault(report, c.file, c.field, c.message)) << c.what << ":\n" << Faults(report);
}

// Range() leaves out its end, so this runs indexes 0 to 15, one for each of the 16 cases. A case
// added to the list runs only if this bound grows with it.
INSTANTIATE_TEST_SUITE_P(Cases, BadContent, ::testing::Range(0, 16));

TEST_F(ContentFixture, EveryFaultIsCollectedAndUnknownFieldsOnlyWarn) {
  Set("cars/Hatch.json", "m_Colour", "red");  // unknown: a warning
  AssetDatabase clean;
  ContentReport report = CheckContent(m_Dir, clean);
  EXPECT_TRUE(report.Ok()) << Faults(report);
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_EQ(report.warnings[0].ToString(), "cars/Hatch.json: m_Colour: unknown field, ignored");

  // Three files are broken in different ways: a number out of range, a wrong type, and text that
  // does not parse. Getting all three back shows that loading goes on after a fault, even after a
  // file that cannot be read as JSON.
  Set("trackpresets/DriftPark.json", "m_AIsCount", -1);
  Set("cars/Coupe.json", "m_CarCaption", 7);
  WriteText("regimes/Broken.json", "not json");
  AssetDatabase broken;
  report = CheckContent(m_Dir, broken);
  EXPECT_EQ(report.faults.size(), 3u) << Faults(report);
  EXPECT_TRUE(HasFault(report, "trackpresets/DriftPark.json", "m_AIsCount", "must be between 0 and 31, not -1"));
  EXPECT_TRUE(HasFault(report, "cars/Coupe.json", "m_CarCaption", "must be a string"));
  EXPECT_TRUE(HasFault(report, "regimes/Broken.json", "", "malformed JSON"));
}

TEST_F(ContentFixture, TrackGeometryFolderIsNotReadAsSettings) {
  // The text has no type field, and still no fault is reported and no asset of that name is
  // stored, so the loader passes over this folder. The track settings are in trackpresets.
  WriteText("tracks/CoastlineCircuit.json", "{\"borders\": []}");
  AssetDatabase scratch;
  const ContentReport report = CheckContent(m_Dir, scratch);
  EXPECT_TRUE(report.Ok()) << Faults(report);
  EXPECT_FALSE(scratch.FindAsset("CoastlineCircuit"));
}

TEST_F(ContentFixture, MissingRootAnswersNoneLogsOnceAndRetries) {
  // The root is read before it is removed so that the same content can be written back later.
  const nlohmann::json root = Read("Settings.json");
  Remove("Settings.json");
  LogCapture log;
  EXPECT_EQ(B::Settings(), nullptr);
  EXPECT_EQ(B::GameSettings(), nullptr);
  EXPECT_EQ(B::MultiplayerSettings(), nullptr);
  // Three reads failed above, yet the message must appear once. Lines with other texts or levels
  // are not counted.
  int rootErrors = 0;
  for (const auto& line : log.Lines())
    if (line.level == LogLevel::Error && line.text.find("Settings asset \"Settings\" not found") != std::string::npos)
      ++rootErrors;
  EXPECT_EQ(rootErrors, 1);

  // Nothing is reset in between, so a failed load must not be remembered as the final answer.
  Write("Settings.json", root);  // the next read tries again
  EXPECT_NE(B::Settings(), nullptr);
  EXPECT_NE(B::GameSettings(), nullptr);
}

TEST_F(ContentFixture, PresetListsDropDeletedAssetsInPlace) {
  GameSettings* game = B::GameSettings();
  RegimeSettings* race = game->RaceRegimeSettings();
  // Bound before the deletion, so that the address check below can tell a list cleaned in place
  // from a new one.
  auto& cars = race->AvailableCars();
  ASSERT_EQ(cars.size(), 5u);
  ASSERT_TRUE(AssetDatabase::Current().Delete("Roadster"));
  auto& again = race->AvailableCars();
  EXPECT_EQ(&again, &cars);  // the same list object, cleaned
  std::vector<std::string> names;
  for (const auto& c : again) names.push_back(c->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Hatch", "Coupe", "Muscle", "GT"}));

  // One deletion must show in each list that held the track: the game's goes from 4 to 3. The
  // multiplayer car list has 4 entries after the loss of Roadster above.
  AssetDatabase::Current().Delete("HairpinValley");
  EXPECT_EQ(game->Tracks().size(), 3u);
  EXPECT_EQ(B::MultiplayerSettings()->AvailableTracksForMultiplayer().size(), 2u);
  EXPECT_EQ(B::MultiplayerSettings()->AvailableCarsForMultiplayer().size(), 4u);

  // Adding cleans too: a reference to a deleted asset never stays in the list.
  AssetRef<CarPreset> gone;
  {
    // The preset is alive while it is added and loses this owner at the end of the block. The
    // references in gone and in the list do not keep it there, so the count below is still 4.
    auto temp = std::make_shared<CarPreset>();
    gone = temp;
    race->AddAvailableCar(gone);
  }
  EXPECT_EQ(race->AvailableCars().size(), 4u);
  // Hatch is already the first entry, and adding it puts it at the end, where GT was.
  race->AddAvailableCar(AssetDatabase::Current().Find<CarPreset>("Hatch"));
  EXPECT_EQ(race->AvailableCars().back()->name(), "Hatch");
}

TEST_F(ContentFixture, EachContextLoadsItsOwnSettings) {
  GameSettings* mine = B::GameSettings();
  engine::GameContext other;
  // Declared after the context it refers to, so it ends first and the fixture's context is current
  // again before the other one is destroyed.
  engine::ContextScope scope(other);
  GameSettings* theirs = B::GameSettings();
  ASSERT_NE(theirs, nullptr);
  EXPECT_NE(theirs, mine);
  // Deletes from the current context, the second one. Its track list falls to 3, while the list
  // loaded earlier for the fixture's context keeps 4.
  AssetDatabase::Current().Delete("Coastline");
  EXPECT_EQ(theirs->Tracks().size(), 3u);
  EXPECT_EQ(mine->Tracks().size(), 4u);
}

}  // namespace
