// The small scene components: the screen mode, the animator-state helpers, the platform and
// shadow switches and the intro video.

#include "PresentationFixture.h"

#include "common/components/CameraResolution.h"
#include "common/components/HideObjectForBuildStandalone.h"
#include "common/components/HideObjectIfShadowsEnabled.h"
#include "common/components/ResetTriggerState.h"
#include "common/components/SwitchBoolState.h"
#include "common/components/playervideo.h"
#include "platform/engine/Application.h"
#include "platform/engine/ui/Animator.h"
#include "platform/engine/video/VideoPlayer.h"
#include "platform/kit/data/GameOptions.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

namespace presentationtest {
namespace {

using engine::LogLevel;

TEST_F(PresentationTest, CameraResolutionAsksFor960By640At60Hz) {
  world.CreateObject("camera").AddComponent<components::CameraResolution>();
  Frames(1);
  // The test reads the recorded request, so no real screen has to change its mode.
  const auto& asked = world.application().requestedResolution;
  ASSERT_TRUE(asked.has_value());
  EXPECT_EQ(asked->width, 960);
  EXPECT_EQ(asked->height, 640);
  EXPECT_TRUE(asked->fullScreen);
  EXPECT_EQ(asked->preferredRefreshRate, 60);
}

// An animator "Idle" → (trigger "Go") → "Busy" → (trigger "Back") → "Idle".
struct AnimatorScene {
  std::shared_ptr<engine::AnimatorController> controller = std::make_shared<engine::AnimatorController>();
  engine::Animator* animator = nullptr;

  explicit AnimatorScene(engine::World& world) {
    controller->AddState("Idle");
    controller->AddState("Busy");
    controller->defaultState = "Idle";
    controller->transitions.push_back({"Idle", "Busy", {{"Go"}}, false});
    controller->transitions.push_back({"Busy", "Idle", {{"Back"}}, false});
    engine::GameObject& object = world.CreateObject("animated");
    // The object is switched off while the animator is added, so the animator first becomes active
    // with its controller already set.
    object.SetActive(false);
    animator = &object.AddComponent<engine::Animator>();
    animator->controller = controller;
    object.SetActive(true);
  }
  // Puts a new behaviour on a state and returns it for the test to set up. The controller shares
  // ownership, so the reference stays good as long as the scene does. The state has to be "Idle"
  // or "Busy", as the lookup result is used without a check.
  template <class B>
  B& On(const char* state) {
    auto behaviour = std::make_shared<B>();
    controller->FindState(state)->behaviours.push_back(behaviour);
    return *behaviour;
  }
};

// No transition waits for "Hit", so only the behaviour can clear it. One behaviour is tested both
// ways by swapping its flags while "Busy" is playing.
TEST_F(PresentationTest, ResetTriggerStateClearsItsTriggerOnEnterOrExit) {
  AnimatorScene scene(world);
  auto& reset = scene.On<components::ResetTriggerState>("Busy");
  reset.TriggerName = "Hit";
  reset.ResetOnStateEnter = true;
  // "Hit" is set before the frame that enters "Busy", so it is waiting when the enter step runs.
  scene.animator->SetTrigger("Hit");
  scene.animator->SetTrigger("Go");
  Frames(1);
  ASSERT_TRUE(scene.animator->IsInState("Busy"));
  EXPECT_FALSE(scene.animator->IsTriggerSet("Hit"));
  reset.ResetOnStateEnter = false;
  reset.ResetOnStateExit = true;
  scene.animator->SetTrigger("Hit");
  Frames(1);
  EXPECT_TRUE(scene.animator->IsTriggerSet("Hit")) << "nothing resets while the state plays";
  scene.animator->SetTrigger("Back");
  Frames(1);
  ASSERT_TRUE(scene.animator->IsInState("Idle"));
  EXPECT_FALSE(scene.animator->IsTriggerSet("Hit"));
}

// Two behaviours of the same kind share one state, each with its own bool. "Closed" must still be
// false after entering, which shows that the exit switch does not fire early.
TEST_F(PresentationTest, SwitchBoolStateSetsItsBoolOnEnterOrExit) {
  AnimatorScene scene(world);
  auto& enter = scene.On<components::SwitchBoolState>("Busy");
  enter.BoolStateName = "Open";
  enter.NewValue = true;
  enter.SwitchOnStateEnter = true;
  auto& exit = scene.On<components::SwitchBoolState>("Busy");
  exit.BoolStateName = "Closed";
  exit.NewValue = true;
  exit.SwitchOnStateExit = true;
  scene.animator->SetTrigger("Go");
  Frames(1);
  EXPECT_TRUE(scene.animator->GetBool("Open"));
  EXPECT_FALSE(scene.animator->GetBool("Closed"));
  scene.animator->SetTrigger("Back");
  Frames(1);
  EXPECT_TRUE(scene.animator->GetBool("Closed"));
}

TEST_F(PresentationTest, StandaloneBuildsHidePhoneOnlyObjects) {
  for (auto platform : {engine::RuntimePlatform::LinuxPlayer, engine::RuntimePlatform::WindowsPlayer,
                        engine::RuntimePlatform::Android, engine::RuntimePlatform::IPhonePlayer}) {
    // The platform is set before the component is added, and the result is read without a frame,
    // so the choice is made as the component is added. The object stays on for Android and iPhone
    // and goes off for Linux and Windows.
    world.application().platform = platform;
    engine::GameObject& object = world.CreateObject("touch");
    object.AddComponent<components::HideObjectForBuildStandalone>();
    EXPECT_EQ(object.activeSelf(), world.application().isMobilePlatform()) << static_cast<int>(platform);
  }
}

// The blob starts with quality 3 and is hidden without a frame. It then has to hear later changes
// although it is inactive, or it could never come back on.
TEST_F(PresentationTest, TheBlobShowsExactlyWhileRealShadowsAreOff) {
  GameBalance::B::Settings();
  kit::GameOptions::SetQuality(3);  // "High": shadows
  engine::GameObject& blob = world.CreateObject("blob");
  blob.AddComponent<components::HideObjectIfShadowsEnabled>();
  EXPECT_FALSE(blob.activeSelf());
  kit::GameOptions::SetQuality(1);  // "Low": none
  EXPECT_TRUE(blob.activeSelf());
  kit::GameOptions::SetQuality(4);
  EXPECT_FALSE(blob.activeSelf()) << "still subscribed while off";
  // Destroying the blob must end its subscription, or the next quality change would call into an
  // object that is gone.
  world.Destroy(blob);
  kit::GameOptions::SetQuality(0);  // no one left to call
  EXPECT_EQ(kit::GameOptions::OnQualityChanged().SubscriberCount(), 0u);
}

class IntroVideoTest : public PresentationTest {
 protected:
  // The process id in the name keeps test runs at the same time from sharing, or deleting, one
  // another's directory.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("countersteer-intro-" + std::to_string(::getpid()));
  void SetUp() override {
    std::filesystem::create_directories(dir);
    world.application().streamingAssetsPath = dir.string();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // The directory must be filled before this is called if the intro is meant to be found. The
  // video player is added first, so it is already on the object when playervideo arrives.
  engine::VideoPlayer& Intro() {
    engine::GameObject& object = world.CreateObject("intro");
    auto& player = object.AddComponent<engine::VideoPlayer>();
    object.AddComponent<components::playervideo>();
    return player;
  }
};

TEST_F(IntroVideoTest, PlaysCarIntroFromStreamingAssets) {
  // The content is not a real film; the file only has to exist, because the decoder set below
  // answers by file name alone.
  std::ofstream(dir / "CarIntro.mp4") << "film";
  engine::VideoPlayer::SetVideoDecoder([](const std::filesystem::path& file) {
    return file.filename() == "CarIntro.mp4" ? engine::VideoProbe{4.0, {}} : engine::VideoProbe{};
  });
  engine::VideoPlayer& player = Intro();
  Frames(1);
  EXPECT_EQ(player.source, engine::VideoSource::Url);
  EXPECT_EQ(std::filesystem::path(player.url), dir / "CarIntro.mp4");
  EXPECT_TRUE(player.isPlaying());
}

// The directory is left empty here, so there is no file to play. The player must report itself
// finished, so that a scene waiting for the intro can go on, and the log may hold one line in
// total after two frames.
TEST_F(IntroVideoTest, AnIntroThatCannotPlayIsSkippedWithOneLine) {
  engine::LogCapture log;
  engine::VideoPlayer& player = Intro();
  Frames(2);
  EXPECT_TRUE(player.isFinished());
  EXPECT_FALSE(player.isPlaying());
  EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
}  // namespace presentationtest
