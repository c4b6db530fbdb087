// The settings window's sound and music volumes in the main-menu scene, stepped frame by frame:
// dragging and the side keys change the value, the stored preference and the mix at once;
// showing the stored values stores nothing; the sound switch silences whatever the volumes;
// the values are there again after the game is restarted on the same profile.

#include "platform/engine/GameContext.h"
#include "platform/engine/Input.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/World.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/kit/data/GameOptions.h"
#include "scenes/MainMenuScene.h"
#include "scenes/RaceChoice.h"
#include "ui/MainMenuUI.h"
#include "ui/SettingsUI.h"
#include "ui/WindowsController.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using engine::KeyCode;

// One game on a profile file, at its settings window.
struct SettingsGame {
  engine::GameContext context;
  scenes::RaceChoice content;
  ui::SettingsUI* settings = nullptr;

  explicit SettingsGame(const fs::path& profile) {
    engine::ContextScope scope(context);
    context.Emplace<engine::Prefs>(profile);
    EXPECT_TRUE(content.LoadContent(COUNTERSTEER_CONTENT_DIR)) << content.Error();
    World().application().screenWidth = 1920;
    World().application().screenHeight = 1080;
    World().scenes().LoadScene(scenes::RegisterMainMenuScene(World().scenes()));
    Frames(30);
    const scenes::MainMenuObjects m = scenes::MainMenuObjects::Find(World());
    m.mainMenu->SettingsButton->Press();
    Frames(30);  // the window's first show and its fade in
    settings = m.settings;
    EXPECT_EQ(m.windows->CurrentWindow(), settings);
  }
  engine::World& World() { return context.Get<engine::World>(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) World().Step(0.02f);
  }
  engine::Slider& Sound() { return *settings->SoundVolumeSlider; }
  engine::Slider& Music() { return *settings->MusicVolumeSlider; }
  // The screen point at a fraction of a slider's track.
  static glm::vec2 At(const engine::Slider& s, float along) {
    const engine::Rect r = s.TrackRect();
    return {r.min.x + r.size.x * along, r.center().y};
  }
  void Pointer(glm::vec2 at, bool down) {
    World().input().SetPointerPosition(at);
    World().input().SetKey(KeyCode::Mouse0, down);
    Frames(1);
  }
  void Tap(KeyCode key) {
    World().input().SetKey(key, true);
    Frames(1);
    World().input().SetKey(key, false);
    Frames(1);
  }
};

class SettingsVolumeTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("countersteer-volume-" + std::to_string(::getpid()));
  fs::path profile = dir / "profile.db";
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(SettingsVolumeTest, DragAndKeysStoreTheVolumesAtOnceAndARestartShowsThem) {
  {
    SettingsGame game(profile);
    engine::ContextScope scope(game.context);
    engine::Prefs& prefs = engine::Prefs::Current();
    ASSERT_TRUE(game.settings->gameObject().activeInHierarchy());
    EXPECT_FLOAT_EQ(game.Sound().value(), 1.0f);
    EXPECT_FALSE(prefs.HasKey(kit::GameOptions::kSoundVolumeKey)) << "showing the stored values stores nothing";

    // Press at the middle of the sound track, drag to a fifth, let go.
    game.Pointer(SettingsGame::At(game.Sound(), 0.5f), true);
    EXPECT_NEAR(prefs.GetFloat(kit::GameOptions::kSoundVolumeKey), 0.5f, 0.01f);
    game.Pointer(SettingsGame::At(game.Sound(), 0.2f), true);
    game.Pointer(SettingsGame::At(game.Sound(), 0.2f), false);
    EXPECT_NEAR(game.Sound().value(), 0.2f, 0.01f);
    EXPECT_NEAR(prefs.GetFloat(kit::GameOptions::kSoundVolumeKey), 0.2f, 0.01f);
    EXPECT_NEAR(engine::AudioMixer::Current().GroupVolume("SFX"), 0.2f, 0.01f);
    EXPECT_FLOAT_EQ(engine::AudioMixer::Current().GroupVolume("Music"), 1.0f) << "the music is not the sound";

    // The music slider by keys: selected, two steps left.
    game.Music().Select();
    game.Tap(KeyCode::LeftArrow);
    game.Tap(KeyCode::LeftArrow);
    EXPECT_NEAR(game.Music().value(), 0.8f, 1e-4f);
    EXPECT_NEAR(prefs.GetFloat(kit::GameOptions::kMusicVolumeKey), 0.8f, 1e-4f);
    EXPECT_NEAR(engine::AudioMixer::Current().GroupVolume("Music"), 0.8f, 1e-4f);
    EXPECT_EQ(game.settings->gameObject().world().FindObjectOfType<engine::EventSystem>()->selected(), &game.Music());

    // Code showing a value is not the player: nothing is stored.
    game.Music().SetValue(0.1f);
    game.Frames(2);
    EXPECT_NEAR(prefs.GetFloat(kit::GameOptions::kMusicVolumeKey), 0.8f, 1e-4f);

    // Sound off is silence, whatever the volumes; on again gives them back.
    game.settings->SoundToggle->SetIsOn(false);
    EXPECT_FLOAT_EQ(engine::AudioMixer::Current().GroupVolume("SFX"), 0.0f);
    EXPECT_FLOAT_EQ(engine::AudioMixer::Current().GroupVolume("Music"), 0.0f);
    game.settings->SoundToggle->SetIsOn(true);
    EXPECT_NEAR(engine::AudioMixer::Current().GroupVolume("Music"), 0.8f, 1e-4f);
  }
  {
    SettingsGame game(profile);
    engine::ContextScope scope(game.context);
    EXPECT_NEAR(game.Sound().value(), 0.2f, 0.01f);
    EXPECT_NEAR(game.Music().value(), 0.8f, 1e-4f);
    EXPECT_TRUE(game.settings->SoundToggle->isOn());
  }
}

}  // namespace
