// A film's sound track through the window's audio player, mixed into memory by OpenAL Soft's
// loopback device: it sounds while the film plays, at the mixer's volume, falls silent when
// the film ends, and a film without a track plays silent.

#include "window/ClipWriter.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/video/VideoPlayer.h"
#include "platform/window/AudioPlayer.h"
#include "platform/window/VideoDecoding.h"
#include "platform/window/detail/FilmSound.h"

#include <gtest/gtest.h>

#include <cmath>

#include <unistd.h>

namespace {

// Divides evenly by 50: a frame of 0.02 s is exactly 882 sample pairs.
constexpr int kRate = 44100;

struct Heard {
  double rms = 0.0;   // of the left channel, 0..1
  int crossings = 0;  // upward zero crossings of the left channel
};

// Takes interleaved stereo and looks at the even entries, the left channel. A tone crosses zero
// upwards once a cycle, so crossings divided by seconds give its frequency.
Heard Listen(const std::vector<std::int16_t>& stereo) {
  Heard h;
  double sum = 0.0;
  const std::size_t frames = stereo.size() / 2;
  for (std::size_t i = 0; i < frames; ++i) {
    sum += std::pow(stereo[2 * i] / 32768.0, 2);
    // Only a step from below zero counts: -3, 0, 5 is one crossing, and a run of zeros is none.
    if (i > 0 && stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0) ++h.crossings;
  }
  // An empty mix gives 0 instead of a division by zero.
  h.rms = frames ? std::sqrt(sum / static_cast<double>(frames)) : 0.0;
  return h;
}

class FilmSoundTest : public ::testing::Test {
 protected:
  // The process id keeps test programs running side by side out of each other's films.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("countersteer-filmsound-" + std::to_string(::getpid()));
  engine::GameContext context;
  engine::ContextScope scope{context};
  engine::World& world = context.Get<engine::World>();
  // Declared last, so the player is destroyed while the context and its world still exist.
  std::unique_ptr<window::AudioPlayer> audio;

  void SetUp() override {
    std::filesystem::create_directories(dir);
    // The default 12 frames at 12 a second make a film of one second, which the frame counts in
    // the tests rely on.
    windowtest::Clip withTone;
    withTone.toneHz = 441.0;
    std::string error;
    ASSERT_TRUE(windowtest::WriteClip(dir / "Tone.mp4", withTone, error)) << error;
    ASSERT_TRUE(windowtest::WriteClip(dir / "Mute.mp4", {}, error)) << error;
    window::InstallVideoDecoder();
    audio = window::AudioPlayer::OpenLoopback(kRate, error);
    // A skip here still runs TearDown, so the films written above are removed.
    if (!audio) GTEST_SKIP() << error;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // The source and the path are set before Play, which needs them to open the film. The world owns
  // the player returned.
  engine::VideoPlayer& Film(const char* name) {
    auto& player = world.CreateObject(name).AddComponent<engine::VideoPlayer>();
    player.source = engine::VideoSource::Url;
    player.url = (dir / name).string();
    player.Play();
    return player;
  }
  // One frame of 0.02 s: the world steps, the player syncs, that much sound is mixed.
  Heard Frames(int n) {
    // The parts are joined before listening, so a crossing at the seam of two frames is counted
    // too.
    std::vector<std::int16_t> all;
    for (int i = 0; i < n; ++i) {
      world.Step(0.02f);
      audio->Sync(world);
      const std::vector<std::int16_t> part = audio->Render(kRate / 50);
      all.insert(all.end(), part.begin(), part.end());
    }
    return Listen(all);
  }
};

TEST_F(FilmSoundTest, TheTrackDecodesWholeAtTheMixersRate) {
  const window::detail::FilmSound sound = window::detail::DecodeFilmSound(dir / "Tone.mp4", 22050);
  // One channel means that samples divided by the rate are seconds, which the length check below
  // needs.
  ASSERT_EQ(sound.channels, 1) << sound.why;
  EXPECT_EQ(sound.sampleRate, 22050);
  EXPECT_NEAR(static_cast<double>(sound.samples.size()) / 22050.0, 1.0, 0.06);
  const window::detail::FilmSound none = window::detail::DecodeFilmSound(dir / "Mute.mp4", 22050);
  EXPECT_EQ(none.channels, 0);
  EXPECT_FALSE(none.hasTrack);
}

TEST_F(FilmSoundTest, TheShippedIntroHasItsSoundTrack) {
  const auto file = std::filesystem::path(COUNTERSTEER_CONTENT_DIR) / "StreamingAssets" / "CarIntro.mp4";
  const window::detail::FilmSound sound = window::detail::DecodeFilmSound(file, kRate);
  ASSERT_EQ(sound.channels, 1) << sound.why;
  EXPECT_NEAR(static_cast<double>(sound.samples.size()) / kRate, 4.0, 0.1);
  double sum = 0.0;
  for (const std::int16_t v : sound.samples) sum += std::pow(v / 32768.0, 2);
  // An empty track would make this 0 / 0, and a comparison with NaN fails, so it cannot pass as
  // sound.
  EXPECT_GT(std::sqrt(sum / static_cast<double>(sound.samples.size())), 0.05) << "engine and tyres, not silence";
}

TEST_F(FilmSoundTest, AFilmSoundsItsToneWhilePlayingAtTheMixersVolume) {
  engine::VideoPlayer& film = Film("Tone.mp4");
  ASSERT_TRUE(film.isPlaying());
  // Half a second of 441 Hz holds about 220 cycles; the margin of 25 leaves room for a late start.
  const Heard playing = Frames(25);  // 0.5 s
  EXPECT_GT(playing.rms, 0.1);
  EXPECT_NEAR(playing.crossings, 441 / 2, 25) << "the film's own tone";

  engine::AudioMixer& mixer = engine::AudioMixer::Current();
  mixer.AddSnapshot("Quiet", {{"Master", 0.25f}});
  mixer.TransitionTo("Quiet", 0.0f);
  Frames(2);  // OpenAL eases a change of gain in
  const Heard quieter = Frames(10);
  // The bounds lie on both sides of a quarter of the first level: turned down, but still heard.
  EXPECT_LT(quieter.rms, playing.rms * 0.5);
  EXPECT_GT(quieter.rms, playing.rms * 0.1);
  mixer.AddSnapshot("Mute", {{"Master", 0.0f}});
  mixer.TransitionTo("Mute", 0.0f);
  Frames(2);
  // 44 frames have run by the end of this line, 0.88 s of a film of 1 s, so the silence comes from
  // the mixer and not from the film's end.
  EXPECT_LT(Frames(5).rms, 0.01) << "a muted game mutes the film";
  // Back to full volume, or the silence checked at the end could be the mixer's.
  mixer.AddSnapshot("Loud", {{"Master", 1.0f}});
  mixer.TransitionTo("Loud", 0.0f);

  Frames(30);  // past the end at 1 s
  ASSERT_TRUE(film.isFinished());
  EXPECT_LT(Frames(5).rms, 0.01) << "silent once the film has ended";
}

TEST_F(FilmSoundTest, AFilmWithoutASoundTrackPlaysSilentAndLogsNothing) {
  // Capturing starts before the film is opened, so a message from Play would be caught as well.
  engine::LogCapture log;
  engine::VideoPlayer& film = Film("Mute.mp4");
  ASSERT_TRUE(film.isPlaying());
  EXPECT_LT(Frames(10).rms, 0.01);
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
