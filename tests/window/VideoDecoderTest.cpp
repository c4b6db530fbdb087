// Films read with FFmpeg: every frame of a clip in order, at its size and time; the engine's
// video players play what decodes, end once, loop, and skip with one log line what does not.

#include "window/ClipWriter.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/engine/video/VideoPlayer.h"
#include "platform/window/VideoDecoding.h"
#include "platform/window/detail/VideoDecoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace {

using windowtest::ClipColor;

// Each test gets a freshly written clip and leaves nothing behind. If writing it fails, the ASSERT
// in SetUp keeps the test body from running, while TearDown still removes the directory.
class VideoFiles : public ::testing::Test {
 protected:
  // The process id keeps test processes running side by side out of each other's files. Tests
  // within one process use the same path in turn.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("countersteer-films-" + std::to_string(::getpid()));
  // Built from dir, so it must stay declared after it: members are initialised in declaration
  // order.
  std::filesystem::path clip = dir / "Clip.mp4";

  void SetUp() override {
    std::filesystem::create_directories(dir);
    std::string error;
    ASSERT_TRUE(windowtest::WriteClip(clip, {}, error)) << error;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

// Near enough to the colour the frame was drawn in (the encoder blurs colours a little).
void ExpectColor(const std::vector<std::uint8_t>& rgba, int width, int x, int y, ClipColor c, int frame) {
  // Rows follow one another, four bytes to a pixel: (48, 32) in a 96 wide frame starts at byte (32
  // * 96 + 48) * 4 = 12480.
  const auto i = static_cast<std::size_t>((y * width + x) * 4);
  EXPECT_NEAR(rgba[i], c.r, 24) << "frame " << frame;
  EXPECT_NEAR(rgba[i + 1], c.g, 24) << "frame " << frame;
  EXPECT_NEAR(rgba[i + 2], c.b, 24) << "frame " << frame;
}

TEST_F(VideoFiles, TheDecoderReadsEveryFrameInOrderAtItsSizeAndTime) {
  std::string error;
  auto decoder = window::detail::VideoDecoder::Open(clip, error);
  ASSERT_TRUE(decoder) << error;
  EXPECT_EQ(decoder->width(), 96);
  EXPECT_EQ(decoder->height(), 64);
  EXPECT_NEAR(decoder->length(), 1.0, 1e-6);
  EXPECT_NEAR(decoder->frameRate(), 12.0, 1e-6);
  int frames = 0;
  while (decoder->Next()) {
    // An ASSERT, because ExpectColor indexes the buffer without checking its size.
    ASSERT_EQ(decoder->rgba().size(), 96u * 64u * 4u);
    EXPECT_NEAR(decoder->time(), frames / 12.0, 1e-6);
    ExpectColor(decoder->rgba(), 96, 48, 32, windowtest::FrameColor(frames), frames);
    ++frames;
  }
  // The loop stops at the first false from Next(), so the empty error is what tells a clip read to
  // its end from one that broke off.
  EXPECT_TRUE(decoder->error().empty()) << decoder->error();
  EXPECT_EQ(frames, 12);
  EXPECT_FALSE(decoder->Next()) << "the end stays the end";

  // Rewinding is tried from the very end, after Next() has already returned false twice.
  ASSERT_TRUE(decoder->Rewind()) << decoder->error();
  ASSERT_TRUE(decoder->Next());
  EXPECT_NEAR(decoder->time(), 0.0, 1e-6);
  ExpectColor(decoder->rgba(), 96, 10, 10, windowtest::FrameColor(0), 0);
}

// The scope comes after the context it refers to, and the subscriptions after both: destruction
// runs in reverse, so they go while the context still exists.
class VideoPlayers : public VideoFiles {
 protected:
  engine::GameContext context;
  engine::ContextScope scope{context};
  engine::World& world = context.Get<engine::World>();
  int ends = 0;
  std::vector<engine::Subscription> subscriptions;

  // The base SetUp runs first for its clip, and the decoder is installed before any player is
  // created.
  void SetUp() override {
    VideoFiles::SetUp();
    window::InstallVideoDecoder();
  }
  engine::VideoPlayer& Player(const std::filesystem::path& file) {
    auto& player = world.CreateObject("Video").AddComponent<engine::VideoPlayer>();
    player.source = engine::VideoSource::Url;
    player.url = file.string();
    subscriptions.push_back(player.loopPointReached->Subscribe([this](engine::VideoPlayer&) { ++ends; }));
    return player;
  }
  void Seconds(double seconds) {
    // Adding 0.5 rounds to the nearest step, so a quotient falling just under a whole number loses
    // none: 0.9 s gives 45 steps.
    for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i) world.Step(0.02f);
  }
};

TEST_F(VideoPlayers, ADecodedFilmPlaysItsLengthAndEndsOnce) {
  engine::LogCapture log;
  engine::VideoPlayer& player = Player(clip);
  player.Prepare();
  ASSERT_TRUE(player.isPrepared());
  EXPECT_NEAR(player.length(), 1.0, 1e-6);
  player.Play();
  Seconds(0.9);
  EXPECT_TRUE(player.isPlaying());
  EXPECT_EQ(ends, 0);
  Seconds(0.2);
  EXPECT_FALSE(player.isPlaying());
  EXPECT_TRUE(player.isFinished());
  // At 1.1 s the film is over; another whole clip length of steps would expose a second end event.
  Seconds(1.0);
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(VideoPlayers, ALoopingFilmStartsOverAtEachEnd) {
  engine::VideoPlayer& player = Player(clip);
  player.isLooping = true;
  player.Play();
  // The 1.0 s clip ends at 1.0 and 2.0 s, which makes two ends, and stands halfway through its
  // third round.
  Seconds(2.5);
  EXPECT_TRUE(player.isPlaying());
  EXPECT_FALSE(player.isFinished());
  EXPECT_EQ(ends, 2);
  EXPECT_LT(player.time(), 1.0);
}

TEST_F(VideoPlayers, AFilmThatDoesNotDecodeIsSkippedWithOneLineAndFinished) {
  std::ofstream(dir / "Garbage.mp4") << "not really a film, only some words";
  std::ofstream(dir / "Empty.mp4").flush();
  {
    // A real film cut short: its index, written last, is gone.
    std::ifstream whole(clip, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::vector<char> bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    // The temporary stream closes at the end of this statement, so the half file is on disk before
    // a player opens it.
    std::ofstream(dir / "Cut.mp4", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
  }
  for (const char* name : {"Missing.mp4", "Garbage.mp4", "Empty.mp4", "Cut.mp4"}) {
    engine::LogCapture log;
    // Players from earlier rounds stay in the world and are stepped too, so one that ended again
    // would spoil this round's count.
    ends = 0;
    engine::VideoPlayer& player = Player(dir / name);
    player.Play();
    Seconds(0.1);
    EXPECT_FALSE(player.isPrepared()) << name;
    EXPECT_FALSE(player.isPlaying()) << name;
    EXPECT_TRUE(player.isFinished()) << name;
    EXPECT_EQ(ends, 1) << name;
    ASSERT_EQ(log.Lines().size(), 1u) << name;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, name)) << name;
  }
}

}  // namespace
