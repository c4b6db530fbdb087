// Runs the built `countersteer race`: whole races on every shipped track, the same result for
// the same seed, the outputs, and the exit code 2 for bad choices and broken content.

#include "platform/engine/Prefs.h"
#include "platform/kit/data/PlayerProfile.h"

#include "app/CommandRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each test runs with its own player profile folder.
class RaceCommand : public ::testing::Test {
 protected:
  // The name joins the process id and the test's name, so neither test programs running at once
  // nor two tests of one program share a profile.
  fs::path home = fs::temp_directory_path() /
                  ("cs-race-cmd-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());

  // A folder left by an earlier process that had the same id would carry its unlocks into this
  // test, so it is removed before the new one is made.
  void SetUp() override {
    fs::remove_all(home);
    fs::create_directories(home);
  }
  void TearDown() override { fs::remove_all(home); }

  // The player has bought the locked race track and completed the drift park.
  void UnlockEverything() {
    // This is the database the command opens when XDG_DATA_HOME points at home, so the call
    // belongs before Race(). The local Prefs object is gone when the function returns, before the
    // child process starts. The value written is 0, and the test of all tracks expects that to be
    // enough to unlock HairpinValley.
    engine::Prefs prefs(home / "countersteer" / "default.db");
    prefs.SetInt(kit::PlayerProfile::BoughtKey("HairpinValley"), 0);
    prefs.SetInt(kit::PlayerProfile::CompletedKey("DriftPark"), 0);
  }

  // The variable sends the child process to this test's folder, so the profile of whoever runs the
  // tests is neither read nor changed.
  CommandRun Race(const std::string& args) { return RunCountersteer("race " + args, "XDG_DATA_HOME=" + home.string()); }
};

TEST_F(RaceCommand, EveryShippedTrackFinishesWithEveryCarFinished) {
  // With a fresh profile HairpinValley is refused as locked, and the loop below would stop there
  // with exit code 2.
  UnlockEverything();
  for (const char* track : {"Coastline", "HairpinValley", "DriftPark", "HairpinDrift"}) {
    const CommandRun run = Race(std::string("--json --seed 11 --track ") + track);
    // A failed run need not print JSON, and parsing other text throws. The assertion ends the test
    // first and shows what the command printed.
    ASSERT_EQ(run.code, 0) << track << "\n" << run.all();
    const auto result = nlohmann::json::parse(run.out);
    EXPECT_EQ(result["track"], track);
    EXPECT_EQ(result["seed"], 11);
    EXPECT_GT(result["race_seconds"].get<double>(), 30.0);
    ASSERT_GE(result["cars"].size(), 2u);
    // Counting up before each comparison demands that the cars are listed in order of place: 1, 2,
    // 3 and so on, with no gap and no shared place.
    int place = 0;
    for (const auto& car : result["cars"]) {
      EXPECT_EQ(car["place"], ++place);
      EXPECT_TRUE(car["finished"].get<bool>()) << track << ": " << car.dump();
      EXPECT_GT(car["total_time"].get<double>(), 0.0);
      EXPECT_GT(car["best_lap"].get<double>(), 0.0);
      for (const char* key : {"name", "car", "laps", "drift_points", "resets"}) EXPECT_TRUE(car.contains(key)) << key;
    }
    // One car may go through a drift race without scoring, so only the sum over the cars has to be
    // above zero.
    if (result["regime"] == "Drift") {
      double points = 0.0;
      for (const auto& car : result["cars"]) points += car["drift_points"].get<double>();
      EXPECT_GT(points, 0.0) << track;
    }
  }
}

TEST_F(RaceCommand, AHeadlessRaceNeverReachesTheBackEnd) {
  const CommandRun run = Race("--json --seed 7 --track DriftPark");
  ASSERT_EQ(run.code, 0) << run.all();
  // The profile database shows that the command did use this test's folder. Without that, the
  // missing backend.db checked next would prove nothing.
  EXPECT_TRUE(fs::exists(home / "countersteer" / "default.db"));
  EXPECT_FALSE(fs::exists(home / "countersteer" / "backend.db")) << "no embedded back-end was opened";
  EXPECT_EQ(run.all().find("backend"), std::string::npos) << run.all();
}

TEST_F(RaceCommand, SameSeedSameResultToTheLastDigit) {
  // Drops wall_seconds, the one field that may differ between two runs of a seed. The parser keeps
  // object keys sorted, so dump() gives equal text for equal values whatever order the command
  // printed them in.
  auto strip = [](std::string json) {
    auto parsed = nlohmann::json::parse(json);
    parsed.erase("wall_seconds");
    return parsed.dump();
  };
  const CommandRun a = Race("--json --seed 3 --track DriftPark");
  const CommandRun b = Race("--json --seed 3 --track DriftPark");
  ASSERT_EQ(a.code, 0) << a.all();
  EXPECT_EQ(strip(a.out), strip(b.out));
  // Another seed has to change the result, or the comparison above would also pass if the seed
  // were ignored.
  const CommandRun c = Race("--json --seed 4 --track DriftPark");
  EXPECT_NE(strip(a.out), strip(c.out));
}

TEST_F(RaceCommand, TheJsonSaysWhenTheProfileWasReset) {
  // This run has to come first: it makes the countersteer folder and the database that are
  // overwritten below, and an ofstream creates no folders.
  const CommandRun saved = Race("--json --seed 3 --track DriftPark");
  ASSERT_EQ(saved.code, 0) << saved.all();
  EXPECT_EQ(nlohmann::json::parse(saved.out)["profile"], "file");
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // next run opens the file.
  std::ofstream(home / "countersteer" / "default.db", std::ios::trunc) << "not a database: a crash left this";
  const CommandRun reset = Race("--json --seed 3 --track DriftPark");
  ASSERT_EQ(reset.code, 0) << reset.all();
  EXPECT_EQ(nlohmann::json::parse(reset.out)["profile"], "reset");
}

TEST_F(RaceCommand, InAPipeItPrintsChangesThenTheResultTable) {
  const CommandRun run = Race("--seed 2 --track DriftPark --color 1");
  ASSERT_EQ(run.code, 0) << run.all();
  EXPECT_NE(run.out.find("Racing on DriftPark (Drift) in the Hatch, seed 2"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("completed lap 1/2"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("finished lap 2/2"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Result: DriftPark (Drift), 2 laps"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("drift points"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("\x1b["), std::string::npos);  // no redrawing in a pipe

  // A finish line shows the car's own finishing time, the one of the result table.
  const std::string result = run.out.substr(run.out.find("Result:"));
  // Only the part before the table is read line by line. The table is kept apart in result, so a
  // time is never compared with the line it came from.
  std::istringstream lines(run.out.substr(0, run.out.find("Result:")));
  int finishes = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("finished lap") == std::string::npos) continue;
    ++finishes;
    // A line holds the time, two spaces, the name and then " (". In "12.34  Rival (Hatch) finished
    // lap 2/2" the time has 5 characters, the name starts at 7 and " (" stands at 12, so the
    // name's length is 12 - 5 - 2 = 5.
    const std::string time = line.substr(0, line.find("  "));
    const std::string name = line.substr(time.size() + 2, line.find(" (") - time.size() - 2);
    const std::size_t row = result.find(name);
    ASSERT_NE(row, std::string::npos) << name;
    // The search is cut to the one table row that starts at the name, so the same time in another
    // car's row does not count.
    EXPECT_NE(result.substr(row, result.find('\n', row) - row).find(time), std::string::npos) << line << "\n" << result;
  }
  // Without this the test would pass when no finish line was recognised and the loop had compared
  // nothing.
  EXPECT_GT(finishes, 0);
}

TEST_F(RaceCommand, BadChoicesExitTwoWithTheValidNames) {
  struct Case {
    std::string args;
    std::string message;
  };
  // UnlockEverything() is not called here, so HairpinValley and Muscle are still locked. Each
  // message is looked for as a part of the output, which is why some entries give only its
  // beginning or middle.
  for (const Case& c : {Case{"--track Nowhere", "unknown track \"Nowhere\"; valid tracks: Coastline, DriftPark"},
                        Case{"--track HairpinValley", "track \"HairpinValley\" is locked; unlocked tracks: Coastline, DriftPark"},
                        Case{"--car Tank", "unknown car \"Tank\"; valid cars: Hatch, Coupe"},
                        Case{"--car Muscle", "car \"Muscle\" is locked"},
                        Case{"--color 99", "colour 99 is out of range for car \"Hatch\""},
                        Case{"--color -1", "valid colours are 0 to"},
                        Case{"--content /nonexistent/content", "content folder not found"}}) {
    const CommandRun run = Race(c.args);
    EXPECT_EQ(run.code, 2) << c.args << "\n" << run.all();
    EXPECT_NE(run.all().find(c.message), std::string::npos) << c.args << "\n" << run.all();
  }
}

TEST_F(RaceCommand, BrokenContentExitsTwoWithItsError) {
  // The copy lies inside home, so the shipped content stays as it is and TearDown() removes the
  // damaged one.
  const fs::path dir = home / "content";
  fs::copy(COUNTERSTEER_CONTENT_DIR, dir, fs::copy_options::recursive);
  // Opening the stream empties the file, so the fragment replaces the whole car description.
  std::ofstream(dir / "cars" / "Hatch.json") << "{ broken";
  const CommandRun run = Race("--content " + dir.string());
  EXPECT_EQ(run.code, 2) << run.all();
  EXPECT_NE(run.all().find("error: cars/Hatch.json: malformed JSON"), std::string::npos) << run.all();
  EXPECT_EQ(run.out.find("Result"), std::string::npos);
}

TEST_F(RaceCommand, RacesOnADesignersOwnContent) {
  const fs::path dir = home / "content";
  fs::copy(COUNTERSTEER_CONTENT_DIR, dir, fs::copy_options::recursive);
  // The input stream lives only until the end of this statement, so the file is closed before it
  // is opened again for writing.
  auto preset = nlohmann::json::parse(std::ifstream(dir / "trackpresets" / "DriftPark.json"));
  preset["m_LapsCount"] = 1;
  preset["m_AIsCount"] = 1;
  std::ofstream(dir / "trackpresets" / "DriftPark.json") << preset.dump();
  const CommandRun run = Race("--json --seed 5 --track DriftPark --content " + dir.string());
  ASSERT_EQ(run.code, 0) << run.all();
  const auto result = nlohmann::json::parse(run.out);
  // One computer driver and the player make two cars.
  ASSERT_EQ(result["cars"].size(), 2u);
  for (const auto& car : result["cars"]) {
    EXPECT_TRUE(car["finished"].get<bool>());
    EXPECT_EQ(car["laps"], 1);
  }
}

TEST_F(RaceCommand, HelpListsEveryFlag) {
  const CommandRun run = Race("--help");
  EXPECT_EQ(run.code, 0);
  for (const char* flag : {"--content", "--track", "--car", "--color", "--seed", "--realtime", "--json"})
    EXPECT_NE(run.out.find(flag), std::string::npos) << flag << "\n" << run.out;
}

}  // namespace
