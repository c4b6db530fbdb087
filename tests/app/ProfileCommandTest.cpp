// `countersteer profile` writes the stored preferences the game reads, and `countersteer race
// --buy` buys in the windows with them; both refuse what they cannot do with a clear line.

#include "app/CommandRunner.h"

#include "platform/engine/ProfileLock.h"
#include "platform/engine/Prefs.h"
#include "platform/kit/data/PlayerProfile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Each test runs the program against an empty data folder of its own, then checks the exit code,
// the printed lines and the preferences file left on disk. Commands within a test share state only
// through that file, so their order matters: a purchase spends what earlier runs added. Where
// output alone would not prove a change was stored, the test opens the file itself or asks again
// in a new run.
class ProfileCommand : public ::testing::Test {
 protected:
  fs::path home = fs::temp_directory_path() /
                  ("cs-profile-cmd-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Built from home, so it must stay declared after it.
  fs::path file = home / "countersteer" / "default.db";

  void SetUp() override {
    fs::remove_all(home);
    fs::create_directories(home);
  }
  void TearDown() override { fs::remove_all(home); }
  CommandRun Run(const std::string& args) { return RunCountersteer(args, "XDG_DATA_HOME=" + home.string()); }
  // Opens the store afresh on each call, so it sees what the last finished command wrote; a
  // missing key reads as 0.
  int Money() {
    engine::Prefs prefs(file);
    return prefs.GetInt("Money", 0);
  }
};

TEST_F(ProfileCommand, MoneyIsAddedSaturatingAndTheRaceBuysWithIt) {
  ASSERT_EQ(Run("profile --money 2000").code, 0);
  EXPECT_EQ(Money(), 2000);
  // Too little for the roadster (3000): exit 2 with the price and the money held.
  CommandRun run = Run("race --seed 3 --car Roadster --buy");
  EXPECT_EQ(run.code, 2) << run.all();
  EXPECT_NE(run.err.find("car \"Roadster\" is locked; unlocked cars: Hatch, Coupe; it costs 3000 and 2000 is held"),
            std::string::npos)
      << run.all();
  run = Run("race --seed 3 --car Roadster");
  EXPECT_NE(run.err.find("(--buy buys it when affordable)"), std::string::npos) << run.all();

  // The amount is added to the balance, not set: 2000 + 1500 = 3500, and the 3000 car leaves the
  // 500 checked below.
  ASSERT_EQ(Run("profile --money 1500").code, 0);
  run = Run("race --seed 3 --car Roadster --buy --color 2 --json");
  ASSERT_EQ(run.code, 0) << run.all();
  bool raced = false;
  const nlohmann::json result = nlohmann::json::parse(run.out);
  for (const auto& car : result["cars"])
    if (car["player"].get<bool>()) raced = car["car"].get<std::string>() == "Mistral Roadster";
  EXPECT_TRUE(raced) << run.out;
  EXPECT_EQ(Money(), 500) << "bought in the car window";
  {
    engine::Prefs prefs(file);
    EXPECT_TRUE(prefs.HasKey("Roadster_Bought"));
    // The default of -1 tells a colour that was never stored from a real index.
    EXPECT_EQ(prefs.GetInt("cci_Roadster", -1), 2) << "painted through its swatch";
  }
  // Bought once: the next race does not charge again.
  ASSERT_EQ(Run("race --seed 3 --car Roadster --buy --json").code, 0);
  EXPECT_EQ(Money(), 500);

  // Both sums pass the range of an int: the balance stops at 2147483647 going up and at 0 going
  // down.
  ASSERT_EQ(Run("profile --money 99999999999").code, 0);
  EXPECT_EQ(Money(), 2147483647);
  ASSERT_EQ(Run("profile --money -99999999999").code, 0);
  EXPECT_EQ(Money(), 0);
}

TEST_F(ProfileCommand, UnlockAllShowAndReset) {
  ASSERT_EQ(Run("profile --unlock-all").code, 0);
  CommandRun run = Run("profile --show");
  ASSERT_EQ(run.code, 0) << run.all();
  // The bracket matters: "unlocked" contains "locked", but only a locked entry continues with " ("
  // and its reason.
  EXPECT_EQ(run.out.find("locked ("), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("car Muscle: unlocked"), std::string::npos) << run.out;
  ASSERT_EQ(Run("race --seed 3 --track HairpinValley --car GT --json").code, 0);

  ASSERT_EQ(Run("profile --reset --show").code, 0);
  // A second process shows that the reset was stored, not just printed.
  run = Run("profile --show");
  EXPECT_NE(run.out.find("car Muscle: locked (price 8000)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("track HairpinDrift: locked (complete DriftPark)"), std::string::npos) << run.out;
}

TEST_F(ProfileCommand, RefusesWhileAGameHoldsTheProfileAndWithoutAnAction) {
  {
    // Held until the end of this block, so the same command is refused inside it and succeeds
    // after it.
    const engine::ProfileLock game(file, engine::ProfileLock::Mode::Game);
    ASSERT_TRUE(game.held());
    const engine::ProfileLock second(file, engine::ProfileLock::Mode::Game);
    EXPECT_TRUE(second.held()) << "two games may share a profile";
    const CommandRun run = Run("profile --money 100");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("in use by a running game"), std::string::npos) << run.all();
  }
  // The refused command left the balance untouched.
  EXPECT_EQ(Money(), 0);
  EXPECT_EQ(Run("profile --money 100").code, 0);
  EXPECT_EQ(Money(), 100);
  EXPECT_EQ(Run("profile").code, 2);
}

TEST_F(ProfileCommand, ContentAskingAnAbsurdPriceIsRefused) {
  const fs::path dir = home / "content";
  fs::copy(COUNTERSTEER_CONTENT_DIR, dir, fs::copy_options::recursive);
  std::ifstream in(dir / "cars" / "Roadster.json");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  in.close();
  // 13 is the length of the text replaced, quotes included. If the price in the content changes,
  // find returns npos and replace throws, failing the test.
  text.replace(text.find("\"Price\": 3000"), 13, "\"Price\": 1000000000");
  // The temporary stream is closed at the end of the statement, so the command below reads the
  // whole file.
  std::ofstream(dir / "cars" / "Roadster.json") << text;
  const CommandRun run = Run("content --dir " + dir.string());
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.all().find("cars/Roadster.json: Price: price 1000000000 is beyond the most any content may cost (100000000)"),
            std::string::npos)
      << run.all();
}

}  // namespace
