// The audio sources of a World played through OpenAL, mixed into memory by OpenAL Soft's
// loopback device: a playing source sounds, at its pitch, a stopped one falls silent, a muted
// mixer group mutes it, the player's sound and music volumes scale their own sources, a 3D
// source on the listener's right is louder on the right.

#include "platform/engine/GameContext.h"
#include "platform/engine/World.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/window/AudioPlayer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kRate = 44100;

std::shared_ptr<engine::AudioClip> Tone(float hz, float seconds) {
  auto clip = engine::AudioClip::Silent("tone", seconds);
  clip->sampleRate = kRate;
  clip->channels = 1;
  const int n = static_cast<int>(seconds * kRate);
  for (int i = 0; i < n; ++i)
    clip->samples.push_back(static_cast<std::int16_t>(12000.0 * std::sin(2.0 * 3.14159265358979 * static_cast<double>(hz) * i / kRate)));
  return clip;
}

struct Mix {
  double left = 0.0, right = 0.0;  // RMS, 0..1
  int crossings = 0;               // upward zero crossings of the left channel
};

Mix Measure(const std::vector<std::int16_t>& stereo) {
  Mix m;
  double l = 0.0, r = 0.0;
  const std::size_t frames = stereo.size() / 2;
  for (std::size_t i = 0; i < frames; ++i) {
    l += std::pow(stereo[2 * i] / 32768.0, 2);
    r += std::pow(stereo[2 * i + 1] / 32768.0, 2);
    if (i > 0 && stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0) ++m.crossings;
  }
  m.left = std::sqrt(l / static_cast<double>(frames));
  m.right = std::sqrt(r / static_cast<double>(frames));
  return m;
}

class AudioPlayerTest : public ::testing::Test {
 protected:
  engine::GameContext context;
  engine::ContextScope scope{context};
  engine::World& world = context.Get<engine::World>();
  std::unique_ptr<window::AudioPlayer> player;

  void SetUp() override {
    std::string error;
    player = window::AudioPlayer::OpenLoopback(kRate, error);
    if (!player) GTEST_SKIP() << error;
  }

  // A frame of the game, the player's sync, then a tenth of a second of the mix.
  Mix Frame() {
    world.Step(0.02f);
    player->Sync(world);
    return Measure(player->Render(kRate / 10));
  }
};

TEST_F(AudioPlayerTest, APlayingSourceSoundsAtItsPitchAndStopsWhenStopped) {
  auto& source = world.CreateObject("Engine").AddComponent<engine::AudioSource>();
  source.clip = Tone(440.0f, 2.0f);
  source.loop = true;
  EXPECT_LT(Frame().left, 0.001);  // nothing plays yet
  source.Play();
  const Mix playing = Frame();
  EXPECT_GT(playing.left, 0.05);
  EXPECT_NEAR(playing.crossings, 44, 3);  // 440 Hz over 0.1 s
  EXPECT_EQ(player->VoicesPlaying(), 1u);

  source.SetPitch(2.0f);
  EXPECT_NEAR(Frame().crossings, 88, 4);

  source.SetVolume(0.25f);
  Frame();  // the mixer glides to a new gain
  EXPECT_NEAR(Frame().left, playing.left * 0.25, playing.left * 0.08);

  source.Stop();
  Frame();  // what was already mixed drains
  EXPECT_LT(Frame().left, 0.001);
  EXPECT_EQ(player->VoicesPlaying(), 0u);
}

TEST_F(AudioPlayerTest, TheMixerGroupAndTheListenerPlaceTheSound) {
  engine::GameObject& ears = world.CreateObject("Listener");
  ears.AddComponent<engine::AudioListener>();
  auto& source = world.CreateObject("Horn").AddComponent<engine::AudioSource>();
  source.clip = Tone(300.0f, 2.0f);
  source.loop = true;
  source.SetSpatialBlend(1.0f);
  source.transform().SetPosition({5.0f, 0.0f, 0.0f});  // on the listener's right (+x)
  source.Play();
  Frame();
  const Mix heard = Frame();
  EXPECT_GT(heard.right, heard.left * 1.5) << heard.left << " " << heard.right;

  engine::AudioMixer::Current().AddSnapshot("Muted", {{"Master", 0.0f}});
  engine::AudioMixer::Current().TransitionTo("Muted", 0.0f);
  Frame();
  EXPECT_LT(Frame().right, 0.001);
}

TEST_F(AudioPlayerTest, TheSoundAndMusicVolumesScaleTheirOwnSourcesOnly) {
  auto& effect = world.CreateObject("Skid").AddComponent<engine::AudioSource>();
  effect.clip = Tone(440.0f, 2.0f);
  effect.loop = true;
  effect.outputGroup = "SFX";
  auto& music = world.CreateObject("Theme").AddComponent<engine::AudioSource>();
  music.clip = Tone(440.0f, 2.0f);
  music.loop = true;
  music.outputGroup = "Music";
  engine::AudioMixer& mix = engine::AudioMixer::Current();
  const auto heard = [&](engine::AudioSource& source) {
    source.Play();
    Frame();  // the mixer glides to a new gain
    const double level = Frame().left;
    source.Stop();
    Frame();
    return level;
  };
  const double effectFull = heard(effect), musicFull = heard(music);
  ASSERT_GT(effectFull, 0.05);
  ASSERT_GT(musicFull, 0.05);
  mix.SetSoundVolume(0.25f);
  mix.SetMusicVolume(0.0f);
  EXPECT_NEAR(heard(effect), effectFull * 0.25, effectFull * 0.08);
  EXPECT_LT(heard(music), 0.001);
  mix.SetSoundVolume(1.0f);
  mix.SetMusicVolume(0.5f);
  EXPECT_NEAR(heard(effect), effectFull, effectFull * 0.08);
  EXPECT_NEAR(heard(music), musicFull * 0.5, musicFull * 0.08);
}

TEST_F(AudioPlayerTest, DestroyedSourcesLeaveNoVoice) {
  engine::GameObject& object = world.CreateObject("Click");
  auto& source = object.AddComponent<engine::AudioSource>();
  source.clip = Tone(1000.0f, 1.0f);
  source.Play();
  Frame();
  EXPECT_EQ(player->VoicesPlaying(), 1u);
  engine::Destroy(object);
  Frame();
  EXPECT_EQ(player->VoicesPlaying(), 0u);
  Frame();
  EXPECT_LT(Frame().left, 0.001);
}

}  // namespace
