/*
 * Checks audio clips, the playback clock of sources and the mixer's volumes, reading back state
 * and not sound. Most tests use silent clips of a chosen length, since the length alone decides
 * when playback ends. Sources follow game time unless told to ignore the time scale, while mixer
 * transitions follow real time. A source's effective volume joins its own volume with that of its
 * mixer group, which depends on the snapshot and the player's settings.
 */
#include <gtest/gtest.h>

#include <string>

#include "../EngineFixture.h"
#include "platform/engine/audio/Audio.h"

namespace {

using enginetest::EngineTest;

class AudioTest : public EngineTest {
 protected:
  engine::AudioSource& Source(float clipSeconds) {
    auto& s = world.CreateObject("source").AddComponent<engine::AudioSource>();
    s.clip = engine::AudioClip::Silent("tone", clipSeconds);
    return s;
  }
};

// The macro has to be defined as a string at compile time, or this doesn't build.
const std::string kSounds = std::string(COUNTERSTEER_CONTENT_DIR) + "/sounds";

TEST_F(AudioTest, ShippedSoundsLoadByName) {
  engine::AudioClips& clips = engine::AudioClips::Current();
  clips.SetFolder(kSounds);
  for (const char* name : {"Click", "WindowShow", "WindowHide", "Attention"}) {
    auto clip = clips.Find(name);
    // Stops the test on a missing clip, because the lines below dereference it.
    ASSERT_TRUE(clip) << name;
    EXPECT_EQ(clip->sampleRate, 44100);
    EXPECT_GT(clip->length(), 0.01f);
    EXPECT_LT(clip->length(), 1.0f);
  }
  EXPECT_EQ(clips.Find("Click"), clips.Find("Click"));  // loaded once
  engine::LogCapture log;
  EXPECT_FALSE(clips.Find("NoSuchSound"));
  EXPECT_FALSE(clips.Find("NoSuchSound"));
  EXPECT_FALSE(clips.Find("../sounds/Click"));  // a name, never a path
  // Three lookups fail above, yet just two warnings are expected.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
}

TEST_F(AudioTest, BadWavFilesAreRefusedWithAReason) {
  // Builds a 44-byte header with little-endian fields. The RIFF size stays four spaces, and the
  // byte rate and block size are fixed whatever the channels and bits, so the accepted case below
  // also shows that the loader doesn't depend on them.
  auto header = [](std::uint16_t format, std::uint16_t channels, std::uint16_t bits, std::uint32_t dataSize) {
    std::string b = "RIFF    WAVEfmt ";
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF); };
    auto u16 = [&](std::uint16_t v) { b += static_cast<char>(v & 0xFF); b += static_cast<char>(v >> 8); };
    u32(16); u16(format); u16(channels); u32(8000); u32(16000); u16(2); u16(bits);
    b += "data";
    u32(dataSize);
    return b;
  };
  struct Case {
    // Held as std::string because the header contains zero bytes, which would cut a C string
    // short.
    std::string bytes;
    const char* error;
  };
  // Past the first, each case has one thing wrong: 100 bytes promised but 10 given, a format other
  // than PCM, and three channels.
  const Case cases[] = {
      {"hello", "not a RIFF/WAVE file"},
      {header(1, 1, 16, 100) + std::string(10, '\0'), "runs past the end"},
      {header(2, 1, 16, 4) + std::string(4, '\0'), "only PCM"},  // ADPCM
      {header(1, 3, 16, 6) + std::string(6, '\0'), "1 or 2 channels"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(engine::AudioClip::FromWav("x", c.bytes, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  std::string error;
  auto ok = engine::AudioClip::FromWav("x", header(1, 2, 16, 8000) + std::string(8000, '\0'), error);
  ASSERT_TRUE(ok) << error;
  // Stereo at 16 bits is 4 bytes a frame, so 8000 bytes are 2000 frames, or 0.25 s at 8000 Hz.
  EXPECT_EQ(ok->frames(), 2000u);
  EXPECT_FLOAT_EQ(ok->length(), 0.25f);
}

TEST_F(AudioTest, SourcesPlayForTheirClipsLengthOnTheirClock) {
  engine::AudioSource& s = Source(0.1f);
  engine::AudioSource& none = world.CreateObject("none").AddComponent<engine::AudioSource>();
  none.Play();
  EXPECT_FALSE(none.isPlaying());  // no clip, nothing plays
  s.Play();
  // Kept to show that the next Play gets the following id, and that stopping at the clip's end
  // uses none up.
  const auto first = s.playId();
  Frames(4);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.08f, 1e-5f);
  Frames(1);
  EXPECT_FALSE(s.isPlaying());  // the end: stopped and rewound
  EXPECT_FLOAT_EQ(s.time(), 0.0f);

  s.loop = true;
  s.SetPitch(2.0f);
  s.Play();
  EXPECT_EQ(s.playId(), first + 1);
  Frames(3);  // 0.06 s at double speed: 0.12 of 0.1 wraps
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.02f, 1e-5f);

  // The game's pause holds game sounds, not those that ignore the time scale.
  engine::AudioSource& ui = Source(1.0f);
  ui.ignoreTimeScale = true;
  ui.Play();
  engine::Time::SetTimeScale(0.0f);
  const float held = s.time();
  Frames(5);
  EXPECT_FLOAT_EQ(s.time(), held);
  // Five frames of unscaled time, while the game's clock stood still.
  EXPECT_NEAR(ui.time(), 0.1f, 1e-5f);
  s.Pause();
  EXPECT_TRUE(s.isPaused());
  s.Stop();
  EXPECT_FALSE(s.isPlaying() || s.isPaused());

  // A copy keeps its settings, not its playback.
  engine::AudioSource* copy = world.Instantiate(ui);
  EXPECT_TRUE(copy->ignoreTimeScale);
  EXPECT_EQ(copy->clip, ui.clip);
  EXPECT_FALSE(copy->isPlaying());
}

TEST_F(AudioTest, SettingsAreKeptInRange) {
  engine::AudioSource& s = Source(1.0f);
  struct Case {
    int priority;
    int expected;
  };
  // Priorities are clamped to 0..256, both ends included.
  for (const Case c : {Case{-5, 0}, Case{0, 0}, Case{8, 8}, Case{256, 256}, Case{300, 256}}) {
    s.SetPriority(c.priority);
    EXPECT_EQ(s.priority(), c.expected) << c.priority;
  }
  s.SetVolume(1.5f);
  EXPECT_FLOAT_EQ(s.volume(), 1.0f);
  // NaN fails every comparison, so a plain clamp would let it through; it has to end up as
  // silence.
  s.SetVolume(std::nanf(""));
  EXPECT_FLOAT_EQ(s.volume(), 0.0f);
  s.SetPitch(10.0f);
  EXPECT_FLOAT_EQ(s.pitch(), 3.0f);
  s.SetSpatialBlend(-1.0f);
  EXPECT_FLOAT_EQ(s.spatialBlend(), 0.0f);
  s.transform().SetPosition({3.0f, 0.0f, -4.0f});
  EXPECT_EQ(s.position(), glm::vec3(3.0f, 0.0f, -4.0f));
}

TEST_F(AudioTest, SnapshotsMoveTheMixInRealTime) {
  engine::AudioMixer& mixer = engine::AudioMixer::Current();
  mixer.AddSnapshot("Standart", {{"Master", 1.0f}, {"SFX", 1.0f}});
  mixer.AddSnapshot("Pause", {{"Master", 1.0f}, {"SFX", 0.2f}});
  mixer.AddSnapshot("Mute", {{"Master", 0.0f}});
  engine::AudioSource& s = Source(1.0f);
  s.outputGroup = "SFX";
  s.SetVolume(0.5f);
  mixer.TransitionTo("Standart", 0.0f);
  EXPECT_FLOAT_EQ(s.EffectiveVolume(), 0.5f);
  // With game time stopped, the mix can move only if the transition runs on real time.
  engine::Time::SetTimeScale(0.0f);
  mixer.TransitionTo("Pause", 0.5f);
  Frames(5);  // 0.1 s of real time into 0.5
  // After 0.1 s a fifth of the way is done: the drop from 1.0 to 0.2 is 0.8, so the group stands
  // at 0.84.
  EXPECT_NEAR(mixer.GroupVolume("SFX"), 1.0f - 0.8f * 0.2f, 1e-4f);
  Frames(20);
  EXPECT_NEAR(mixer.GroupVolume("SFX"), 0.2f, 1e-5f);
  mixer.TransitionTo("Mute", 0.0f);
  EXPECT_FLOAT_EQ(s.EffectiveVolume(), 0.0f);  // Master scales every group
  engine::LogCapture log;
  mixer.TransitionTo("Party", 1.0f);
  // An unknown snapshot logs an error and leaves the current one in place.
  EXPECT_EQ(mixer.currentSnapshot(), "Mute");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no snapshot \"Party\""));
}

TEST_F(AudioTest, ThePlayersVolumesScaleMusicGroupsAndEveryOtherGroupApart) {
  engine::AudioMixer& mixer = engine::AudioMixer::Current();
  mixer.AddSnapshot("Pause", {{"SFX", 0.5f}});
  mixer.TransitionTo("Pause", 0.0f);
  mixer.SetSoundVolume(0.4f);
  mixer.SetMusicVolume(0.25f);
  mixer.SetMusicVolume(-1.0f);  // clamped to 0..1
  mixer.SetMusicVolume(0.25f);
  struct Case {
    const char* group;
    float volume;
  };
  // A group is music when a whole part of its path is "Music", so "Musical" follows the sound
  // volume. The two settings don't multiply: music gets 0.25, not 0.25 * 0.4. The snapshot's level
  // still applies, giving SFX 0.5 * 0.4 = 0.2.
  for (const Case c : {Case{"SFX", 0.5f * 0.4f}, Case{"Master", 0.4f}, Case{"UI", 0.4f}, Case{"Music", 0.25f},
                       Case{"Master/Music", 0.25f}, Case{"Music/Menu", 0.25f}, Case{"Musical", 0.4f}})
    EXPECT_FLOAT_EQ(mixer.GroupVolume(c.group), c.volume) << c.group;
  engine::AudioSource& s = Source(1.0f);
  s.outputGroup = "Music";
  s.SetVolume(0.8f);
  EXPECT_FLOAT_EQ(s.EffectiveVolume(), 0.8f * 0.25f);
}

}  // namespace
