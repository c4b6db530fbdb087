// Broken content, each case made from a copy of the shipped content with one mistake, and the
// line the content check gives for it.

#include "scenes/ContentChecks.h"

#include "settings/AssetDatabase.h"
#include "settings/TrackPreset.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Spoils a private copy of the game's content and compares the content check's faults and warnings
// with the expected text. A test makes the copy, changes it through JSON edits, raw text or file
// operations, and hands its folder with a new asset database to the check. The table-driven test
// does this once per mistake, while the later ones cover checks limited to the tracks in use and a
// folder with many track files. The copy lives in one folder per process, so only one may exist at
// a time.
class ContentCopy {
 public:
  // The process id keeps test programs running side by side out of each other's folder. Clearing
  // the path first matters because a run that ended early may have left files under the same id.
  ContentCopy() : m_Dir(fs::temp_directory_path() / ("cs-content-checks-" + std::to_string(::getpid()))) {
    fs::remove_all(m_Dir);
    fs::copy(COUNTERSTEER_CONTENT_DIR, m_Dir, fs::copy_options::recursive);
  }
  ~ContentCopy() { fs::remove_all(m_Dir); }

  const fs::path& Dir() const { return m_Dir; }

  // Reads a JSON file of the copy, lets `edit` change it, writes it back.
  void Edit(const std::string& file, const std::function<void(json&)>& edit) const {
    json doc;
    {
      // The inner block closes the reader before the same path is opened for writing, which
      // truncates it.
      std::ifstream in(m_Dir / file);
      doc = json::parse(in);
    }
    edit(doc);
    // The temporary stream flushes and closes at the end of this statement, so a check run
    // afterwards reads the whole file.
    std::ofstream(m_Dir / file) << doc.dump(1);
  }
  // Takes the text as it is, which lets a case store JSON that does not parse; Edit could not
  // produce that.
  void Write(const std::string& file, const std::string& text) const { std::ofstream(m_Dir / file) << text; }

 private:
  fs::path m_Dir;
};

// One entry per line, used both for searching and for the failure messages. An empty list gives an
// empty string.
std::string Lines(const std::vector<GameBalance::ContentFault>& list) {
  std::string all;
  for (const auto& f : list) all += f.ToString() + "\n";
  return all;
}

enum class Kind { Fault, Warning };

struct Case {
  const char* name;
  std::function<void(const ContentCopy&)> spoil;
  Kind kind;
  const char* line;  // the start of the expected line, or a part of it
};

TEST(ContentChecks, ShippedContentHasNeitherFaultsNorWarnings) {
  GameBalance::AssetDatabase assets;
  const auto report = scenes::CheckGameContent(COUNTERSTEER_CONTENT_DIR, assets);
  EXPECT_TRUE(report.faults.empty()) << Lines(report.faults);
  EXPECT_TRUE(report.warnings.empty()) << Lines(report.warnings);
}

TEST(ContentChecks, EachMistakeGivesItsLine) {
  const Case cases[] = {
      {"more computer cars than the grid holds",
       [](const ContentCopy& c) { c.Edit("trackpresets/DriftPark.json", [](json& d) { d["m_AIsCount"] = 8; }); },
       Kind::Fault,
       "trackpresets/DriftPark.json: m_AIsCount: 8 computer cars and the player's need 9 start positions, but track "
       "file tracks/DriftPark.json has 8; at most 7 computer cars"},
      {"unknown ground layer",
       [](const ContentCopy& c) {
         c.Edit("tracks/DriftPark.json", [](json& d) { d["ground"]["areas"][1]["layer"] = "Gras"; });
       },
       Kind::Fault, "tracks/DriftPark.json: ground.areas[1].layer: unknown layer \"Gras\"; the layers are Default,"},
      {"three waypoints on a line, there and back",
       [](const ContentCopy& c) {
         // A lap is closed, so after 60, 80 and 100 on x = 0 the only way back to the first point
         // is along the same line.
         c.Edit("tracks/DriftPark.json", [](json& d) { d["waypoints"] = json::parse("[[0,60],[0,80],[0,100]]"); });
       },
       Kind::Fault, "tracks/DriftPark.json: the route turns back on itself near"},
      {"two waypoints swapped",
       [](const ContentCopy& c) {
         // The expected text stops after "the route ", so any complaint about this file's route
         // satisfies the case.
         c.Edit("tracks/HairpinValley.json", [](json& d) { std::swap(d["waypoints"][20], d["waypoints"][21]); });
       },
       Kind::Fault, "tracks/HairpinValley.json: the route "},
      {"a finish line crossed twice a lap",
       [](const ContentCopy& c) {
         // Pulling one end out to x = 400 makes the line long enough to meet the route a second
         // time.
         c.Edit("tracks/DriftPark.json", [](json& d) { d["finishLine"]["to"] = json::parse("[400, 89.79]"); });
       },
       Kind::Fault, "tracks/DriftPark.json: finishLine: the route crosses the finish line 2 times a lap"},
      {"a slot heading against the route",
       [](const ContentCopy& c) {
         c.Edit("tracks/CoastlineCircuit.json", [](json& d) { d["startPositions"][3]["heading"] = 180; });
       },
       Kind::Warning,
       "tracks/CoastlineCircuit.json: startPositions[3].heading: slot 3 faces 180 degrees but the route runs at 0"},
      {"the pole slot past the finish line",
       [](const ContentCopy& c) {
         c.Edit("tracks/CoastlineCircuit.json",
                [](json& d) { d["startPositions"][0]["position"] = json::parse("[-3.0, 160.0]"); });
       },
       Kind::Warning, "tracks/CoastlineCircuit.json: startPositions[0]: slot 0 lies 10.2 m past the finish line"},
      {"a track file that is a folder",
       [](const ContentCopy& c) {
         // The file has to go first, since a folder cannot be created under a name already taken.
         // The fault is reported against the preset that leads to the scene.
         fs::remove(c.Dir() / "tracks/DriftPark.json");
         fs::create_directory(c.Dir() / "tracks/DriftPark.json");
       },
       Kind::Fault,
       "trackpresets/DriftPark.json: m_SceneName: scene \"DriftPark\": tracks/DriftPark.json is a folder, not a "
       "track file"},
      {"a preset listed twice",
       [](const ContentCopy& c) {
         // The appended entry lands at index 4, behind the four listed tracks, and repeats the one
         // at index 0.
         c.Edit("settings/GameSettings.json", [](json& d) { d["m_Tracks"].push_back("Coastline"); });
       },
       Kind::Fault, "settings/GameSettings.json: m_Tracks[4]: \"Coastline\" is listed twice (also at [0])"},
      {"a car listed twice for online",
       [](const ContentCopy& c) {
         c.Edit("settings/MultiplayerSettings.json", [](json& d) { d["m_AvailableCarsForMultiplayer"].push_back("GT"); });
       },
       Kind::Fault, "settings/MultiplayerSettings.json: m_AvailableCarsForMultiplayer[5]: \"GT\" is listed twice"},
      {"two presets with one caption",
       [](const ContentCopy& c) {
         // The expected part begins after the file name and ends before the other preset's, so it
         // does not matter which of the two is reported.
         c.Edit("trackpresets/HairpinValley.json", [](json& d) { d["m_TrackName"] = "Drift Park"; });
       },
       Kind::Fault, "m_TrackName: caption \"Drift Park\" is already used by trackpresets/"},
      {"two asset files differing only in case",
       [](const ContentCopy& c) {
         // Needs a file system that tells upper from lower case; elsewhere both names mean one
         // file and copy_file throws.
         fs::copy_file(c.Dir() / "cars/Coupe.json", c.Dir() / "cars/coupe.json");
       },
       Kind::Fault, "asset name \"coupe\" differs only in case from \"Coupe\""},
      {"two track files differing only in case",
       [](const ContentCopy& c) {
         fs::copy_file(c.Dir() / "tracks/DriftPark.json", c.Dir() / "tracks/driftPark.json");
       },
       Kind::Fault, "tracks/driftPark.json: differs only in case from tracks/DriftPark.json"},
      {"a misspelt tag",
       [](const ContentCopy& c) {
         c.Edit("tracks/CoastlineCircuit.json", [](json& d) { d["objects"][0]["tag"] = "ResetCarTriger"; });
       },
       Kind::Warning,
       "tracks/CoastlineCircuit.json: objects[0].tag: nothing in the game reacts to the tag \"ResetCarTriger\""},
      {"a settings file with a syntax error",
       [](const ContentCopy& c) { c.Write("cars/Hatch.json", "{\n  \"type\": \"CarPreset\",\n  \"m_CarCaption\" \"x\"\n}"); },
       Kind::Fault, "cars/Hatch.json: malformed JSON: parse error at line 3, column 20"},
      {"a track file with a syntax error",
       [](const ContentCopy& c) { c.Write("tracks/DriftPark.json", "{\n \"sceneName\": \"DriftPark\",,\n}"); },
       Kind::Fault, "tracks/DriftPark.json: not valid JSON at line 2, column 27"},
      {"more waypoints than a track file may hold",
       [](const ContentCopy& c) {
         // The loop writes 10001 points, one above the limit, spaced 0.001 apart from 60 to 70 so
         // that neighbours still differ.
         c.Edit("tracks/DriftPark.json", [](json& d) {
           json many = json::array();
           for (int i = 0; i < 10001; ++i) many.push_back(json::array({0.0, 60.0 + i * 0.001}));
           d["waypoints"] = many;
         });
       },
       Kind::Fault, "tracks/DriftPark.json: waypoints: holds 10001 entries; a track file may hold at most 10000"},
  };
  // Each pass destroys its copy before the next one is built in the same folder, so mistakes do
  // not add up from case to case.
  for (const Case& c : cases) {
    ContentCopy copy;
    c.spoil(copy);
    GameBalance::AssetDatabase assets;
    const auto report = scenes::CheckGameContent(copy.Dir(), assets);
    // Only the list matching the expected kind is searched, so a mistake reported with the wrong
    // severity fails here.
    const std::string lines = Lines(c.kind == Kind::Fault ? report.faults : report.warnings);
    EXPECT_NE(lines.find(c.line), std::string::npos)
        << c.name << ": expected " << (c.kind == Kind::Fault ? "fault" : "warning") << " \"" << c.line << "\", got\n"
        << lines << "faults:\n" << Lines(report.faults);
    // A warning case must leave the content free of faults. A fault case is looser and may bring
    // further faults or warnings.
    if (c.kind == Kind::Warning) {
      EXPECT_TRUE(report.faults.empty()) << c.name << ":\n" << Lines(report.faults);
    }
  }
}

// A race on one track is not stopped by a fault in another: that is a warning for it, and the
// broken track is left out of the tracks it may build.
TEST(ContentChecks, FaultsOfTracksNotInUseAreWarnings) {
  ContentCopy copy;
  copy.Edit("tracks/DriftPark.json", [](json& d) { d["ground"]["defaultLayer"] = "Sand"; });
  GameBalance::AssetDatabase assets;
  // The predicate picks the presets in use by preset name, whereas the returned tracks are keyed
  // by scene name: preset Coastline goes with scene CoastlineCircuit.
  const auto checked = scenes::CheckContentForUse(
      copy.Dir(), assets, [](const GameBalance::TrackPreset& t) { return t.name() == "Coastline"; });
  EXPECT_TRUE(checked.report.faults.empty()) << Lines(checked.report.faults);
  EXPECT_NE(Lines(checked.report.warnings).find("tracks/DriftPark.json: ground.defaultLayer: unknown layer \"Sand\""),
            std::string::npos)
      << Lines(checked.report.warnings);
  EXPECT_EQ(checked.tracks.count("DriftPark"), 0u);
  EXPECT_EQ(checked.tracks.count("CoastlineCircuit"), 1u);

  // The same broken copy is judged again with DriftPark in use, which turns the warning into a
  // fault. A second database keeps this check apart from what the first one loaded.
  GameBalance::AssetDatabase again;
  const auto used = scenes::CheckContentForUse(
      copy.Dir(), again, [](const GameBalance::TrackPreset& t) { return t.name() == "DriftPark"; });
  EXPECT_NE(Lines(used.report.faults).find("unknown layer \"Sand\""), std::string::npos) << Lines(used.report.faults);
}

// More track files than reader threads, faults in some: every fault is found once, in file-name
// order, and only the sound files are handed back.
TEST(ContentChecks, ManyTrackFilesAreEachJudgedAndReportedInNameOrder) {
  ContentCopy copy;
  for (const char* name : {"Extra1", "Extra2", "Extra3", "Extra4", "Extra5", "Extra6"}) {
    const std::string file = std::string("tracks/") + name + ".json";
    fs::copy_file(copy.Dir() / "tracks/DriftPark.json", copy.Dir() / file);
    const bool broken = std::string(name) == "Extra2" || std::string(name) == "Extra5";
    copy.Edit(file, [&](json& d) {
      // Every copy starts as DriftPark, so each needs its own scene name to be counted separately
      // below.
      d["sceneName"] = name;
      if (broken) d["ground"]["defaultLayer"] = "Sand";
    });
  }
  GameBalance::AssetDatabase assets;
  // Without a predicate, faults in track files count as faults even though no preset was added for
  // the extra tracks.
  const auto checked = scenes::CheckContentForUse(copy.Dir(), assets);
  std::vector<std::string> faulted;
  for (const auto& f : checked.report.faults) faulted.push_back(f.file);
  // Comparing whole lists checks the order and also that neither file is reported twice.
  EXPECT_EQ(faulted, (std::vector<std::string>{"tracks/Extra2.json", "tracks/Extra5.json"})) << Lines(checked.report.faults);
  for (const char* scene : {"CoastlineCircuit", "DriftPark", "HairpinValley", "Extra1", "Extra3", "Extra4", "Extra6"})
    EXPECT_EQ(checked.tracks.count(scene), 1u) << scene;
  EXPECT_EQ(checked.tracks.count("Extra2"), 0u);
  EXPECT_EQ(checked.tracks.count("Extra5"), 0u);
}

}  // namespace
