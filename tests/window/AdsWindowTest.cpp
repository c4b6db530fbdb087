// Ads in a real window: the manager's top banner drawn as a labelled strip at the top of the
// screen, then its interstitial over everything, closed with Escape through the window.

#include "window/WindowFixture.h"

#include "platform/ads/LocalProvider.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/World.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/UI.h"
#include "services/AdManager.h"
#include "services/AdsScript.h"
#include "scenes/MainMenuScene.h"
#include "ui/UITemplates.h"

#include <SDL.h>

namespace {

using windowtest::PixelAt;

TEST(AdsWindow, TopBannerThenInterstitialClosedWithEscape) {
  SKIP_WITHOUT_DISPLAY();
  engine::GameContext context;
  engine::ContextScope scope(context);
  engine::World& world = context.Get<engine::World>();
  auto front = windowtest::OpenWindow(960, 540);
  ASSERT_TRUE(front);
  world.application().screenWidth = 960;
  world.application().screenHeight = 540;
  ads::LocalProvider::Current().behaviour.loadDelay = 0.0f;
  engine::GameObject& eye = world.CreateObject("Main Camera");
  eye.SetTag(engine::Camera::kMainCameraTag);
  eye.AddComponent<engine::Camera>().backgroundColor = {0.2f, 0.3f, 0.4f, 1.0f};
  engine::UIFactory::CreateEventSystem(world);

  auto render = [&](const char* shot) {
    world.Step(0.02f);
    EXPECT_TRUE(front->PollEvents(world));
    front->Render(world);
    window::Pixels p = front->ReadPixels();
    if (shot) {
      EXPECT_TRUE(front->SaveScreenshot(windowtest::ShotPath(shot)));
    }
    front->Present();
    return p;
  };

  AdManager& manager = world.CreateObject("AdManager").AddComponent<AdManager>();
  AdsScript& script = manager.gameObject().AddComponent<AdsScript>();
  render(nullptr);
  script.RequestBannerBotton();
  render(nullptr);
  const window::Pixels banners = render("ads-top-banner.png");
  // The standard banner: 320 x 50 dp at the top centre (540 / 411 px per dp here), in its colour.
  const windowtest::Rgb strip = PixelAt(banners, 285, 6);
  EXPECT_NEAR(strip.r, 0.98f, 0.05f);
  EXPECT_NEAR(strip.g, 0.86f, 0.05f);
  EXPECT_NEAR(strip.b, 0.36f, 0.05f);
  EXPECT_NEAR(PixelAt(banners, 200, 6).b, 0.4f, 0.05f);  // the scene beside it
  EXPECT_NEAR(PixelAt(banners, 10, 530).r, 0.98f, 0.05f);  // the full-width bottom banner
  int ink = 0;  // the label's dark text on the strip
  for (int y = 0; y < 75; ++y)
    for (int x = 270; x < 690; ++x) ink += PixelAt(banners, x, y).r < 0.4f;
  EXPECT_GT(ink, 50);

  manager.InvokeAd();
  for (int i = 0; i < 110 && !manager.interstitialAd->IsShowing(); ++i) render(nullptr);
  ASSERT_TRUE(manager.interstitialAd->IsShowing());
  const window::Pixels full = render("ads-interstitial.png");
  EXPECT_LT(PixelAt(full, 20, 300).r, 0.1f);  // the dark panel covers the whole screen
  EXPECT_LT(PixelAt(full, 285, 6).r, 0.1f);   // the banner too

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  key.key.keysym.sym = SDLK_ESCAPE;
  key.key.state = SDL_PRESSED;
  SDL_PushEvent(&key);
  render(nullptr);
  key.type = SDL_KEYUP;
  key.key.state = SDL_RELEASED;
  SDL_PushEvent(&key);
  for (int i = 0; i < 10 && manager.interstitialAd->IsShowing(); ++i) render(nullptr);
  EXPECT_FALSE(manager.interstitialAd->IsShowing());
  EXPECT_NEAR(PixelAt(render(nullptr), 285, 6).r, 0.98f, 0.05f);  // the banner again
}

// The main menu with the ads its scene calls for: the manager's banner at the top, over the
// menu, with the menu's own controls still in view.
TEST(AdsWindow, TheMainMenuShowsTheManagersBanner) {
  SKIP_WITHOUT_DISPLAY();
  engine::GameContext context;
  engine::ContextScope scope(context);
  engine::World& world = context.Get<engine::World>();
  ui::InstallUITemplates();
  auto front = windowtest::OpenWindow(1280, 720);
  ASSERT_TRUE(front);
  world.application().screenWidth = 1280;
  world.application().screenHeight = 720;
  ads::LocalProvider::Current().behaviour.loadDelay = 0.0f;
  world.scenes().LoadScene(scenes::RegisterMainMenuScene(world.scenes()));
  window::Pixels shot;
  for (int i = 0; i < 60; ++i) {
    world.Step(0.02f);
    EXPECT_TRUE(front->PollEvents(world));
    front->Render(world);
    if (i == 59) {
      shot = front->ReadPixels();
      EXPECT_TRUE(front->SaveScreenshot(windowtest::ShotPath("ads-main-menu.png")));
    }
    front->Present();
  }
  ASSERT_NE(AdManager::Instance(), nullptr);
  ASSERT_TRUE(AdManager::Instance()->bannerview->IsShown());
  const windowtest::Rgb strip = PixelAt(shot, 370, 6);  // 320 x 50 dp at 720 / 411 px per dp
  EXPECT_NEAR(strip.r, 0.98f, 0.05f);
  EXPECT_NEAR(strip.b, 0.36f, 0.05f);
}

}  // namespace
