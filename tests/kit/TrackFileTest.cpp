/*
 * Tests the path of a track from disk to a usable route: a scene name becomes a file path, the
 * file's text is parsed into a track or an error, and the track is then checked. The shipped
 * tracks must come through all of it, while bad names, malformed JSON, oversized input and
 * randomly damaged text must end in a message that names the file or scene. A parse result holds
 * either a Track or an Error worth reading, so the tests look at Track before using it.
 */
#include "platform/kit/TrackCheck.h"
#include "platform/kit/TrackFile.h"
#include "platform/kit/WaypointCircuit.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const std::filesystem::path kContent = COUNTERSTEER_CONTENT_DIR;

TEST(TrackFile, EveryShippedTrackLoadsAndPassesItsChecks) {
  const char* scenes[] = {"CoastlineCircuit", "HairpinValley", "DriftPark"};
  for (const char* scene : scenes) {
    const auto path = kit::TrackFilePath(kContent, scene);
    const auto loaded = kit::LoadTrackFile(path);
    // An ASSERT rather than an EXPECT, since the lines below dereference Track and must not run
    // without one.
    ASSERT_TRUE(loaded.Track) << loaded.Error;
    EXPECT_EQ(loaded.Track->SceneName, scene);
    EXPECT_GE(loaded.Track->StartPositions.size(), 8u) << scene;
    EXPECT_TRUE(kit::CheckTrackFile(path).empty()) << kit::CheckTrackFile(path).front();
  }
  EXPECT_TRUE(kit::CheckTrackFolder(kit::TrackFolder(kContent)).empty());
}

TEST(TrackFile, ShippedLayoutsHaveTheirCharacter) {
  auto length = [](const char* scene) {
    const auto loaded = kit::LoadTrackFile(kit::TrackFilePath(kContent, scene));
    return kit::WaypointCircuit(loaded.Track->Waypoints).Length();
  };
  // Loose bounds in metres leave room to edit a layout without touching this test.
  EXPECT_GT(length("CoastlineCircuit"), 2000.0f);
  EXPECT_LT(length("CoastlineCircuit"), 3000.0f);
  EXPECT_GT(length("HairpinValley"), 800.0f);
  EXPECT_GT(length("DriftPark"), 800.0f);
}

TEST(TrackFile, WritesWhatItReads) {
  const auto loaded = kit::LoadTrackFile(kit::TrackFilePath(kContent, "HairpinValley"));
  ASSERT_TRUE(loaded.Track);
  // Writes the loaded track out as JSON and parses that text again. The comparison is by element
  // counts, so a changed coordinate shows up here only if it makes CheckTrack report a fault.
  const auto again = kit::ParseTrack(kit::TrackToJson(*loaded.Track), "copy.json");
  ASSERT_TRUE(again.Track) << again.Error;
  EXPECT_EQ(again.Track->Waypoints.size(), loaded.Track->Waypoints.size());
  EXPECT_EQ(again.Track->Objects.size(), loaded.Track->Objects.size());
  EXPECT_EQ(again.Track->SpeedLimitZones.size(), loaded.Track->SpeedLimitZones.size());
  EXPECT_EQ(again.Track->GroundAreas.size(), loaded.Track->GroundAreas.size());
  EXPECT_TRUE(kit::CheckTrack(*again.Track, "copy.json").empty());
}

TEST(TrackFile, FormatFaultsNameTheFileAndThePlace) {
  struct Case {
    const char* json;
    const char* expected;
  } cases[] = {
      {"{not json", "bad.json: not valid JSON"},
      {"[]", "bad.json: expected an object at the top"},
      {R"({"borders": []})", "bad.json: missing \"sceneName\""},
      {R"({"sceneName": "X", "borders": [], "waypoints": [[0, 0], [1]], "startPositions": [],
          "finishLine": {"from": [0, 0], "to": [1, 0]}})",
       "bad.json: waypoints[1]: expected a point [x, z]"},
      {R"({"sceneName": "X", "borders": [{"role": "middle", "points": []}], "waypoints": []})",
       "bad.json: borders[0].role: role must be"},
      {R"({"sceneName": "X", "borders": [], "waypoints": [], "startPositions": [{"heading": 0}]})",
       "bad.json: startPositions[0]: missing \"position\""},
  };
  // The last two cases also leave out keys such as finishLine, yet expect the fault in the borders
  // or start positions, so that fault has to be reported even when later parts are absent.
  for (const auto& c : cases) {
    const auto result = kit::ParseTrack(c.json, "bad.json");
    EXPECT_FALSE(result.Track) << c.json;
    EXPECT_NE(result.Error.find(c.expected), std::string::npos) << result.Error;
  }
  const auto missing = kit::LoadTrackFile("/nonexistent/NoSuchTrack.json");
  EXPECT_FALSE(missing.Track);
  EXPECT_NE(missing.Error.find("NoSuchTrack.json: cannot be read"), std::string::npos);
}

}  // namespace

namespace {

TEST(TrackFile, OnlyPlainSceneNamesNameAFile) {
  EXPECT_FALSE(kit::TrackFilePath("/c", "HairpinValley").empty());
  // An empty path is how a name is refused. Separators, dots and the empty name all count as not
  // plain, which keeps a scene name from reaching outside the track folder.
  for (const char* bad : {"", "../secret", "a/b", "x.json", "a\\b"}) EXPECT_TRUE(kit::TrackFilePath("/c", bad).empty()) << bad;
}

}  // namespace

namespace {

TEST(TrackFile, EveryTrackSceneNeedsATrackFile) {
  EXPECT_TRUE(kit::CheckTrackScenes(COUNTERSTEER_CONTENT_DIR, {"CoastlineCircuit", "HairpinValley", "DriftPark"}).empty());
  const auto faults = kit::CheckTrackScenes(COUNTERSTEER_CONTENT_DIR, {"HairpinValley", "Moonbase", "../x"});
  // HairpinValley adds no fault, and the other two come back in the order they were asked for. The
  // ASSERT guards the indexing below.
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_NE(faults[0].find("Moonbase.json: missing: track scene \"Moonbase\" has no track file"), std::string::npos);
  EXPECT_NE(faults[1].find("\"../x\" is not a plain scene name"), std::string::npos);
}

}  // namespace

namespace {

TEST(TrackFile, AbsurdCoordinatesAreAFormatFault) {
  // 1e30 is valid JSON and fits a float, so only the range rule can reject it, and it does so
  // while parsing, before CheckTrack is involved.
  const auto result = kit::ParseTrack(
      R"({"sceneName": "X", "borders": [], "waypoints": [[0, 0], [1e30, 5], [3, 3]], "startPositions": [],
          "finishLine": {"from": [0, 0], "to": [1, 0]}})",
      "huge.json");
  EXPECT_FALSE(result.Track);
  EXPECT_NE(result.Error.find("huge.json: waypoints[1]: points must lie within 100 km"), std::string::npos) << result.Error;
}

// A file past the point or size limit is refused with the limit, before its geometry is read.
TEST(TrackFile, FilesBeyondTheLimitsAreRefused) {
  std::string wall;
  // The loop runs to i <= kMaxPoints, one point past the limit, and i % 1000 keeps each coordinate
  // well inside the allowed range so that only the count is at fault. The expected message spells
  // out the numbers, so it must change along with the limit.
  for (std::size_t i = 0; i <= kit::TrackFileLimits::kMaxPoints; ++i) wall += (i ? ",[" : "[") + std::to_string(i % 1000) + ",1]";
  const auto many = kit::ParseTrack(R"({"sceneName": "Many", "borders": [{"points": [)" + wall +
                                        R"(]}], "waypoints": [], "startPositions": [], "finishLine": {}})",
                                    "many.json");
  EXPECT_NE(many.Error.find("many.json: holds 250003 points; a track file may hold at most 250000"), std::string::npos)
      << many.Error;
  // One byte over the limit still prints as 16.0 MiB. The text is nothing but spaces, which is not
  // valid JSON, so the size has to be tested before parsing for this message to appear.
  const auto big = kit::ParseTrack(std::string(kit::TrackFileLimits::kMaxFileBytes + 1, ' '), "big.json");
  EXPECT_NE(big.Error.find("big.json: is 16.0 MiB; a track file may be at most 16 MiB"), std::string::npos) << big.Error;
}

TEST(TrackFile, VeryLongRoutesStayBounded) {
  // Waypoints far apart within the allowed range: the route is sampled more coarsely.
  const kit::WaypointCircuit circuit(std::vector<glm::vec2>{{-90000, -90000}, {90000, -90000}, {90000, 90000}, {-90000, 90000}});
  // The four sides of 180 km add up to 720 km, so 200,100 samples means a spacing of about 3.6 m.
  // Three sides alone would give 540 km, so the lower bound on length also needs the closing leg.
  EXPECT_LE(circuit.Samples().size(), 200100u);
  EXPECT_GT(circuit.Length(), 600000.0f);
}

}  // namespace

#include <fstream>
#include <random>
#include <sstream>

namespace {

TEST(TrackFile, DamagedFilesGiveFaultsNeverACrash) {
  std::ifstream in(kit::TrackFilePath(COUNTERSTEER_CONTENT_DIR, "HairpinValley"));
  std::stringstream text;
  text << in.rdbuf();
  const std::string original = text.str();
  // A fixed seed repeats the same damage on each run, though another standard library may map the
  // generator's numbers to different positions.
  std::mt19937 random(5);
  const char replacements[] = "0123456789-.,[]{}\"e ";
  int rejected = 0;
  for (int round = 0; round < 60; ++round) {
    std::string damaged = original;
    for (int k = 0; k < 3; ++k) {
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, damaged.size() - 1)(random);
      // sizeof counts the terminating null, so the last usable index is sizeof - 2: 19 for these
      // 20 characters.
      damaged[at] = replacements[std::uniform_int_distribution<int>(0, sizeof(replacements) - 2)(random)];
    }
    const auto loaded = kit::ParseTrack(damaged, "damaged.json");
    if (!loaded.Track) {
      EXPECT_EQ(loaded.Error.rfind("damaged.json: ", 0), 0u) << loaded.Error;
      ++rejected;
      continue;
    }
    // Some damage still parses, such as one digit swapped for another. The checks must then cope
    // with the odd geometry; they may report faults or none, but each fault has to begin with the
    // file name.
    const auto faults = kit::CheckTrack(*loaded.Track, "damaged.json");
    for (const auto& f : faults) EXPECT_EQ(f.rfind("damaged.json: ", 0), 0u) << f;
  }
  // Without at least one rejected round the error branch above would never have been exercised.
  EXPECT_GT(rejected, 0);
}

}  // namespace
