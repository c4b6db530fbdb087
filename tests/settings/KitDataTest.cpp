/*
 * Exercises the player's stored progress, the game options and the world-loading parameters
 * through their static accessors, then reads Prefs by raw key to pin how the values are stored.
 * The accessors work on the current engine context, which the fixture sets up with its content, so
 * what one call stores is what later calls in the same test see. Two tests fork a child that is
 * killed in the middle of a purchase; the parent then reopens the profile file, the only thing the
 * two processes share.
 */
#include "ContentFixture.h"

#include "platform/engine/Application.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/kit/data/GameOptions.h"
#include "platform/kit/data/PlayerProfile.h"
#include "platform/kit/data/WorldLoading.h"
#include "settings/AssetDatabase.h"
#include "settings/B.h"
#include "settings/CarPreset.h"
#include "settings/GameSettings.h"
#include "settings/RegimeSettings.h"
#include "settings/TrackPreset.h"

#include "common/Random.h"

#include <cmath>
#include <csignal>
#include <sys/wait.h>

using namespace GameBalance;
using engine::Prefs;
using kit::GameOptions;
using kit::PlayerProfile;
using kit::WorldLoading;

namespace {

class KitData : public ContentFixture {
 protected:
  std::shared_ptr<CarPreset> Car(const char* name) { return AssetDatabase::Current().Find<CarPreset>(name); }
  std::shared_ptr<TrackPreset> Track(const char* name) { return AssetDatabase::Current().Find<TrackPreset>(name); }
  // The base set-up has to come first, since the check looks at settings in the context it
  // prepares. A fatal failure here makes GoogleTest skip the test body, so no test runs on missing
  // settings.
  void SetUp() override {
    ContentFixture::SetUp();
    ASSERT_NE(B::Settings(), nullptr);
  }
};

TEST_F(KitData, MoneyChangedIsRaisedBeforeTheValueIsStored) {
  PlayerProfile::SetMoney(100);
  std::vector<std::pair<int, int>> seen;  // (new value, stored value at the time)
  // The handler calls Money() while the event is being raised, so the pair {250, 100} shows that a
  // listener still reads the old total and must take the new one from its argument.
  auto sub = PlayerProfile::OnMoneyChanged().Subscribe([&](int v) { seen.emplace_back(v, PlayerProfile::Money()); });
  PlayerProfile::SetMoney(250);
  PlayerProfile::SetMoney(250);  // same value: nothing
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{250, 100}}));
  EXPECT_EQ(PlayerProfile::Money(), 250);
}

TEST_F(KitData, NicknameIsMadeOnceAndTokenDefaultsToBestRegion) {
  common::Random::Current().Seed(7);
  const std::string name = PlayerProfile::NickName();
  ASSERT_EQ(name.rfind("Player ", 0), 0u);
  // "Player " is seven characters long, so the rest is the number. The check is on its range and
  // not on an exact value, which leaves the random generator free to change.
  const int number = std::stoi(name.substr(7));
  EXPECT_GE(number, 0);
  EXPECT_LT(number, 99999);
  // The first reading stored the name, which is why the later readings, including the one through
  // WorldLoading, give the same text and do not draw a new number.
  EXPECT_EQ(Prefs::Current().GetString("nn"), name);
  EXPECT_EQ(PlayerProfile::NickName(), name);
  EXPECT_EQ(WorldLoading::PlayerName(), name);
  EXPECT_EQ(PlayerProfile::ServerToken(), "");
  PlayerProfile::SetServerToken("eu");
  EXPECT_EQ(Prefs::Current().GetString("st"), "eu");
}

TEST_F(KitData, UnlockRule) {
  auto hatch = Car("Hatch");
  auto roadster = Car("Roadster");  // 3000 money
  auto gt = Car("GT");              // complete HairpinValley
  EXPECT_TRUE(hatch->IsUnlocked());
  EXPECT_FALSE(hatch->CanUnlock());
  EXPECT_FALSE(roadster->IsUnlocked());
  EXPECT_FALSE(gt->IsUnlocked());

  // One below the price of 3000: the refusal must leave the total untouched.
  PlayerProfile::SetMoney(2999);
  EXPECT_FALSE(roadster->CanUnlock());
  EXPECT_FALSE(roadster->TryUnlock());
  EXPECT_EQ(PlayerProfile::Money(), 2999);

  // 5000 less the price of 3000 leaves 2000, and the purchase raises a single event carrying that
  // new total.
  PlayerProfile::SetMoney(5000);
  std::vector<int> events;
  auto sub = PlayerProfile::OnMoneyChanged().Subscribe([&](int v) { events.push_back(v); });
  EXPECT_TRUE(roadster->CanUnlock());
  EXPECT_TRUE(roadster->TryUnlock());
  EXPECT_EQ(PlayerProfile::Money(), 2000);
  EXPECT_EQ(events, std::vector<int>{2000});
  EXPECT_TRUE(Prefs::Current().HasKey("Roadster_Bought"));  // presence is the flag
  // The stored value is 0, so code that tested the number for truth would take a bought car for a
  // locked one. The default of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(Prefs::Current().GetInt("Roadster_Bought", -1), 0);
  EXPECT_TRUE(roadster->IsUnlocked());

  // Buying what is already unlocked answers false and charges nothing.
  EXPECT_FALSE(roadster->CanUnlock());
  EXPECT_FALSE(roadster->TryUnlock());
  EXPECT_FALSE(hatch->TryUnlock());
  EXPECT_EQ(PlayerProfile::Money(), 2000);

  EXPECT_FALSE(gt->TryUnlock());  // a track lock is never bought
  PlayerProfile::SetCompleted("HairpinValley");
  // The key is spelled this way in stored profiles; correcting it would make finished tracks read
  // as unfinished. As with bought cars, the value is 0 and the key's presence counts.
  EXPECT_EQ(Prefs::Current().GetInt("HairpinValley_Comleted", -1), 0);
  EXPECT_TRUE(gt->IsUnlocked());
  // Compares two answers instead of expecting a fixed one: this track's lock has to agree with the
  // completion of DriftPark, whichever way that stands.
  EXPECT_TRUE(Track("HairpinDrift")->IsUnlocked() == PlayerProfile::IsCompleted("DriftPark"));
}

TEST_F(KitData, KillDuringAPurchaseLosesNoMoneyAndGivesNoCar) {
  const auto file = m_Dir / "profile.db";
  // Puts the profile on a real file. After the fork each process has its own copy of memory, so
  // only what reached this file can pass from the child to the parent.
  m_Context.Emplace<Prefs>(file);
  PlayerProfile::SetMoney(5000);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    engine::Log::SetPrinting(false);
    // The money-changed event runs inside the purchase, after the check and before any store.
    auto sub = PlayerProfile::OnMoneyChanged().Subscribe([](int) { ::kill(::getpid(), SIGKILL); });
    // SIGKILL cannot be caught, so no destructor or exit handler gets to tidy up the profile. If
    // the event were not raised, the child would go on to exit normally and the WIFSIGNALED check
    // below would fail.
    Car("Roadster")->TryUnlock();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  // The Prefs opened before the fork is replaced so that the values come from the file as the
  // child left it, not from anything the parent held earlier.
  m_Context.Emplace<Prefs>(file);  // reopen what the child left
  EXPECT_EQ(PlayerProfile::Money(), 5000);
  EXPECT_FALSE(PlayerProfile::IsBought("Roadster"));
}

// A purchase killed between its two writes, or just after it, on a real profile file: what the
// next run reads holds both the lowered money and the bought marker, or neither.
TEST_F(KitData, KillBetweenOrAfterThePurchaseWritesKeepsThemTogether) {
  struct Case {
    const char* killAfter;  // the key whose write kills the child; "" for: right after the buy
    bool bought;
  };
  int run = 0;
  // A kill after either write must leave 5000 and no car, even when the marker was the second of
  // the two: a write counts only once the whole purchase is complete. With the empty key the
  // purchase finishes first, leaving 2000 and the car.
  for (const Case c : {Case{"Money", false}, Case{"Roadster_Bought", false}, Case{"", true}}) {
    // A new file for each case keeps a purchase that went through from being seen by another case.
    const auto file = m_Dir / ("kill-" + std::to_string(run++) + ".db");
    m_Context.Emplace<Prefs>(file);
    PlayerProfile::SetMoney(5000);
    const std::string killAfter = c.killAfter;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      engine::Log::SetPrinting(false);
      // Set after the fork, so the hook exists only in the child and the parent's own writes never
      // trigger it. The key is captured by value as a string.
      Prefs::Current().afterWrite = [killAfter](std::string_view key) {
        if (key == killAfter) ::kill(::getpid(), SIGKILL);
      };
      const bool bought = Car("Roadster")->TryUnlock();
      // Nothing runs between the successful return and the kill, so the purchase must already be
      // in the file when TryUnlock answers true, without waiting for a later save or a destructor.
      if (killAfter.empty() && bought) ::kill(::getpid(), SIGKILL);
      ::_exit(3);  // the kill point was never reached
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that missed its kill point leaves with 3, which the message then shows next to the
    // key of the failing case.
    ASSERT_TRUE(WIFSIGNALED(status)) << c.killAfter << ": the child ended with " << WEXITSTATUS(status);
    m_Context.Emplace<Prefs>(file);  // reopen what the child left
    EXPECT_EQ(PlayerProfile::Money(), c.bought ? 2000 : 5000) << c.killAfter;
    EXPECT_EQ(PlayerProfile::IsBought("Roadster"), c.bought) << c.killAfter;
  }
}

TEST_F(KitData, ColourChoiceStoresTheFirstMatchAndNothingForAStranger) {
  auto coupe = Car("Coupe");
  EXPECT_EQ(PlayerProfile::GetCarColorIndex(*coupe), 0);
  // What is stored is the position in the car's list, here 3, not the colour itself, so reordering
  // the list changes what an old profile selects.
  PlayerProfile::SetCarColor(*coupe, coupe->AvailibleColors()[3]);
  EXPECT_EQ(Prefs::Current().GetInt("cci_Coupe"), 3);
  PlayerProfile::SetCarColor(*coupe, CarColorPreset({0.5f, 0.5f, 0.5f, 1}, 0.123f));  // not offered
  EXPECT_EQ(PlayerProfile::GetCarColorIndex(*coupe), 3);

  // An index past the list reads as entry 0, yet reading does not repair the stored number.
  Prefs::Current().SetInt("cci_Coupe", 42);  // the list was shortened since
  EXPECT_EQ(PlayerProfile::GetCarColor(*coupe), coupe->AvailibleColors()[0]);
  EXPECT_EQ(Prefs::Current().GetInt("cci_Coupe"), 42);  // left as it is
}

TEST_F(KitData, ABestTimeOfZeroIsNoRecord) {
  EXPECT_FLOAT_EQ(PlayerProfile::BestRaceTime("Coastline"), 0);
  // Zero stands for "no record", so it is refused as a time; stored, it could not be told from an
  // empty record. After that lower wins: 95 is taken as the first time, 99 is slower and refused,
  // 90 replaces 95.
  EXPECT_FALSE(PlayerProfile::SubmitRaceTime("Coastline", 0));
  EXPECT_TRUE(PlayerProfile::SubmitRaceTime("Coastline", 95));
  EXPECT_FALSE(PlayerProfile::SubmitRaceTime("Coastline", 99));
  EXPECT_TRUE(PlayerProfile::SubmitRaceTime("Coastline", 90));
  EXPECT_FLOAT_EQ(Prefs::Current().GetFloat("RaceTime_Coastline"), 90);
  EXPECT_TRUE(PlayerProfile::SubmitLapTime("Coastline", 31));
  EXPECT_FLOAT_EQ(Prefs::Current().GetFloat("LapTime_Coastline"), 31);
  EXPECT_EQ(PlayerProfile::BestScoreCar(), "--");
}

TEST_F(KitData, OptionsControlQualityAndAI) {
  EXPECT_EQ(GameOptions::CurrentControl(), kit::ControlType::Arrows);
  std::vector<kit::ControlType> controls;
  auto c = GameOptions::OnControlChanged().Subscribe([&](kit::ControlType t) { controls.push_back(t); });
  GameOptions::SetCurrentControl(kit::ControlType::SteerWheel);
  // Setting the same control again raises no second event, so the list holds one entry.
  GameOptions::SetCurrentControl(kit::ControlType::SteerWheel);
  EXPECT_EQ(controls, std::vector<kit::ControlType>{kit::ControlType::SteerWheel});
  EXPECT_EQ(Prefs::Current().GetInt("Control"), 1);

  // A reference into the current world's state: changing the platform here changes which frame
  // rate SetQuality picks, 30 on Android and 60 on Linux.
  engine::ApplicationState& app = engine::World::Current().application();
  app.platform = engine::RuntimePlatform::Android;
  engine::QualitySettings::SetQualityLevel(3);
  EXPECT_EQ(GameOptions::Quality(), 3);  // nothing stored: the engine's level, and nothing is written
  EXPECT_FALSE(Prefs::Current().HasKey("Quality"));
  std::vector<int> qualities;
  auto q = GameOptions::OnQualityChanged().Subscribe([&](int l) { qualities.push_back(l); });
  GameOptions::SetQuality(3);  // same as the engine: only the frame rate
  EXPECT_TRUE(qualities.empty());
  EXPECT_EQ(engine::Application::targetFrameRate(), 30);
  app.platform = engine::RuntimePlatform::LinuxPlayer;
  GameOptions::SetQuality(1);
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1);
  EXPECT_EQ(Prefs::Current().GetInt("Quality"), 1);
  EXPECT_EQ(qualities, std::vector<int>{1});
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);

  EXPECT_TRUE(GameOptions::EnableAI());
  WorldLoading::SetLoadingTrack(Track("HairpinValley"));
  EXPECT_EQ(WorldLoading::AIsCount(), 7);
  // 2 and -1 are not zero and still switch the AI off, so the stored number must not be read as a
  // plain C++ truth value. Only the missing key, checked above, gives the default of on.
  for (int stored : {0, 2, -1}) {
    Prefs::Current().SetInt("EnableAI", stored);
    EXPECT_EQ(WorldLoading::AIsCount(), 0) << stored;
  }
}

TEST_F(KitData, StartUpAppliesTheStoredQualityAndMixer) {
  engine::QualitySettings::SetQualityLevel(4);
  Prefs::Current().SetFloat("MusicVolume", 0.6f);
  GameOptions::ApplyAtStartup();  // no quality stored: the engine keeps its level, nothing is written
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 4);
  EXPECT_FLOAT_EQ(engine::AudioMixer::Current().GroupVolume("Music"), 0.6f);  // the stored volume is heard
  EXPECT_FALSE(Prefs::Current().HasKey("Quality"));
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);
  EXPECT_EQ(GameOptions::LastMixerSnapshot().snapshot.name, "Standart");

  // Now that a level is stored it replaces the engine's 4. Mute likewise brings the music down to
  // 0 although the stored music volume is still 0.6.
  Prefs::Current().SetInt("Quality", 1);
  Prefs::Current().SetInt("Mute", 1);
  GameOptions::ApplyAtStartup();
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1);
  EXPECT_EQ(GameOptions::LastMixerSnapshot().snapshot.name, "Mute");
  EXPECT_FLOAT_EQ(engine::AudioMixer::Current().GroupVolume("Music"), 0.0f);
}

TEST_F(KitData, MixerSnapshotFollowsMuteAndPause) {
  engine::Time::SetTimeScale(1);
  GameOptions::UpdateAudioMixer();
  EXPECT_EQ(GameOptions::LastMixerSnapshot().snapshot.name, "Standart");
  EXPECT_FLOAT_EQ(GameOptions::LastMixerSnapshot().transition, 0.5f);
  engine::Time::SetTimeScale(0);
  GameOptions::UpdateAudioMixer();
  EXPECT_EQ(GameOptions::LastMixerSnapshot().snapshot.name, "Pause");
  // The time scale is still 0 here, so both conditions hold at once. SetMute refreshes the mixer
  // itself; no call to UpdateAudioMixer is needed.
  GameOptions::SetMute(true);  // muted wins over paused
  EXPECT_EQ(GameOptions::LastMixerSnapshot().snapshot.name, "Mute");
  EXPECT_EQ(Prefs::Current().GetInt("Mute"), 1);
}

TEST_F(KitData, VolumesAreStoredAtOnceAndGiveTheMixItsLevelsUnlessMuted) {
  engine::AudioMixer& mix = engine::AudioMixer::Current();
  EXPECT_FLOAT_EQ(GameOptions::SoundVolume(), 1.0f);  // nothing stored: full
  EXPECT_FLOAT_EQ(GameOptions::MusicVolume(), 1.0f);
  GameOptions::SetSoundVolume(0.3f);
  GameOptions::SetMusicVolume(2.0f);  // clamped
  // NaN compares false with every bound, so an ordinary clamp would let it through. The 1.0 left
  // by the clamped 2.0 has to survive it.
  GameOptions::SetMusicVolume(std::nanf(""));  // ignored
  EXPECT_FLOAT_EQ(Prefs::Current().GetFloat("SoundVolume"), 0.3f);
  EXPECT_FLOAT_EQ(Prefs::Current().GetFloat("MusicVolume"), 1.0f);
  EXPECT_FLOAT_EQ(mix.GroupVolume("SFX"), 0.3f);
  EXPECT_FLOAT_EQ(mix.GroupVolume("Master/Music"), 1.0f);
  GameOptions::SetMute(true);  // off is silent whatever the levels
  EXPECT_FLOAT_EQ(mix.GroupVolume("SFX"), 0.0f);
  EXPECT_FLOAT_EQ(mix.GroupVolume("Music"), 0.0f);
  GameOptions::SetMusicVolume(0.5f);  // stored while muted, heard once sound is back on
  EXPECT_FLOAT_EQ(mix.GroupVolume("Music"), 0.0f);
  GameOptions::SetMute(false);
  // The UI group follows the sound volume, as SFX does, and comes back at 0.3 without being set
  // again.
  EXPECT_FLOAT_EQ(mix.GroupVolume("UI"), 0.3f);
  EXPECT_FLOAT_EQ(mix.GroupVolume("Music"), 0.5f);
  // Written straight to the store, past the setter and its clamping, so the getter has to limit
  // the value too.
  Prefs::Current().SetFloat("SoundVolume", -4.0f);  // a stored value out of range reads clamped
  EXPECT_FLOAT_EQ(GameOptions::SoundVolume(), 0.0f);
}

TEST_F(KitData, WorldLoadingFallsBackStepByStep) {
  EXPECT_FALSE(WorldLoading::HasLoadingParams());
  GameSettings* game = B::GameSettings();
  EXPECT_EQ(WorldLoading::RegimeSettings(), game->DefaultRegimeSettings());
  EXPECT_EQ(WorldLoading::AIsCount(), TrackPreset::kDefaultAIsCount);
  EXPECT_EQ(WorldLoading::LapsCount(), 3);
  EXPECT_FALSE(WorldLoading::SelectedColor());

  // The debug regime replaces the default only while no track is chosen; the track set next brings
  // its own regime, which wins.
  WorldLoading::SetRegimeForDebug(AssetDatabase::Current().Find<RegimeSettings>("DriftRegime"));
  EXPECT_EQ(WorldLoading::RegimeSettings()->name(), "DriftRegime");

  WorldLoading::SetLoadingTrack(Track("Coastline"));
  EXPECT_EQ(WorldLoading::RegimeSettings()->name(), "RaceRegime");
  EXPECT_EQ(WorldLoading::LapsCount(), 3);  // no player car yet: no loading parameters
  // Compares addresses: the list must be the regime's own object and not a copy.
  EXPECT_EQ(&WorldLoading::AvailableCars(), &game->RaceRegimeSettings()->AvailableCars());

  WorldLoading::SetLoadingTrack(Track("DriftPark"));
  // Track and car together make up the loading parameters; from here on the lap count is 2 and no
  // longer the fallback of 3.
  WorldLoading::SetPlayerCar(Car("Muscle"));
  EXPECT_TRUE(WorldLoading::HasLoadingParams());
  EXPECT_EQ(WorldLoading::LapsCount(), 2);
  EXPECT_EQ(WorldLoading::AIsCount(), 3);
  PlayerProfile::SetCarColor(*Car("Muscle"), Car("Muscle")->AvailibleColors()[2]);
  EXPECT_EQ(WorldLoading::SelectedColor(), Car("Muscle")->AvailibleColors()[2]);

  AssetDatabase::Current().Delete("Muscle");  // a deleted car is no car
  EXPECT_FALSE(WorldLoading::HasLoadingParams());
}

TEST_F(KitData, TwoContextsShareNoProfileOrParameters) {
  PlayerProfile::SetMoney(10);
  WorldLoading::SetIsMultiplayer(true);
  engine::GameContext other;
  // Makes the second context current until the test ends. Declared after it, the scope is
  // destroyed first, so the context outlives its time as the current one.
  engine::ContextScope scope(other);
  AssetDatabase::Current().SetContentDir(m_Dir);
  EXPECT_EQ(PlayerProfile::Money(), 0);
  EXPECT_FALSE(WorldLoading::IsMultiplayer());
}

}  // namespace
