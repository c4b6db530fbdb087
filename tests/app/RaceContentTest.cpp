// What `countersteer race` makes of content faults: a fault in the track it races stops it
// (exit 2), a fault in another track is a warning, and a track preset left out of m_Tracks is
// named as such with where to list it.

#include "app/CommandRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Gives each test its own copy of the content to damage and an empty profile folder. The path
// depends on the process id alone, so the tests of one process use the same folder one after
// another, and SetUp() clears it each time.
class RaceContent : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("cs-race-content-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "home");
    fs::copy(COUNTERSTEER_CONTENT_DIR, root / "content", fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(root); }

  // Reads a content file, lets the caller change the parsed document and writes it back. The
  // parameter is a plain function pointer, so only lambdas without captures fit. The inner block
  // closes the input before the same file is opened for writing, which empties it.
  void Edit(const std::string& file, void (*edit)(nlohmann::json&)) const {
    nlohmann::json doc;
    {
      std::ifstream in(root / "content" / file);
      doc = nlohmann::json::parse(in);
    }
    edit(doc);
    std::ofstream(root / "content" / file) << doc.dump(1);
  }
  CommandRun Race(const std::string& args) const {
    return RunCountersteer("race --json --seed 3 --content " + (root / "content").string() + " " + args,
                           "XDG_DATA_HOME=" + (root / "home").string());
  }

  fs::path root;
};

TEST_F(RaceContent, AFaultStopsOnlyTheRaceThatUsesTheTrack) {
  // The misspelt layer name is the fault. The same text has to come back twice: as a warning when
  // Coastline races and as an error when DriftPark does.
  Edit("tracks/DriftPark.json", [](nlohmann::json& d) { d["ground"]["areas"][0]["layer"] = "Raod"; });
  const CommandRun other = Race("--track Coastline");
  EXPECT_EQ(other.code, 0) << other.all();
  EXPECT_NE(other.err.find("warning: tracks/DriftPark.json: ground.areas[0].layer: unknown layer \"Raod\""),
            std::string::npos)
      << other.err;
  const CommandRun same = Race("--track DriftPark");
  EXPECT_EQ(same.code, 2) << same.all();
  EXPECT_NE(same.err.find("error: tracks/DriftPark.json: ground.areas[0].layer: unknown layer \"Raod\""),
            std::string::npos)
      << same.err;
}

TEST_F(RaceContent, APresetMissingFromTheTrackListSaysWhereToListIt) {
  // The entry is removed by its index, so this relies on HairpinDrift being fourth in the shipped
  // list. The preset file itself stays, which is what the message has to notice.
  Edit("settings/GameSettings.json", [](nlohmann::json& d) { d["m_Tracks"].erase(3); });  // HairpinDrift
  const CommandRun run = Race("--track HairpinDrift");
  EXPECT_EQ(run.code, 2) << run.all();
  EXPECT_NE(run.err.find("track preset \"HairpinDrift\" (trackpresets/HairpinDrift.json) exists but is not listed in "
                         "m_Tracks of settings/GameSettings.json"),
            std::string::npos)
      << run.err;
}

TEST_F(RaceContent, OnlineATrackMissingFromTheMultiplayerListSaysWhereToListIt) {
  // This also goes by index: HairpinValley has to be the third entry of the shipped list.
  Edit("settings/MultiplayerSettings.json",
       [](nlohmann::json& d) { d["m_AvailableTracksForMultiplayer"].erase(2); });  // HairpinValley
  // Race() always runs the race command, so the online command is put together here with the same
  // content and profile folders.
  const CommandRun run = RunCountersteer("online --track HairpinValley --content " + (root / "content").string(),
                                         "XDG_DATA_HOME=" + (root / "home").string());
  EXPECT_EQ(run.code, 2) << run.all();
  EXPECT_NE(run.err.find("track preset \"HairpinValley\" (trackpresets/HairpinValley.json) exists but is not listed "
                         "in m_AvailableTracksForMultiplayer of settings/MultiplayerSettings.json"),
            std::string::npos)
      << run.err;
}

}  // namespace

namespace {

// The worked example of content/README.md: the shipped content with examples/PocketOval added
// and listed checks clean and races to the end.
TEST_F(RaceContent, TheWorkedExampleTrackChecksCleanAndRaces) {
  // The example sits in a folder beside the content and has the same layout, so copying it over
  // the test's content merges the two. Without overwrite_existing a file present in both would
  // make the copy throw.
  fs::copy(fs::path(COUNTERSTEER_CONTENT_DIR).parent_path() / "examples" / "PocketOval", root / "content",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // The check runs once before the track is listed: that is worth a warning, but the exit code
  // stays 0.
  const CommandRun unlisted = RunCountersteer("content --dir " + (root / "content").string());
  EXPECT_EQ(unlisted.code, 0) << unlisted.all();
  EXPECT_NE(unlisted.err.find("warning: trackpresets/PocketOval.json: track preset \"PocketOval\" is listed neither"),
            std::string::npos)
      << unlisted.err;

  Edit("settings/GameSettings.json", [](nlohmann::json& d) { d["m_Tracks"].push_back("PocketOval"); });
  const CommandRun checked = RunCountersteer("content --dir " + (root / "content").string());
  EXPECT_EQ(checked.code, 0) << checked.all();
  // Exit code 0 also goes with warnings, as the first check showed, so only an empty error stream
  // proves that none is left.
  EXPECT_EQ(checked.err, "") << checked.err;
  const CommandRun run = Race("--track PocketOval");
  ASSERT_EQ(run.code, 0) << run.all();
  const nlohmann::json result = nlohmann::json::parse(run.out);  // a range-for would free it before the loop
  for (const auto& car : result.at("cars")) {
    EXPECT_EQ(car.at("status"), "finished") << car.dump();
    EXPECT_EQ(car.at("laps"), 2) << car.dump();
  }
}

}  // namespace
