// Results that say what happened: a race called off at its time limit, and an online car the
// end-of-game countdown finished, each shown as such in the JSON and the table.

#include "app/CommandRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class RaceResult : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("cs-race-result-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "home");
    fs::copy(COUNTERSTEER_CONTENT_DIR, root / "content", fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(root); }

  void Edit(const std::string& file, const std::function<void(json&)>& edit) const {
    json doc;
    {
      std::ifstream in(root / "content" / file);
      doc = json::parse(in);
    }
    edit(doc);
    std::ofstream(root / "content" / file) << doc.dump(1);
  }
  CommandRun Run(const std::string& command) const {
    return RunCountersteer(command + " --content " + (root / "content").string(),
                           "XDG_DATA_HOME=" + (root / "home").string());
  }

  fs::path root;
};

// Computer drivers held to a crawl cannot finish a lap before the time limit.
TEST_F(RaceResult, ARaceCalledOffAtItsTimeLimitSaysSoAndExitsOne) {
  Edit("regimes/DriftRegime.json", [](json& d) {
    d["m_AiConfog"]["MaxSpeed"] = 3;
    d["m_AiConfog"]["MinSpeed"] = 1;
  });
  Edit("trackpresets/DriftPark.json", [](json& d) {
    d["m_LapsCount"] = 1;
    d["m_AIsCount"] = 2;
  });
  const CommandRun run = Run("race --track DriftPark --seed 5 --json");
  EXPECT_EQ(run.code, 1) << run.all();
  const json result = json::parse(run.out);
  EXPECT_TRUE(result.at("called_off").get<bool>()) << run.out;
  ASSERT_EQ(result.at("cars").size(), 3u);
  for (const auto& car : result["cars"]) {
    EXPECT_FALSE(car.at("finished").get<bool>()) << car.dump();
    EXPECT_EQ(car.at("status"), "called off") << car.dump();
  }

  const CommandRun table = Run("race --track DriftPark --seed 5");
  EXPECT_EQ(table.code, 1) << table.all();
  EXPECT_NE(table.out.find("Called off at the time limit of "), std::string::npos) << table.out;
  EXPECT_NE(table.out.find(": 3 cars did not finish"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("called off"), std::string::npos) << table.out;
}

// One bot's car barely moves: the countdown after the first finisher ends its race. Its owner
// tells the others (race regime) or the laps tell (drift regime); either way every player's
// result shows it finished by the countdown with the laps it drove, and the race is not called
// off.
TEST_F(RaceResult, ACarTheCountdownFinishedShowsAsSuch) {
  Edit("cars/Coupe.json", [](json& d) { d["m_CarTemplate"]["config"]["MaxMotorTorque"] = 8; });
  Edit("settings/MultiplayerSettings.json", [](json& d) { d["m_SecondsToEndGame"] = 5; });
  for (const char* track : {"HairpinValley", "DriftPark"}) {
    Edit(std::string("trackpresets/") + track + ".json", [](json& d) { d["m_LapsCount"] = 1; });
    const CommandRun run = Run(std::string("online --bots 2 --json --track ") + track);
    ASSERT_EQ(run.code, 0) << track << "\n" << run.all();
    const json result = json::parse(run.out);
    EXPECT_FALSE(result.at("called_off").get<bool>());
    // The other cars normally finish by themselves, but on a loaded machine a car held up by a
    // late copy of the slow one may be caught by the countdown too: at least the winner is not.
    int byCountdown = 0, finished = 0;
    for (const auto& car : result.at("cars")) {
      if (car.at("car") != "Vanta Coupe") {
        if (car.at("status") == "finished") ++finished;
        else EXPECT_EQ(car.at("status"), "finished by the countdown") << track << ": " << car.dump();
        continue;
      }
      ++byCountdown;
      EXPECT_EQ(car.at("status"), "finished by the countdown") << track << ": " << car.dump();
      EXPECT_TRUE(car.at("finished_by_countdown").get<bool>());
      EXPECT_EQ(car.at("laps"), 0) << car.dump();
    }
    EXPECT_EQ(byCountdown, 1) << run.out;
    EXPECT_GE(finished, 1) << run.out;
  }
  const CommandRun table = Run("online --bots 2 --track DriftPark");
  EXPECT_EQ(table.code, 0) << table.all();
  EXPECT_NE(table.out.find("countdown"), std::string::npos) << table.out;
  // One car or, on a loaded machine, two (see above).
  EXPECT_TRUE(table.out.find("1 car finished by the end-of-game countdown") != std::string::npos ||
              table.out.find("2 cars finished by the end-of-game countdown") != std::string::npos)
      << table.out;
}

}  // namespace
