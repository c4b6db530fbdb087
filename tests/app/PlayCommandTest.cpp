// Runs the built `countersteer play`: its help, its refusals, the one clear line without a
// display, a screenshot of a race start saved as a PNG, and a whole scripted loop from the menu
// through a race and its result back to the menu with the prize kept (under a display:
// scripts/test runs the tests under xvfb-run).

#include "app/CommandRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class PlayCommand : public ::testing::Test {
 protected:
  fs::path home = fs::temp_directory_path() / ("cs-play-cmd-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    fs::remove_all(home);
    fs::create_directories(home);
  }
  void TearDown() override { fs::remove_all(home); }
  CommandRun Play(const std::string& args, const std::string& env = "") {
    return RunCountersteer("play " + args, "XDG_DATA_HOME=" + home.string() + " " + env);
  }
};

bool HaveDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

TEST_F(PlayCommand, HelpListsTheFlagsAndTheControls) {
  const CommandRun run = RunCountersteer("play --help");
  EXPECT_EQ(run.code, 0);
  for (const char* flag : {"--track", "--car", "--color", "--window", "--fullscreen", "--screenshot", "--frames",
                           "--screenshot-at", "--press", "WASD", "Space hand brake", "Escape"})
    EXPECT_NE(run.out.find(flag), std::string::npos) << flag;
}

TEST_F(PlayCommand, NoDisplayIsOneClearLineAndExitTwo) {
  const CommandRun run = Play("--frames 1", "env -u DISPLAY -u WAYLAND_DISPLAY");
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("no display"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("countersteer race"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

TEST_F(PlayCommand, BadChoicesExitTwoBeforeAnyWindow) {
  for (const char* args : {"--window 12x", "--window big", "--track Nowhere", "--car Tractor", "--color 99",
                           "--press Return", "--press Enterr@1", "--press Return@-1", "--press Return@soon"}) {
    const CommandRun run = Play(args);
    EXPECT_EQ(run.code, 2) << args << "\n" << run.all();
    EXPECT_FALSE(run.err.empty()) << args;
  }
}

TEST_F(PlayCommand, ScreenshotOfTheRaceStartIsAPngOfTheWindowsSize) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display: run under xvfb-run (scripts/test does that)";
  fs::create_directories(COUNTERSTEER_SHOTS_DIR);
  const fs::path shot = fs::path(COUNTERSTEER_SHOTS_DIR) / "play-start.png";
  fs::remove(shot);
  const CommandRun run = Play("--seed 4 --window 800x450 --frames 40 --screenshot " + shot.string());
  ASSERT_EQ(run.code, 0) << run.all();
  ASSERT_TRUE(fs::exists(shot));
  std::ifstream in(shot, std::ios::binary);
  std::string head(24, '\0');
  in.read(head.data(), 24);
  EXPECT_EQ(head.substr(1, 3), "PNG");
  auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned>(static_cast<unsigned char>(head[at])) << 24) |
           (static_cast<unsigned>(static_cast<unsigned char>(head[at + 1])) << 16) |
           (static_cast<unsigned>(static_cast<unsigned char>(head[at + 2])) << 8) |
           static_cast<unsigned>(static_cast<unsigned char>(head[at + 3]));
  };
  EXPECT_EQ(be32(16), 800u);  // the IHDR's width and height
  EXPECT_EQ(be32(20), 450u);
  EXPECT_NE(run.out.find("after 40 frames"), std::string::npos) << run.out;
}

// The game's loop as a player meets it, driven by the computer and scripted keys: the menu
// autopilot picks the track and car, the autopilot drives a one-lap race against one car on a
// short oval (the fixture's track in place of the coast circuit, so the race takes seconds),
// then the keys leave the result for the main menu (right to "Main menu", Enter, Escape
// through the interstitial). The screenshot shows the menu, and the profile keeps the prize.
TEST_F(PlayCommand, AScriptedLoopFromTheMenuThroughARaceBackToTheMenuKeepsThePrize) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display: run under xvfb-run (scripts/test does that)";
  const fs::path content = home / "content";
  fs::copy(COUNTERSTEER_CONTENT_DIR, content, fs::copy_options::recursive);
  fs::copy_file(fs::path(COUNTERSTEER_APP_FIXTURES) / "ShortOval.json", content / "tracks" / "CoastlineCircuit.json",
                fs::copy_options::overwrite_existing);
  const fs::path preset = content / "trackpresets" / "Coastline.json";
  nlohmann::json track = nlohmann::json::parse(std::ifstream(preset));
  track["m_LapsCount"] = 1;
  track["m_AIsCount"] = 1;
  const int prize = track["m_MoneyForFirstPlace"].get<int>();
  std::ofstream(preset) << track.dump(1);

  fs::create_directories(COUNTERSTEER_SHOTS_DIR);
  const fs::path shot = fs::path(COUNTERSTEER_SHOTS_DIR) / "play-loop-menu.png";
  fs::remove(shot);
  const CommandRun run = Play("--content " + content.string() + " --track Coastline --autopilot --seed 3 --window 480x270" +
                              " --press RightArrow@40 --press Return@40.5 --press Escape@44" +
                              " --screenshot " + shot.string() + " --screenshot-at 48");
  ASSERT_EQ(run.code, 0) << run.all();

  const CommandRun profile = RunCountersteer("profile --show", "XDG_DATA_HOME=" + home.string());
  ASSERT_EQ(profile.code, 0) << profile.all();
  EXPECT_NE(profile.out.find("money " + std::to_string(prize)), std::string::npos)
      << "the winner's prize, kept in the profile:\n" << profile.out;

  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load(shot.c_str(), &w, &h, &channels, 3);
  ASSERT_NE(pixels, nullptr) << shot;
  // The menu's orange "single player" button in its left column (nothing in a race is that
  // colour there), and the gold money readout at the top right.
  const auto count = [&](int x0, int y0, int x1, int y1, auto match) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const stbi_uc* p = pixels + 3 * (y * w + x);
        n += match(p[0], p[1], p[2]);
      }
    return n;
  };
  const int orange = count(20, 90, 170, 130, [](int r, int g, int b) { return r > 210 && g > 80 && g < 150 && b < 60; });
  const int gold = count(370, 0, 480, 30, [](int r, int g, int b) { return r > 200 && g > 160 && b < 110; });
  stbi_image_free(pixels);
  EXPECT_GT(orange, 500) << "the main menu is shown after the race";
  EXPECT_GT(gold, 10) << "with the money readout";
}

}  // namespace
