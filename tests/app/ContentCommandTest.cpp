// Runs the built `countersteer content` on the shipped content and on a broken copy.

#include "app/CommandRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

CommandRun Countersteer(const std::string& args) { return RunCountersteer(args); }

TEST(ContentCommand, ListsTheShippedTracksAndCars) {
  const CommandRun run = Countersteer("content");
  EXPECT_EQ(run.code, 0) << run.all();
  // Looks for each text anywhere in stdout and stderr joined, so neither the order of the rows nor
  // the column layout is fixed by this test.
  for (const char* text : {"Tracks", "Coastline", "HairpinValley", "buy for 5000", "complete DriftPark", "Cars",
                           "Kestrel Hatch", "Bruiser V8", "8000", "complete HairpinValley"})
    EXPECT_NE(run.all().find(text), std::string::npos) << text << "\n" << run.all();
}

TEST(ContentCommand, FaultsExitTwoWithOneLineEach) {
  // The process id keeps test processes running side by side out of each other's folders, and each
  // test has its own prefix.
  const fs::path dir = fs::temp_directory_path() / ("cs-content-cmd-" + std::to_string(::getpid()));
  // Process ids come round again, and fs::copy throws on files that already exist, so a leftover
  // folder has to go first.
  fs::remove_all(dir);
  fs::copy(COUNTERSTEER_CONTENT_DIR, dir, fs::copy_options::recursive);
  // The stream is a temporary that closes at the end of the statement, so the broken text is on
  // disk before the command starts.
  std::ofstream(dir / "cars" / "Hatch.json") << "{ broken";
  // This preset is well-formed; its fault is the file name. Asset names are unique across folders,
  // and cars/Coupe.json already holds "Coupe".
  std::ofstream(dir / "trackpresets" / "Coupe.json") << R"({"type": "TrackPreset", "m_TrackName": "X",
      "m_SceneName": "X", "m_LapsCount": 1, "m_AIsCount": 0, "m_RegimeSettings": "RaceRegime"})";
  const CommandRun run = Countersteer("content --dir " + dir.string());
  // The run has kept all its output, so the copy can go before the checks and does not stay behind
  // when one of them fails.
  fs::remove_all(dir);
  EXPECT_EQ(run.code, 2) << run.all();
  EXPECT_NE(run.all().find("error: cars/Hatch.json: malformed JSON"), std::string::npos) << run.all();
  EXPECT_NE(run.all().find("error: trackpresets/Coupe.json: asset name \"Coupe\" is already used by cars/Coupe.json"),
            std::string::npos)
      << run.all();
  // A follow-on fault: the unreadable Hatch.json yields no asset, so whatever refers to "Hatch" is
  // reported too.
  EXPECT_NE(run.all().find("references missing asset \"Hatch\""), std::string::npos) << run.all();
  EXPECT_EQ(run.all().find("Tracks\n"), std::string::npos);  // no table for bad content
}

TEST(ContentCommand, TrackFilesAreCheckedToo) {
  const fs::path dir = fs::temp_directory_path() / ("cs-content-tracks-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::copy(COUNTERSTEER_CONTENT_DIR, dir, fs::copy_options::recursive);
  // The missing track is reported against the preset whose m_SceneName asks for it, since there is
  // no track file left to name.
  fs::remove(dir / "tracks" / "HairpinValley.json");
  std::ofstream(dir / "tracks" / "DriftPark.json") << "{ not a track";
  const CommandRun run = Countersteer("content --dir " + dir.string());
  fs::remove_all(dir);
  EXPECT_EQ(run.code, 2) << run.all();
  EXPECT_NE(run.all().find("error: trackpresets/HairpinValley.json: m_SceneName: scene \"HairpinValley\" has no track "
                         "file tracks/HairpinValley.json"),
            std::string::npos)
      << run.all();
  // Only the start of the line is compared, which leaves the wording of the parser's complaint
  // open.
  EXPECT_NE(run.all().find("error: tracks/DriftPark.json: "), std::string::npos) << run.all();
}

TEST(ContentCommand, RoomsNeedAStartPositionPerPlayerOnEveryMultiplayerTrack) {
  const fs::path dir = fs::temp_directory_path() / ("cs-content-room-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::copy(COUNTERSTEER_CONTENT_DIR, dir, fs::copy_options::recursive);
  const fs::path settings = dir / "settings" / "MultiplayerSettings.json";
  std::string text;
  {
    // The inner block closes the reader before the same file is opened for writing below.
    std::ifstream in(settings);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string key = "\"m_MaxPlayersInRoom\": 8";
  // Stops here if the shipped settings no longer spell the limit this way; replacing at npos would
  // throw instead of giving a readable failure.
  ASSERT_NE(text.find(key), std::string::npos);
  // One more than the 8 start positions of DriftPark is the smallest limit that breaks the rule.
  text.replace(text.find(key), key.size(), "\"m_MaxPlayersInRoom\": 9");
  std::ofstream(settings) << text;
  const CommandRun run = Countersteer("content --dir " + dir.string());
  fs::remove_all(dir);
  EXPECT_EQ(run.code, 2) << run.all();
  EXPECT_NE(run.all().find("error: settings/MultiplayerSettings.json: m_MaxPlayersInRoom: a room holds 9 players but "
                           "track \"DriftPark\" has 8 start positions"),
            std::string::npos)
      << run.all();
}

TEST(ContentCommand, MissingFolderAndHelp) {
  CommandRun run = Countersteer("content --dir /nonexistent/content");
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.all().find("content folder not found"), std::string::npos) << run.all();
  run = Countersteer("content --help");
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.all().find("--dir"), std::string::npos) << run.all();
}

}  // namespace

namespace {

// The zones suggested for the shipped circuit are the one its designer set by hand (the harbour
// corner, about 80 km/h), as JSON a track file takes.
TEST(ContentCommand, SuggestsZonesAsJsonForATracksCorners) {
  const CommandRun run = RunCountersteer("content --suggest-zones Coastline");
  // Must stop on failure, because parsing output that is not JSON would throw on the next line.
  ASSERT_EQ(run.code, 0) << run.all();
  // Parses stdout alone: the JSON goes there and the summary line to stderr, so the output can be
  // saved as it is.
  const auto zones = nlohmann::json::parse(run.out).at("speedLimitZones");
  ASSERT_EQ(zones.size(), 1u) << run.out;
  // The limit is worked out from the corner's shape, so anything from 75 to 85 km/h agrees with
  // the hand-set 80.
  EXPECT_NEAR(zones[0].at("limit").get<double>(), 80.0, 5.0) << run.out;
  EXPECT_EQ(zones[0].at("polygon").size(), 4u);
  EXPECT_TRUE(zones[0].at("brake").get<bool>());
  EXPECT_NE(run.err.find("1 zone(s)"), std::string::npos) << run.err;

  const CommandRun unknown = RunCountersteer("content --suggest-zones NoSuchTrack");
  EXPECT_EQ(unknown.code, 2) << unknown.all();
  EXPECT_NE(unknown.err.find("no track \"NoSuchTrack\""), std::string::npos) << unknown.err;
}

TEST(ContentCommand, PreviewWritesAPicture) {
  const fs::path png = fs::temp_directory_path() / ("cs-preview-" + std::to_string(::getpid()) + ".png");
  const CommandRun run = RunCountersteer("content --preview HairpinValley " + png.string());
  ASSERT_EQ(run.code, 0) << run.all();
  std::ifstream in(png, std::ios::binary);
  // Filled with zeros beforehand, so a missing or shorter file fails the comparison with the eight
  // signature bytes that open every PNG.
  std::string head(8, '\0');
  in.read(head.data(), 8);
  EXPECT_EQ(head, std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_GT(fs::file_size(png), 10000u);  // a drawing, not an empty frame
  fs::remove(png);
}

}  // namespace
