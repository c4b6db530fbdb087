// Runs the built `countersteer play`: its help, its refusals, the one clear line without a
// display, and a screenshot of a race start saved as a PNG (under a display: scripts/test
// runs the tests under xvfb-run).

#include "app/CommandRunner.h"

#include <gtest/gtest.h>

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

}  // namespace
